#!/usr/bin/env python3
"""Stands in for logind on the private system bus (tests/fixtures/with-system-bus.sh):
owns org.freedesktop.login1 and, for each line "sleep" or "wake" read from standard
input, emits the Manager's PrepareForSleep(true) or PrepareForSleep(false); answers
each line with "ok". "ready" is printed once the name is owned."""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service

NAME = "org.freedesktop.login1"
PATH = "/org/freedesktop/login1"
INTERFACE = "org.freedesktop.login1.Manager"


class Manager(dbus.service.Object):
    @dbus.service.signal(INTERFACE, signature="b")
    def PrepareForSleep(self, start):  # noqa: N802 (logind's name)
        pass


def main():
    # Exporting an object needs a main loop attached; a signal is sent at once, so
    # the loop itself never has to run.
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SystemBus()
    reply = bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    if reply != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
        print(f"could not own {NAME}: {reply}", file=sys.stderr)
        return 1
    manager = Manager(bus, PATH)
    print("ready", flush=True)
    for line in sys.stdin:
        word = line.strip()
        if word in ("sleep", "wake"):
            manager.PrepareForSleep(word == "sleep")
            bus.flush()
            print("ok", flush=True)
        elif word:
            print(f"unknown request {word!r}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
