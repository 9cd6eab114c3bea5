"""What the end-to-end scenarios (tests/e2e/scenarios/) are made of: the built
program started as a user would on a real X server with a real tray host,
keyring, audio server and POP3 mailbox (the fixtures of tests/fixtures and
tests/e2e), driven with the keyboard and the mouse from outside (xdotool), its
form read by a form reader (the Windows build: mobrik-form-reader.exe under the
same Wine prefix; Linux: form-reader-atspi.py over the accessibility service),
its tray icon read from the screen, its store and the mailbox looked at directly.

Everything that waits polls with a deadline and, when the deadline passes, fails
with what it waited for (wait_for); a scenario raises Failure (check) at the first
thing that is not as a user would expect.

A new scenario: a function in a file of tests/e2e/scenarios/, registered with
@scenario("name"), taking the run's Context (args, env, program, tray, recorder);
and a line mobrik_e2e_test(...) in tests/e2e/CMakeLists.txt.
"""

import array
import json
import ctypes
import ctypes.util
import glob
import os
import re
import select
import socket
import shutil
import subprocess
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
TRAY_DRIVER = os.path.join(SOURCE, "tests", "tray", "tray-driver.sh")

TITLE = r"^Mobrik\?$"
PASSWORD = os.environ.get("MOBRIK_DOVECOT_PASSWORD", "")
USER = os.environ.get("MOBRIK_DOVECOT_USER", "")
MAILDIR = os.environ.get("MOBRIK_DOVECOT_MAILDIR", "")
DEFAULTS = {"minutes": "5", "server": "pop.example.com", "user": "959728"}
# The form's text fields in the order Tab visits them.
FIELDS = ("minutes", "server", "user", "password")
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
    blue, the new-mail disc green, the no-new-mail disc a plain mid grey (the
    envelope's outline is a bluish one); the idle envelope has none of them."""
    blue = sum(1 for r, g, b in pixels if b > r + 80 and b > g + 40)
    green = sum(1 for r, g, b in pixels if g > r + 60 and g > b + 40)
    grey = sum(1 for r, g, b in pixels if max(r, g, b) - min(r, g, b) <= 4 and 0x40 <= max(r, g, b) <= 0x80)
    light = sum(1 for r, g, b in pixels if min(r, g, b) > 200)
    counts = {"checking": blue, "new mail": green, "no new mail": grey}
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


class FormReader:
    """A form reader kept running (one JSON line per request): see the module's
    docstring for which one each build uses."""

    def __init__(self, command, env):
        self.command = command
        self.env = env
        self.process = None

    def read(self, title=""):
        if self.process is None or self.process.poll() is not None:
            self.process = subprocess.Popen(self.command, env=self.env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                            text=True, errors="replace")
        self.process.stdin.write(title + "\n")
        self.process.stdin.flush()
        # Wine starts slowly on a loaded machine, the first answer may take a while.
        ready, _, _ = select.select([self.process.stdout], [], [], 30)
        line = self.process.stdout.readline() if ready else ""
        if not line:
            self.stop()
            raise Failure(f"the form reader {' '.join(self.command)} did not answer")
        return json.loads(line)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process = None


class Program:
    """The program under test, its main window "Mobrik?" and what it shows."""

    def __init__(self, args, env):
        self.args = args
        self.env = env
        self.process = None
        self.window = None
        if args.build == "wine":
            reader = ["wine", args.form_reader, "--serve"]
        else:
            reader = ["/usr/bin/python3", os.path.join(HERE, "form-reader-atspi.py"), "--serve"]
        self.reader = FormReader(reader, env)

    def start(self, *options, window=True):
        """Starts the program; with window, waits for its window and activates it."""
        command = [self.args.program, *options]
        if self.args.build == "wine":
            command = ["wine", *command]
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not window:
            return
        self.window = wait_for("the main window", self.find_window, 60, 0.2)
        self.shown_after = time.monotonic() - self.started
        self.activate()

    def find_window(self):
        return find_window(TITLE)

    def visible(self):
        info = run("xwininfo", "-id", self.window, check_status=False)
        return "IsViewable" in info

    def threads(self):
        """What each of the program's threads is doing (the Linux build): for a
        failure's log, when the program did not answer."""
        if self.args.build != "linux" or not self.process or self.process.poll() is not None:
            return ""
        try:
            return run("gdb", "-p", str(self.process.pid), "-batch", "-nx",
                       "-ex", "thread apply all bt 25", check_status=False, timeout=30)
        except subprocess.TimeoutExpired:
            return "gdb did not finish within 30 s"

    # --- the form, read from outside --------------------------------------

    def form(self, title=""):
        """What the window shows now: see FormReader.cpp for the fields."""
        return self.reader.read(title)

    def wait_form(self, what, predicate, timeout=10):
        """The form once predicate(form) holds; fails naming what and the last read."""
        last = {}

        def holds():
            last["form"] = self.form()
            return last["form"] if last["form"].get("window") and predicate(last["form"]) else None

        try:
            return wait_for(what, holds, timeout, 0.1)
        except Failure as failure:
            raise Failure(f"{failure}; the form shows {last.get('form')}") from None

    def fields(self):
        """Minutes, server and user as the form shows them."""
        values = self.form().get("fields", {})
        return {name: values.get(name) for name in ("minutes", "server", "user")}

    def wait_fields(self, expected, what, timeout=10):
        """Waits until the form shows expected (minutes, server and user)."""
        self.wait_form(f"the form to show {what} {expected}",
                       lambda form: {n: form["fields"].get(n) for n in expected} == expected,
                       timeout)
        return self.fields()

    # --- the keyboard and the mouse, as a user ------------------------------

    def activate(self, window=None, title=None):
        """Makes a window the foreground window as a user does, and confirms it:
        under Wine a click on its title bar (Wine may leave a new window without
        the foreground, and keys then go nowhere), on Linux the X focus (Xvfb has
        no window manager); again every 2 s until it is, 15 s at most."""
        window = window or self.window
        title = title or "Mobrik?"

        def give():
            if self.args.build == "wine":
                x, y, width, _ = geometry_of(window)
                run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + 10))
            else:
                run("xdotool", "windowfocus", window, check_status=False)

        deadline = time.monotonic() + 15
        while True:
            give()
            try:
                return self.wait_form(f"{title!r} to be the foreground window",
                                      lambda form: form.get("foreground_title") == title,
                                      min(2, max(0.1, deadline - time.monotonic())))
            except Failure:
                if time.monotonic() > deadline:
                    raise

    def keys(self, *keys):
        run("xdotool", "key", "--delay", "80", *keys)

    def focus_on(self, name, key="Tab", presses=8):
        """Moves the focus with key, one press at a time, until it is on the
        control name (a field, "play_sound", "show_senders", "hide_and_check", "exit")."""
        for _ in range(presses):
            before = self.form().get("focus")
            if before == name:
                return
            self.keys(key)
            self.wait_form(f"the focus to leave {before} after {key}",
                           lambda form: form.get("focus") != before, 5)
        check(self.form().get("focus") == name, f"{presses} x {key} never reached {name}")

    def replace(self, name, text):
        """Replaces the text of the field name, which has the focus, as a user
        selecting it all would; each step waits for its effect on the field."""
        self.wait_form(f"the focus on {name}", lambda form: form.get("focus") == name, 5)
        self.keys("Home", "shift+End", "BackSpace")
        self.wait_form(f"{name} to be empty", lambda form: form["fields"].get(name) == "", 5)
        if text:
            run("xdotool", "type", "--delay", "60", text)
            self.wait_form(f"{name} to show what was typed",
                           lambda form: self.shows(form, name, text), 5 + 0.2 * len(text))

    @staticmethod
    def shows(form, name, text):
        shown = form["fields"].get(name)
        if name == "password" and shown != text:
            # A password field may show only its mask to another program.
            return len(shown) == len(text) and len(set(shown)) == 1
        return shown == text

    def type_form(self, values):
        """Types {field: text} into the form from its first field on, Tab by Tab."""
        for name in FIELDS:
            if name in values:
                self.focus_on(name)
                self.replace(name, values[name])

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

    def close(self):
        self.kill()
        self.reader.stop()


def find_window(title_pattern):
    out = run("xdotool", "search", "--onlyvisible", "--name", title_pattern, check_status=False)
    windows = out.split()
    return windows[0] if windows else None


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
    clear_cache(args, env)


def clear_cache(args, env):
    """What an earlier run's checks saw: the Wine prefix is shared by the scenarios."""
    if args.build == "linux":
        if env.get("XDG_CACHE_HOME"):
            shutil.rmtree(os.path.join(env["XDG_CACHE_HOME"], "Halvenox"), ignore_errors=True)
        return
    for local in glob.glob(os.path.join(env.get("WINEPREFIX", "/nonexistent"), "drive_c", "users", "*", "AppData",
                                        "Local", "Halvenox")):
        shutil.rmtree(local, ignore_errors=True)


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
    WINDOW = RATE // 20  # loudness is judged per 50 ms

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
        # Silence flows from the monitor as soon as the recording runs.
        wait_for("the recording of the null sink to run",
                 lambda: os.path.getsize(self.path) >= 2 * self.WINDOW, 10)

    def analyse(self, ended=False):
        """(start, length) in seconds since the recording began of each sound; a
        sound still playing (without 0.3 s of quiet after it) only when ended."""
        samples = array.array("h")
        with open(self.path, "rb") as f:
            data = f.read()
        samples.frombytes(data[:len(data) // 2 * 2])
        window = self.WINDOW
        loud = []
        for i in range(0, len(samples) - window, window):
            chunk = samples[i:i + window]
            loud.append(max(abs(s) for s in chunk) > 1000)
        found, begin = [], None
        quiet_after = 0
        for i, on in enumerate(loud + [False]):
            if on and begin is None:
                begin = i
            if not on and begin is not None:
                if found and begin - found[-1][1] < 6:  # a gap under 0.3 s: the same sound
                    found[-1] = (found[-1][0], i)
                else:
                    found.append((begin, i))
                begin = None
        if found and not ended:
            quiet_after = len(loud) - found[-1][1]
            if quiet_after < 6:
                found.pop()
        return [(b / 20, (e - b) / 20) for b, e in found]

    def wait_sounds(self, count, timeout):
        """Waits until count sounds have played to their end; None without a recording."""
        if not self.process:
            return None
        return wait_for(f"{count} sound(s) played to their end on the null sink",
                        lambda: (lambda found: found if len(found) >= count else None)(
                            self.analyse()), timeout, 0.2)

    def sounds(self):
        """Ends the recording: every sound it heard (see analyse); None without one."""
        if not self.process:
            return None
        self.process.terminate()
        self.process.wait()
        return self.analyse(ended=True)


# --- steps that scenarios share ---------------------------------------------


class Context:
    """One run of a scenario: its arguments, the environment the program runs in,
    the program, the tray, the sound recording."""

    def __init__(self, args, env, program, tray, recorder):
        self.args = args
        self.env = env
        self.program = program
        self.tray = tray
        self.recorder = recorder
        self.connections_before_enter = 0
        self.menu_after = None

    @property
    def period(self):
        """One check period (a minute of the program's clock) in seconds."""
        return self.args.minute_ms / 1000


SCENARIOS = {}


def scenario(name):
    """Registers a scenario function for --scenario name."""
    def register(function):
        SCENARIOS[name] = function
        return function
    return register


TEST_ACCOUNT = {"minutes": "1", "server": "127.0.0.1", "user": USER, "password": PASSWORD}


def first_start_and_typing(ctx, account=TEST_ACCOUNT):
    """The first start: the defaults and the idle icon; account (the test account
    unless told) typed and Enter. The tray icon and the time Enter hid the window."""
    program, tray = ctx.program, ctx.tray
    program.start()
    log(f"start: the window shows {program.shown_after:.1f} s after the program started")
    values = program.wait_fields(DEFAULTS, "the defaults")
    icon = tray.icon()
    check(tray.state(icon) == "idle", f"the tray icon is {tray.state(icon)}, not idle")
    log(f"  the form shows the defaults {values}; the tray icon is idle")

    program.type_form(account)
    # Hide and Check checks at once: its connection may come before a scenario looks.
    ctx.connections_before_enter = connections()
    program.keys("Return")
    hidden_at = time.monotonic()
    wait_for("the window to hide", lambda: not program.visible(), 10)
    log("  typed 1 minute, 127.0.0.1, the user and the password; Enter hid the window")
    return icon, hidden_at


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


def watch_check(ctx, icon, since, since_what, expect, label, before=None):
    """Waits through one check, seen by its connection to the mailbox (one more than
    before, or than now): the icon shows the checking animation, then expect. The
    time expect appeared."""
    tray = ctx.tray
    if before is None:
        before = connections()
    start = time.monotonic()
    seen = []
    connected_at = None
    longest_look = 0.0  # the longest time one look at the tray took
    while True:
        looked = time.monotonic()
        state = tray.state(icon)
        now = time.monotonic() - start
        longest_look = max(longest_look, time.monotonic() - looked)
        if not seen or seen[-1][1] != state:
            seen.append((now, state))
        if connected_at is None and connections() > before:
            connected_at = now
        # The connection comes as the animation begins: expect counts once the
        # animation was seen, or once it must be over (a look may miss its frames).
        if state == expect and connected_at is not None and (
                any(s == "checking" for _, s in seen) or now - connected_at > ANIMATION_S + 0.5):
            break
        if now > ctx.period * 1.5 + 15:
            raise Failure(f"{label}: no check ended with {expect}: {describe(seen)}")
        time.sleep(0.02)
    # The icon may still show expect from the check before.
    result_at = max(seen[-1][0], connected_at)
    checking = [t for t, s in seen if s == "checking"]
    if not checking and longest_look > ANIMATION_S / 2:
        # A machine so loaded that one look at the tray takes longer than half the
        # animation may miss all its frames: the check is seen by its connection.
        log(f"  {label}: the animation fell between looks ({longest_look:.2f} s a look)")
        checking = [connected_at]
    check(bool(checking), f"{label}: no checking animation: {describe(seen)}")
    first_checking = checking[0]
    log(f"  {label}: checking {start + first_checking - since:.2f} s after {since_what}, "
        f"{expect} {result_at - first_checking:.2f} s later; frames {describe(seen)}")
    return start + result_at


def describe(seen):
    return " > ".join(f"{s}@{t:.2f}" for t, s in seen)


def tray_menu(ctx, icon, attempts=3):
    """Opens the tray icon's menu with a right-click: its (width, height, x, y).
    A click that opened nothing is given again, as a user would: a grab that
    another program (the keyring's prompt, say) has just let go may still eat it.
    ctx.menu_after: how long the menu took from the right-click that opened it."""
    for attempt in range(1, attempts + 1):
        before = mapped_top_windows()
        clicked = time.monotonic()
        ctx.tray.click(icon, 3)
        try:
            if ctx.args.build == "wine":
                # A new-mail balloon may map at the same moment as the menu: Wine's
                # reader tells the menu by its class.
                menus = wait_for("the tray menu", lambda: ctx.program.form().get("menus"), 5)
                x, y, width, height = menus[0]
                menu = (width, height, x, y)
            else:
                menu = wait_for("the tray menu", lambda: new_popup(before), 5)[0]
        except Failure:
            log(f"  the right-click on the tray icon opened no menu in "
                f"{time.monotonic() - clicked:.1f} s; the program's threads:")
            log(re.sub(r"(?m)^", "    ", ctx.program.threads()))
            if attempt == attempts:
                raise
            log(f"  again ({attempt + 1})")
            continue
        ctx.menu_after = time.monotonic() - clicked
        return menu


def exit_from_tray(ctx, icon):
    program, tray = ctx.program, ctx.tray
    width, height, x, y = tray_menu(ctx, icon)
    # Show/Hide, Check Now, Open Mail, a separator and Exit: the lowest eighth is Exit.
    run(TRAY_DRIVER, "click", "1", str(x + width // 2), str(y + height * 7 // 8))
    chosen = time.monotonic()
    ended = program.wait_end()
    log(f"  Exit from the tray menu ended the program {ended - chosen:.2f} s later "
        f"(exit status {program.process.returncode})")
    wait_for("the tray icon to go", lambda: not tray.icons(), 10)
    log("  the tray icon is gone")


ABOUT_TITLE = r"^About Mobrik$"


def open_about(ctx, title=ABOUT_TITLE, key=None):
    """The About item of the window's menu opens the About box (its title that of
    the program's language); OK ends it and the main window is as it was. Under
    Wine the item is reached by its access key when given, else as the system menu's
    last item (the English "&About Mobrik..." shares its key with Wine's own "About
    Wine")."""
    program = ctx.program
    before = mapped_top_windows()
    if ctx.args.build == "linux":
        # The window's context menu: a right-click on the form's background.
        x, y, width, height = geometry_of(program.window)
        run(TRAY_DRIVER, "click", "3", str(x + 6), str(y + height // 2))
        menu = wait_for("the window's context menu", lambda: new_popup(before), 10)[0]
        run(TRAY_DRIVER, "click", "1", str(menu[2] + menu[0] // 2), str(menu[3] + menu[1] // 2))
        how = "a right-click on the form and its one item"
    else:
        program.keys("alt+space")
        wait_for("the system menu", lambda: new_popup(before), 10)
        if key:
            program.keys(key)
            how = f"the system menu (Alt+Space) and its access key {key}"
        else:
            program.keys("End", "Return")
            how = "the system menu (Alt+Space) and its last item"
    about = wait_for("the About box", lambda: find_window(title), 10)
    program.activate(about, run("xdotool", "getwindowname", about).strip())
    program.keys("Return")
    wait_for("the About box to close", lambda: "IsViewable" not in run(
        "xwininfo", "-id", about, check_status=False), 10)
    check(program.visible(), "the main window went with the About box")
    log(f"  the About box opened from {how}, and Enter on its OK button closed it")
    program.activate()


def grab(path, x, y, width, height, scale=1):
    run("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
        "-depth", "8", f"PNG32:{path}")
    if scale != 1:  # pixels kept sharp, so that a 22-pixel icon can be seen
        run("convert", path, "-filter", "point", "-resize", f"{scale * 100}%", f"PNG32:{path}")
