"""The servers the program checks: the test mailbox (the fixture's Dovecot, its
maildir and log) and a server that stalls."""

import os
import socket
import threading
import time


PASSWORD = os.environ.get("MOBRIK_DOVECOT_PASSWORD", "")
USER = os.environ.get("MOBRIK_DOVECOT_USER", "")
MAILDIR = os.environ.get("MOBRIK_DOVECOT_MAILDIR", "")


def deliver(number):
    name = f"{int(time.time())}.{os.getpid()}_{number}.mobrik"
    tmp = os.path.join(MAILDIR, "tmp", name)
    with open(tmp, "w") as f:
        f.write(f"From: e2e@localhost\nTo: {USER}@localhost\nSubject: test {number}\n\nHello.\n")
    os.chmod(tmp, 0o644)
    os.rename(tmp, os.path.join(MAILDIR, "new", name))


def connections():
    """How many connections the applet has made to the mailbox so far."""
    with open(os.environ["MOBRIK_POP3_LOG"], errors="replace") as f:
        return sum(1 for line in f if "accepting connection" in line)


class StallingServer:
    """Greets every connection and then reads what comes, answering nothing."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.user_at = []  # when each USER arrived
        self.connections = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections.append(connection)
            threading.Thread(target=self.stall, args=(connection,), daemon=True).start()

    def stall(self, connection):
        try:
            connection.sendall(b"+OK stalling\r\n")
            received = b""
            while True:
                data = connection.recv(1024)
                if not data:
                    return
                received += data
                if b"USER " in received and len(self.user_at) < len(self.connections):
                    self.user_at.append(time.monotonic())
        except OSError:
            return

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()
