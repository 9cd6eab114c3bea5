"""The program under test, started as a user would, driven with the keyboard and
the mouse (xdotool), its form read by the form reader."""

import os
import subprocess
import time

from basics import HERE, TRAY_DRIVER, Failure, check, run, wait_for
from form_reader import FormReader
from screen import find_window, geometry_of


TITLE = r"^Mobrik\?$"

DEFAULTS = {"minutes": "5", "server": "pop.example.com", "user": "959728"}
# The form's text fields in the order Tab visits them.
FIELDS = ("minutes", "server", "user", "password")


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

    def start(self, *options, window=True, output=None):
        """Starts the program; with window, waits for its window and activates it.
        output: a file that gets what the program writes (stdout and stderr)."""
        command = [self.args.program, *options]
        if self.args.build == "wine":
            command = ["wine", *command]
        self.started = time.monotonic()
        written = open(output, "ab") if output else subprocess.DEVNULL
        try:
            self.process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL,
                                            stdout=written, stderr=written)
        finally:
            if output:
                written.close()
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
