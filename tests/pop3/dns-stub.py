#!/usr/bin/env python3
"""A name server on 127.0.0.1:53 (UDP and TCP) for in-private-names.sh: every query
is answered "no such name", except for a name whose first label begins with
"hang" (no answer at all) or with "slow" (127.0.0.1, after SLOW_SECONDS). Each
query's name goes as a line into LOG_FILE. Touches READY_FILE once it listens.
    dns-stub.py READY_FILE LOG_FILE"""
import socket
import struct
import sys
import threading
import time

SLOW_SECONDS = 1.0
log_lock = threading.Lock()


def labels(query):
    names, at = [], 12
    while at < len(query) and query[at] != 0:
        names.append(query[at + 1:at + 1 + query[at]].decode("ascii", "replace"))
        at += query[at] + 1
    return names, at


def answer(query):
    """The reply to one query, or None for a name left unanswered."""
    if len(query) < 12:
        return None
    names, end = labels(query)
    with log_lock, open(sys.argv[2], "a") as log:
        log.write(".".join(names).lower() + "\n")
    first = names[0].lower() if names else ""
    if first.startswith("hang"):
        return None
    ident, flags = struct.unpack("!HH", query[:4])
    question = query[12:end + 5]
    (qtype,) = struct.unpack("!H", query[end + 1:end + 3]) if len(query) >= end + 3 else (0,)
    # QR, the query's opcode and RD kept, RA; the question echoed.
    reply_flags = 0x8000 | (flags & 0x7900) | 0x0080
    if first.startswith("slow"):
        time.sleep(SLOW_SECONDS)
        if qtype == 1:
            # One A record, its name a pointer to the question's.
            record = struct.pack("!HHHIH", 0xC00C, 1, 1, 60, 4) + bytes([127, 0, 0, 1])
            return struct.pack("!HHHHHH", ident, reply_flags, 1, 1, 0, 0) + question + record
        return struct.pack("!HHHHHH", ident, reply_flags, 1, 0, 0, 0) + question
    # RCODE 3: no such name.
    return struct.pack("!HHHHHH", ident, reply_flags | 3, 1, 0, 0, 0) + question


def reply_udp(sock, query, peer):
    reply = answer(query)
    if reply is not None:
        sock.sendto(reply, peer)


def serve_udp(sock):
    while True:
        query, peer = sock.recvfrom(4096)
        threading.Thread(target=reply_udp, args=(sock, query, peer), daemon=True).start()


def serve_tcp_client(conn):
    with conn:
        while True:
            head = conn.recv(2)
            if len(head) < 2:
                return
            (length,) = struct.unpack("!H", head)
            query = b""
            while len(query) < length:
                more = conn.recv(length - len(query))
                if not more:
                    return
                query += more
            reply = answer(query)
            if reply is None:
                continue
            conn.sendall(struct.pack("!H", len(reply)) + reply)


def serve_tcp(sock):
    while True:
        conn, _ = sock.accept()
        threading.Thread(target=serve_tcp_client, args=(conn,), daemon=True).start()


def main():
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 53))
    tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    tcp.bind(("127.0.0.1", 53))
    tcp.listen(16)
    threading.Thread(target=serve_tcp, args=(tcp,), daemon=True).start()
    open(sys.argv[1], "w").close()
    serve_udp(udp)


if __name__ == "__main__":
    main()
