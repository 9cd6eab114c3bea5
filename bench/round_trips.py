#!/usr/bin/env python3
"""round_trips.py TARGET_PORT: a TCP relay on a free port of 127.0.0.1 to
127.0.0.1:TARGET_PORT that counts the round trips of each connection: the connect,
and each time the server speaks after the client asked something (or first). Prints its port,
then one line with the count when each connection ends."""

import selectors
import socket
import os
import sys

TRACE = os.environ.get("ROUND_TRIPS_TRACE") == "1"


def is_alert(data):
    """A TLS alert, the client's close_notify: it asks nothing, and what the server says
    after it is no round trip the client waits for. TLS 1.2 sends it as a record of
    type 21; TLS 1.3 hides it in an application-data record (23) that carries two
    bytes, the alert, beside its inner type and a 16-byte tag: 24 bytes in all. No
    command of the client is that short."""
    return data[0] == 21 or (data[0] == 23 and len(data) == 5 + 2 + 1 + 16)


def relay(client, target_port):
    server = socket.create_connection(("127.0.0.1", target_port))
    trips = 1  # the connect
    last = "client"
    selector = selectors.DefaultSelector()
    selector.register(client, selectors.EVENT_READ, (client, server, "client"))
    selector.register(server, selectors.EVENT_READ, (server, client, "server"))
    open_ends = 2
    while open_ends:
        for key, _ in selector.select():
            source, sink, side = key.data
            try:
                data = source.recv(65536)
            except ConnectionResetError:  # a close with unread data: an end too
                data = b""
            if not data:
                selector.unregister(source)
                open_ends -= 1
                try:
                    sink.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
                continue
            if side == "server" and last == "client":
                trips += 1
            last = "closing" if side == "client" and is_alert(data) else side
            if TRACE:
                print(side, len(data), data[:24] if data[:1].isalpha() or data[:1] in b"+-" else "",
                      file=sys.stderr, flush=True)
            try:
                sink.sendall(data)
            except OSError:
                pass
    client.close()
    server.close()
    return trips


def main():
    target_port = int(sys.argv[1])
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        print(relay(client, target_port), flush=True)


if __name__ == "__main__":
    main()
