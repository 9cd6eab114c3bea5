#!/usr/bin/env python3
"""The applet end to end, as a user works it: the built program on a real X
server with a real tray host, keyring, audio server and POP3 mailbox (see the
fixtures in tests/fixtures and tests/e2e), driven with the keyboard and the mouse
from outside (xdotool), its tray icon read from the screen.

    scenario.py --build linux|wine --program PATH --minute-ms N --scenario NAME

full: first start shows the defaults and the idle icon; server, user, password
  and 1 minute typed; Enter hides; checks find new mail (sound heard), new mail
  again after a message was added, then no new mail and idle 3.5 s later; the tray
  menu's Exit saves the five values and ends the program, its icon gone; the store
  is checked (the password not in it); the next start shows the saved values and
  logs in with the saved password; Escape ends it without saving.
one-period: the same start and typing, then one real period to new mail, and Exit.
no-tray: no tray host runs; Enter leaves the window on the screen, the checks run.
screenshots: the form and the tray icon's states as PNGs in --out.

Prints the timings it saw. Exits non-zero on the first thing that is not as a
user would expect.
"""

import argparse
import array
import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
TRAY_DRIVER = os.path.join(SOURCE, "tests", "tray", "tray-driver.sh")

TITLE = r"^Mobrik\?$"
PASSWORD = os.environ.get("MOBRIK_DOVECOT_PASSWORD", "")
USER = os.environ.get("MOBRIK_DOVECOT_USER", "")
MAILDIR = os.environ.get("MOBRIK_DOVECOT_MAILDIR", "")
DEFAULTS = {"minutes": "5", "server": "pop.example.com", "user": "959728"}
REVERT_S = 3.5
ANIMATION_S = 1.0


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def log(text):
    print(text, flush=True)


def run(*command, check_status=True, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, errors="replace", **kwargs)
    if check_status and result.returncode != 0:
        raise Failure(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout


def wait_for(what, predicate, timeout, interval=0.05):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


# --- the screen -------------------------------------------------------------


class XImage(ctypes.Structure):
    _fields_ = [
        ("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


class Screen:
    """Reads pixels of the root window fast enough to see a 250 ms frame."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                       ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(None)
        check(self.display, "cannot open the X display")
        self.root = self.x11.XDefaultRootWindow(self.display)

    def pixels(self, x, y, width, height):
        """(r, g, b) of every pixel of the rectangle."""
        image = self.x11.XGetImage(self.display, self.root, x, y, width, height,
                                   0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        check(bool(image), "cannot read the screen")
        img = image.contents
        check(img.bits_per_pixel == 32, f"unexpected {img.bits_per_pixel} bits per pixel")
        data = ctypes.string_at(img.data, img.bytes_per_line * img.height)
        result = []
        for row in range(img.height):
            line = data[row * img.bytes_per_line:]
            for col in range(img.width):
                b, g, r = line[col * 4], line[col * 4 + 1], line[col * 4 + 2]
                result.append((r, g, b))
        self.x11.XFree(img.data)
        self.x11.XFree(image)
        return result


def classify(pixels):
    """The tray icon's state from its colours: the artwork's checking arrow is
    blue, the new-mail disc green, the no-new-mail disc red; the idle envelope
    has none of them."""
    blue = sum(1 for r, g, b in pixels if b > r + 80 and b > g + 40)
    green = sum(1 for r, g, b in pixels if g > r + 60 and g > b + 40)
    red = sum(1 for r, g, b in pixels if r > g + 100 and r > b + 100)
    light = sum(1 for r, g, b in pixels if min(r, g, b) > 200)
    counts = {"checking": blue, "new mail": green, "no new mail": red}
    state, count = max(counts.items(), key=lambda item: item[1])
    if count >= 4:
        return state
    return "idle" if light >= 12 else "none"


class Tray:
    def __init__(self, screen):
        self.screen = screen

    def icons(self):
        out = run(TRAY_DRIVER, "icons", check_status=False)
        icons = []
        for line in out.splitlines():
            parts = line.split()
            if len(parts) == 5:
                icons.append(tuple(int(p, 0) for p in parts[1:]))
        return icons

    def icon(self):
        return wait_for("the tray icon", lambda: (self.icons() or [None])[0], 20)

    def state(self, icon):
        x, y, w, h = icon
        return classify(self.screen.pixels(x, y, w, h))

    def watch(self, icon, until, timeout):
        """The states the icon shows, with the time each began, until one of
        until appears; the list of (seconds since start, state)."""
        start = time.monotonic()
        seen = []
        while True:
            state = self.state(icon)
            now = time.monotonic() - start
            if not seen or seen[-1][1] != state:
                seen.append((now, state))
            if state in until:
                return start, seen
            if now > timeout:
                raise Failure(f"the tray icon never showed {until} in {timeout:.0f} s: {seen}")
            time.sleep(0.02)

    def click(self, icon, button, count=1):
        x, y, w, h = icon
        run(TRAY_DRIVER, "click", str(button), str(x + w // 2), str(y + h // 2), str(count))


def geometry_of(window):
    """(x, y, width, height) of a window on the screen."""
    info = run("xwininfo", "-id", window)
    return tuple(int(re.search(rf"{key}:\s+(-?\d+)", info).group(1))
                 for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


def new_popup(before):
    """A menu that has opened since before: a new mapped top-level window."""
    return [g for w, g in mapped_top_windows().items() if w not in before and g[0] > 20 and g[1] > 10]


def mapped_top_windows():
    out = run("xwininfo", "-root", "-children", check_status=False)
    windows = {}
    for line in out.splitlines():
        match = re.match(r"\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+", line)
        if not match:
            continue
        window = match.group(1)
        info = run("xwininfo", "-id", window, check_status=False)
        if "IsViewable" in info:
            windows[window] = tuple(int(match.group(i)) for i in range(2, 6))
    return windows


# --- the program ------------------------------------------------------------


class Program:
    def __init__(self, args, env):
        self.args = args
        self.env = env
        self.process = None
        self.window = None

    def start(self):
        command = [self.args.program]
        if self.args.build == "wine":
            command = ["wine", self.args.program]
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for("the main window", self.find_window, 60, 0.2)
        self.shown_after = time.monotonic() - self.started
        self.focus()

    def focus(self):
        run("xdotool", "windowfocus", self.window, check_status=False)
        time.sleep(0.5)

    def find_window(self):
        out = run("xdotool", "search", "--onlyvisible", "--name", TITLE, check_status=False)
        windows = out.split()
        return windows[0] if windows else None

    def visible(self):
        info = run("xwininfo", "-id", self.window, check_status=False)
        return "IsViewable" in info

    def keys(self, *keys):
        run("xdotool", "key", "--delay", "80", *keys)
        time.sleep(0.2)

    def type(self, text):
        run("xdotool", "type", "--delay", "60", text)
        time.sleep(0.2)

    def replace(self, text):
        """Replaces the focused field's text, as a user selecting it all would."""
        self.keys("Home", "shift+End", "BackSpace")
        if text:
            self.type(text)

    def field(self):
        """The focused field's text, copied to the clipboard as a user would."""
        self.keys("Home", "shift+End", "ctrl+c")
        time.sleep(0.3)
        try:
            out = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                                 timeout=5)
        except subprocess.TimeoutExpired:
            raise Failure("the clipboard did not answer")
        self.keys("End")
        return out.stdout.decode("utf-8", "replace")

    def fields(self):
        """Minutes, server and user, from the first field with the focus on."""
        values = {"minutes": self.field()}
        self.keys("Tab")
        values["server"] = self.field()
        self.keys("Tab")
        values["user"] = self.field()
        self.keys("shift+Tab", "shift+Tab")
        return values

    def wait_end(self, timeout=30):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")
        return time.monotonic()

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()


# --- the stores -------------------------------------------------------------


def read_store(args, env):
    """The five values as the store holds them: {name: (type, text)}."""
    if args.build == "linux":
        path = os.path.join(env["XDG_CONFIG_HOME"], "Halvenox", "mobrik.ini")
        if not os.path.exists(path):
            return {}
        values = {}
        with open(path, "rb") as f:
            section = None
            for raw in f.read().decode("utf-8", "replace").splitlines():
                line = raw.strip()
                if line.startswith("["):
                    section = line[1:-1]
                elif "=" in line and section == "Account":
                    name, value = line.split("=", 1)
                    if len(value) >= 2 and value[0] == value[-1] == '"':
                        value = value[1:-1]
                    kind = "binary" if value.startswith("@ByteArray(") else "text"
                    values[name] = (kind, value)
        return values
    out = run("wine", "reg", "query", r"HKCU\Software\Halvenox\mobrik\Account", env=env,
              check_status=False)
    values = {}
    for line in out.splitlines():
        parts = re.split(r"\s{4}", line.strip())
        if len(parts) == 3:
            name, kind, value = parts
            values[name] = ({"REG_SZ": "text", "REG_BINARY": "binary",
                             "REG_DWORD": "number"}.get(kind, kind), value)
        elif len(parts) == 2 and parts[1] == "REG_BINARY":
            values[parts[0]] = ("binary", "")
    return values


def store_bytes(args, env):
    if args.build == "linux":
        path = os.path.join(env["XDG_CONFIG_HOME"], "Halvenox", "mobrik.ini")
        return open(path, "rb").read() if os.path.exists(path) else b""
    return run("wine", "reg", "query", r"HKCU\Software\Halvenox\mobrik\Account", env=env,
               check_status=False).encode()


def check_saved(args, env, server, user, minutes, sound):
    values = read_store(args, env)
    log(f"  store: {sorted(values)}")
    number = (lambda n: f"0x{n:x}") if args.build == "wine" else str
    check(values.get("Url") == ("text", server), f"Url is {values.get('Url')}")
    check(values.get("Username") == ("text", user), f"Username is {values.get('Username')}")
    kind = "number" if args.build == "wine" else "text"
    check(values.get("CheckTime") == (kind, number(minutes)), f"CheckTime is {values.get('CheckTime')}")
    check(values.get("PlaySound") == (kind, number(sound)), f"PlaySound is {values.get('PlaySound')}")
    password = values.get("Password")
    check(password and password[0] == "binary" and len(password[1]) > 20,
          f"Password is not a protected binary value: {password}")
    raw = store_bytes(args, env)
    for form in (PASSWORD.encode(), PASSWORD.encode().hex().upper().encode(),
                 PASSWORD.encode().hex().encode()):
        check(form not in raw, "the password is readable in the store")
    if args.build == "linux":
        out = run("secret-tool", "search", "--all", "application", "Mobrik", env=env,
                  check_status=False)
        check("Mobrik password key" in out, f"no keyring item for the password's key: {out!r}")
        log("  keyring: the item 'Mobrik password key' holds the password's key")


def clear_store(args, env):
    if args.build == "linux":
        shutil.rmtree(os.path.join(env["XDG_CONFIG_HOME"], "Halvenox"), ignore_errors=True)
    else:
        run("wine", "reg", "delete", r"HKCU\Software\Halvenox", "/f", env=env, check_status=False)


# --- the mailbox and the sound ----------------------------------------------


def deliver(number):
    name = f"{int(time.time())}.{os.getpid()}_{number}.mobrik"
    tmp = os.path.join(MAILDIR, "tmp", name)
    with open(tmp, "w") as f:
        f.write(f"From: e2e@localhost\nTo: {USER}@localhost\nSubject: test {number}\n\nHello.\n")
    os.chmod(tmp, 0o644)
    os.rename(tmp, os.path.join(MAILDIR, "new", name))


class Recorder:
    """Everything the null sink plays, as 8 kHz mono samples, to count the chimes."""

    RATE = 8000

    def __init__(self, directory):
        self.path = os.path.join(directory, "sink.raw")
        self.process = None

    def start(self):
        sink = os.environ.get("MOBRIK_PULSE_SINK")
        if not sink:
            return
        self.process = subprocess.Popen(
            ["parec", "-d", f"{sink}.monitor", "--format=s16le", f"--rate={self.RATE}",
             "--channels=1", "--raw", "--latency-msec=20"],
            stdout=open(self.path, "wb"), stderr=subprocess.DEVNULL)
        self.started = time.monotonic()
        time.sleep(0.5)

    def sounds(self):
        """(start, length) in seconds since the recording began of each sound."""
        if not self.process:
            return None
        self.process.terminate()
        self.process.wait()
        samples = array.array("h")
        with open(self.path, "rb") as f:
            samples.frombytes(f.read())
        window = self.RATE // 20
        loud = []
        for i in range(0, len(samples) - window, window):
            chunk = samples[i:i + window]
            loud.append(max(abs(s) for s in chunk) > 1000)
        found, begin = [], None
        for i, on in enumerate(loud + [False]):
            if on and begin is None:
                begin = i
            if not on and begin is not None:
                if found and begin - found[-1][1] < 6:  # a gap under 0.3 s: the same sound
                    found[-1] = (found[-1][0], i)
                else:
                    found.append((begin, i))
                begin = None
        return [(b / 20, (e - b) / 20) for b, e in found]


# --- the scenarios ----------------------------------------------------------


def first_start_and_typing(program, tray, args):
    program.start()
    log(f"start: the window shows {program.shown_after:.1f} s after the program started")
    values = program.fields()
    check(values == DEFAULTS, f"the form shows {values}, not the defaults {DEFAULTS}")
    icon = tray.icon()
    check(tray.state(icon) == "idle", f"the tray icon is {tray.state(icon)}, not idle")
    log(f"  the form shows the defaults {values}; the tray icon is idle")

    program.replace("1")
    program.keys("Tab")
    program.replace("127.0.0.1")
    program.keys("Tab")
    program.replace(USER)
    program.keys("Tab")
    program.replace(PASSWORD)
    program.keys("Return")
    hidden_at = time.monotonic()
    wait_for("the window to hide", lambda: not program.visible(), 10)
    log("  typed 1 minute, 127.0.0.1, the user and the password; Enter hid the window")
    return icon, hidden_at


def connections():
    """How many connections the applet has made to the mailbox so far."""
    with open(os.environ["MOBRIK_POP3_LOG"], errors="replace") as f:
        return sum(1 for line in f if "accepting connection" in line)


def watch_check(tray, icon, since, since_what, expect, label):
    """Waits through one check, seen by its connection to the mailbox: the icon
    shows the checking animation, then expect. The time expect appeared."""
    period = ARGS.minute_ms / 1000
    before = connections()
    start = time.monotonic()
    seen = []
    connected_at = None
    while True:
        state = tray.state(icon)
        now = time.monotonic() - start
        if not seen or seen[-1][1] != state:
            seen.append((now, state))
        if connected_at is None and connections() > before:
            connected_at = now
        if state == expect and connected_at is not None:
            break
        if now > period * 1.5 + 15:
            raise Failure(f"{label}: no check ended with {expect}: {describe(seen)}")
        time.sleep(0.02)
    # The icon may still show expect from the check before.
    result_at = max(seen[-1][0], connected_at)
    checking = [t for t, s in seen if s == "checking"]
    check(bool(checking), f"{label}: no checking animation: {describe(seen)}")
    first_checking = checking[0]
    log(f"  {label}: checking {start + first_checking - since:.2f} s after {since_what}, "
        f"{expect} {result_at - first_checking:.2f} s later; frames {describe(seen)}")
    return start + result_at


ARGS = None


def describe(seen):
    return " > ".join(f"{s}@{t:.2f}" for t, s in seen)


def exit_from_tray(program, tray, icon):
    before = mapped_top_windows()
    tray.click(icon, 3)
    popup = wait_for("the tray menu", lambda: new_popup(before), 10)
    width, height, x, y = popup[0]
    # Two items, Show/Hide above Exit: the lower quarter is Exit.
    run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height * 3 // 4))
    chosen = time.monotonic()
    ended = program.wait_end()
    log(f"  Exit from the tray menu ended the program {ended - chosen:.2f} s later "
        f"(exit status {program.process.returncode})")
    gone = wait_for("the tray icon to go", lambda: not tray.icons() or "gone", 10)
    check(gone, "the tray icon stayed")
    check(not tray.icons(), f"tray icons left: {tray.icons()}")
    log("  the tray icon is gone")


def open_about(program, args):
    """The About item of the window's menu opens the About box; OK ends it and
    the main window is as it was."""
    before = mapped_top_windows()
    if args.build == "linux":
        # The window's context menu: a right-click on the form's background.
        x, y, width, height = geometry_of(program.window)
        run(TRAY_DRIVER, "click", "3", str(x + 6), str(y + height // 2))
        menu = wait_for("the window's context menu", lambda: new_popup(before), 10)[0]
        run(TRAY_DRIVER, "click", "1", str(menu[2] + menu[0] // 2), str(menu[3] + menu[1] // 2))
        how = "a right-click on the form and its one item"
    else:
        program.keys("alt+space")
        wait_for("the system menu", lambda: new_popup(before), 10)
        program.keys("o")
        how = "the system menu (Alt+Space) and its access key o"
    about = wait_for("the About box", lambda: run(
        "xdotool", "search", "--onlyvisible", "--name", "^Info .+ber Mobrik$",
        check_status=False).split(), 10)[0]
    run("xdotool", "windowfocus", about, check_status=False)
    time.sleep(0.5)
    program.keys("Return")
    wait_for("the About box to close", lambda: "IsViewable" not in run(
        "xwininfo", "-id", about, check_status=False), 10)
    check(program.visible(), "the main window went with the About box")
    log(f"  the About box opened from {how}, and Enter on its OK button closed it")
    program.focus()


def full(args, env, program, tray, recorder):
    icon, hidden_at = first_start_and_typing(program, tray, args)
    deliver(1)
    new_mail_1 = watch_check(tray, icon, hidden_at, "Enter", "new mail", "first check (1 message)")
    period = args.minute_ms / 1000
    deliver(2)
    new_mail_2 = watch_check(tray, icon, new_mail_1, "the first new mail", "new mail",
                             "second check (a message added)")
    red_at = watch_check(tray, icon, new_mail_2, "the second new mail", "no new mail",
                         "third check (nothing added)")
    start, seen = tray.watch(icon, {"idle"}, REVERT_S + 5)
    idle_at = start + seen[-1][0]
    log(f"  idle again {idle_at - red_at:.2f} s after the no-new-mail icon")
    check(abs(idle_at - red_at - REVERT_S) < 0.8, f"idle after {idle_at - red_at:.2f} s, not 3.5 s")

    exit_from_tray(program, tray, icon)
    check_saved(args, env, "127.0.0.1", USER, 1, 1)
    log("  the five values are stored; the password only in its protected form")

    sounds = recorder.sounds()
    if sounds is not None:
        log(f"  sounds heard: {[(round(b, 2), round(l, 2)) for b, l in sounds]} "
            "(start and length in seconds)")
        check(len(sounds) == 2, f"{len(sounds)} sounds for two new-mail checks")
        for begin, length in sounds:
            check(1.0 < length < 2.0, f"a sound of {length:.2f} s")
        # The recording's own clock starts when the stream does: compare the gaps.
        heard_gap = sounds[1][0] - sounds[0][0]
        shown_gap = new_mail_2 - new_mail_1
        check(abs(heard_gap - shown_gap) < 0.5,
              f"sounds {heard_gap:.2f} s apart, the new-mail icons {shown_gap:.2f} s")

    # The next start: the saved values, and the saved password logs in.
    saved = store_bytes(args, env)
    program.start()
    values = program.fields()
    expected = {"minutes": "1", "server": "127.0.0.1", "user": USER}
    check(values == expected, f"the next start shows {values}, not {expected}")
    log(f"next start: the form shows the saved values {values}")
    open_about(program, args)
    # Wine draws the window's frame itself and takes Alt+F4 as the system menu's
    # Close; Xvfb has no window manager to do that for the Linux build.
    close = "alt+F4" if args.build == "wine" else "Return"
    program.keys(close)
    hidden_at = time.monotonic()
    wait_for("the window to hide", lambda: not program.visible(), 10)
    log(f"  {close} hid the window into the tray")
    icon = tray.icon()
    watch_check(tray, icon, hidden_at, close, "new mail", "first check with the saved password")
    # Show/Hide: a double-click on the tray icon shows the window again.
    tray.click(icon, 1, 2)
    wait_for("the window to come back", program.visible, 10)
    log("  a double-click on the tray icon showed the window")
    # An edit, then Escape: the program ends and the edit is lost.
    program.focus()
    program.keys("Tab")
    program.replace("edited.invalid")
    program.keys("Escape")
    escaped = time.monotonic()
    program.wait_end()
    log(f"  Escape ended the program {time.monotonic() - escaped:.2f} s later")
    check(store_bytes(args, env) == saved, "Escape changed the store")
    check(not tray.icons(), "the tray icon stayed after Escape")
    log("  the store is unchanged, the tray icon gone")


def one_period(args, env, program, tray, recorder):
    icon, hidden_at = first_start_and_typing(program, tray, args)
    deliver(1)
    new_mail = watch_check(tray, icon, hidden_at, "Enter", "new mail", "first check (1 message)")
    period = new_mail - hidden_at - ANIMATION_S
    check(abs(period - args.minute_ms / 1000) < 2.0,
          f"the first check came after {period:.1f} s, not one minute")
    time.sleep(2.5)  # the sound plays to its end before the program ends
    exit_from_tray(program, tray, icon)
    check_saved(args, env, "127.0.0.1", USER, 1, 1)
    log("  the five values are stored; the password only in its protected form")
    sounds = recorder.sounds()
    if sounds is not None:
        log(f"  sounds heard: {[(round(b, 2), round(l, 2)) for b, l in sounds]}")
        check(len(sounds) == 1, f"{len(sounds)} sounds for one new-mail check")
        check(1.0 < sounds[0][1] < 2.0, f"a sound of {sounds[0][1]:.2f} s")


def no_tray(args, env, program, tray, recorder):
    """A desktop without a tray host: Hide and Check leaves the window within
    reach (minimized where a window manager can minimize, else in place), and
    the checks run all the same."""
    check(not tray.icons(), "a tray host runs")
    program.start()
    program.replace("1")
    for value in ("127.0.0.1", USER, PASSWORD):
        program.keys("Tab")
        program.replace(value)
    before = connections()
    program.keys("Return")
    entered = time.monotonic()
    time.sleep(1.5)
    check(program.visible(), "Hide and Check hid the window with no tray icon to bring it back")
    log("no tray host: Enter left the window on the screen")
    wait_for("a check", lambda: connections() > before, args.minute_ms / 1000 * 1.5 + 10)
    log(f"  the check ran {time.monotonic() - entered:.2f} s after Enter")
    program.focus()
    program.keys("Escape")
    program.wait_end()
    log("  Escape ended the program")


def grab(path, x, y, width, height, scale=1):
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
        "-depth", "8", f"PNG32:{path}")
    if scale != 1:  # pixels kept sharp, so that a 22-pixel icon can be seen
        run("convert", path, "-filter", "point", "-resize", f"{scale * 100}%", f"PNG32:{path}")


def screenshots(args, env, program, tray, recorder):
    """The form and the tray icon's states, as PNGs in --out."""
    os.makedirs(args.out, exist_ok=True)
    prefix = os.path.join(args.out, args.build)
    program.start()
    time.sleep(1)
    grab(f"{prefix}-form.png", *geometry_of(program.window))
    icon = tray.icon()
    x, y, w, h = icon

    def tray_shot(state):
        grab(f"{prefix}-tray-{state.replace(' ', '-')}.png", max(0, x - 4), max(0, y - 1),
             w + 8, h + 2, scale=4)
        log(f"  {state}: {prefix}-tray-{state.replace(' ', '-')}.png")

    tray_shot("idle")
    program.replace("1")
    for value in ("127.0.0.1", USER, PASSWORD):
        program.keys("Tab")
        program.replace(value)
    deliver(1)
    program.keys("Return")
    wanted = ["checking", "new mail"]
    for state in wanted:
        tray.watch(icon, {state}, args.minute_ms / 1000 * 2 + 10)
        tray_shot(state)
    tray.watch(icon, {"no new mail"}, args.minute_ms / 1000 * 2 + 10)
    tray_shot("no new mail")
    program.kill()


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=["linux", "wine"], required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--minute-ms", type=int, default=60000)
    parser.add_argument("--scenario", choices=["full", "one-period", "no-tray", "screenshots"],
                        required=True)
    parser.add_argument("--out", help="screenshots: the folder for the pictures")
    ARGS = args = parser.parse_args()
    needed = ["DISPLAY", "MOBRIK_DOVECOT_MAILDIR", "MOBRIK_POP3_LOG"]
    if args.build == "linux":
        needed.append("DBUS_SESSION_BUS_ADDRESS")
    for name in needed:
        check(os.environ.get(name), f"{name} is not set: run inside the fixtures")

    env = dict(os.environ)
    if args.build == "linux":
        env["QT_QPA_PLATFORM"] = "xcb"
    directory = tempfile.mkdtemp(prefix="e2e.")
    screen = Screen()
    tray = Tray(screen)
    recorder = Recorder(directory)
    program = Program(args, env)
    clear_store(args, env)
    started = time.monotonic()
    try:
        recorder.start()
        scenario = {"full": full, "one-period": one_period, "no-tray": no_tray,
                    "screenshots": screenshots}
        scenario[args.scenario](args, env, program, tray, recorder)
    except Failure as failure:
        log(f"FAILED: {failure}")
        shot = os.path.join(tempfile.gettempdir(), f"mobrik-e2e-{args.build}-failure.png")
        subprocess.run(["import", "-window", "root", shot], capture_output=True)
        log(f"  the screen is in {shot}")
        return 1
    finally:
        program.kill()
        if recorder.process and recorder.process.poll() is None:
            recorder.process.kill()
        shutil.rmtree(directory, ignore_errors=True)
    log(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
