#!/usr/bin/env python3
"""window_shown.py PROGRAM [RUNS]: starts PROGRAM RUNS times (default 10) on
$DISPLAY and prints, for the median run, how long it took from the start to the
map of its window titled "Mobrik?" (the form), and its resident memory (VmRSS)
after IDLE_SECONDS (default 3) of rest with the form shown. Each start is ended by
its PID. The X calls go through ctypes on libX11, as the tray tests' do."""
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import time

X = ctypes.CDLL(ctypes.util.find_library("X11"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X.XFlush.argtypes = [ctypes.c_void_p]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X.XConnectionNumber.argtypes = [ctypes.c_void_p]
X.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_void_p)]
X.XFree.argtypes = [ctypes.c_void_p]
X.XCloseDisplay.argtypes = [ctypes.c_void_p]
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
MAP_NOTIFY = 19
TITLE = b"Mobrik?"


def title(display, window):
    name = ctypes.c_void_p()
    if not X.XFetchName(display, window, ctypes.byref(name)) or not name.value:
        return b""
    text = ctypes.string_at(name.value)
    X.XFree(name)
    return text


def one_start(program, idle):
    display = X.XOpenDisplay(None)
    if not display:
        sys.exit("window_shown.py: no display")
    X.XSelectInput(display, X.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
    X.XFlush(display)
    event = ctypes.create_string_buffer(192)  # sizeof(XEvent)
    start = time.monotonic()
    process = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    deadline = start + 20
    try:
        while shown is None:
            while X.XPending(display):
                X.XNextEvent(display, event)
                kind = ctypes.c_int.from_buffer(event, 0).value
                window = ctypes.c_ulong.from_buffer(event, 40).value  # XMapEvent.window
                if kind == MAP_NOTIFY and title(display, window) == TITLE:
                    shown = time.monotonic() - start
                    break
            left = deadline - time.monotonic()
            if left <= 0:
                sys.exit("window_shown.py: no window %r within 20 s" % TITLE.decode())
            if shown is None:
                select.select([X.XConnectionNumber(display)], [], [], left)
        time.sleep(idle)
        with open("/proc/%d/status" % process.pid) as status:
            rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
        return shown * 1000, rss / 1024
    finally:
        process.kill()
        process.wait()
        X.XCloseDisplay(display)


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    idle = float(os.environ.get("IDLE_SECONDS", "3"))
    results = [one_start(program, idle) for _ in range(runs)]
    print("start_to_window_ms %.1f (min %.1f, max %.1f)" % (
        statistics.median(r[0] for r in results), min(r[0] for r in results),
        max(r[0] for r in results)))
    print("idle_rss_mb %.1f" % statistics.median(r[1] for r in results))


main()
