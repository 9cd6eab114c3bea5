#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets from a real Dovecot's replies.

Run under tests/fixtures/with-dovecot.sh:
    tests/fixtures/with-dovecot.sh tests/fuzz/seed-corpus.py
Each POP3 input is one conversation as the client has it (greeting, USER, PASS,
STAT, QUIT replies), behind the two bytes of tests/fuzz/FuzzChecks.h: flags and
the cap on the pieces in which the bytes arrive.
"""
import hashlib
import os
import socket
import sys

here = os.path.dirname(os.path.abspath(__file__))
host = os.environ["MOBRIK_DOVECOT_HOST"]
port = int(os.environ["MOBRIK_DOVECOT_PORT"])
user = os.environ["MOBRIK_DOVECOT_USER"]
password = os.environ["MOBRIK_DOVECOT_PASSWORD"]
maildir = os.environ["MOBRIK_DOVECOT_MAILDIR"]


def conversation(lines):
    """The server's bytes for the greeting and one reply to each command line."""
    with socket.create_connection((host, port), timeout=5) as s:
        stream = s.makefile("rb")
        replies = [stream.readline()]
        for line in lines:
            s.sendall(line)
            replies.append(stream.readline())
        return b"".join(replies)


def deliver(count):
    for name in os.listdir(os.path.join(maildir, "new")):
        os.remove(os.path.join(maildir, "new", name))
    for n in range(count):
        path = os.path.join(maildir, "new", "1700000000.%d.seed" % n)
        with open(path, "wb") as message:
            message.write(b"From: a@example.org\r\nSubject: %d\r\n\r\nHello.\r\n" % n)


def login(u, p):
    return [b"USER " + u + b"\r\n", b"PASS " + p + b"\r\n", b"STAT\r\n", b"QUIT\r\n"]


u, p = user.encode(), password.encode()
pop3 = {}
deliver(0)
pop3["empty-mailbox"] = conversation(login(u, p))
deliver(2)
pop3["two-messages"] = conversation(login(u, p))
pop3["wrong-password"] = conversation(login(u, b"wrong"))
pop3["unknown-user"] = conversation(login(b"nobody-here", p))
pop3["empty-user"] = conversation(login(b"", p))
pop3["stat-before-login"] = conversation([b"STAT\r\n", b"QUIT\r\n"])
pop3["unknown-command"] = conversation([b"USER " + u + b"\r\n", b"PASS " + p + b"\r\n",
                                        b"RETRX\r\n", b"QUIT\r\n"])

inputs = {}
for name, replies in pop3.items():
    inputs[name] = b"\x00\x00" + replies            # whole receives, orderly close
    inputs[name + "-in-pieces"] = b"\x00\x05" + replies  # pieces of 1..5 bytes
    inputs[name + "-then-error"] = b"\x01\x00" + replies[:len(replies) * 2 // 3]
# Replies longer than the 1024-byte receive area, and a NUL inside a reply.
ok = pop3["two-messages"]
inputs["long-greeting"] = b"\x00\x00+OK " + b"x" * 2000 + b"\r\n" + ok[ok.index(b"\n") + 1:]
inputs["nul-in-stat"] = b"\x00\x00" + ok.replace(b"+OK 2 ", b"+OK \x002 ", 1)
inputs["refused"] = b"\x02\x00"

number = {
    "plain": b"5", "low": b"1", "high": b"3600", "above": b"3601", "zero": b"0",
    "zeros": b"00", "blanks": b" \t12\t ", "plus": b"+12", "minus": b"-1",
    "sign-zeros": b"-00", "letter": b"12a", "empty": b"", "eleven-digits": b"12345678901",
    "thirty-one-zeros-then-5": b"0" * 31 + b"5", "limit": b"-2147483648",
}

for target, seeds in (("pop3_replies", inputs), ("whole_number", number)):
    folder = os.path.join(here, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
    print("%s: %d inputs in %s" % (target, len(seeds), folder))
