"""locked-keyring: the account saved; the keyring locked; the next start shows the
window and the tray icon without waiting on the keyring; Hide and Check brings the
desktop's unlock prompt; cancelled, Exit keeps the stored password; the start
after that, the prompt answered, checks with the stored password."""

import os
import subprocess
import time

from harness import (USER, check, check_saved, connections, deliver, exit_from_tray, find_window,
                     first_start_and_typing, log, read_store, run, scenario, wait_for,
                     watch_check)

SECRETS = "--dest=org.freedesktop.secrets"
LOGIN = "/org/freedesktop/secrets/collection/login"
PROMPT_TITLE = "^Unlock .*Keyring$"


def lock_keyring(env):
    run("dbus-send", "--session", "--print-reply", SECRETS, "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service.Lock", f"array:objpath:{LOGIN}", env=env)


def keyring_locked(env):
    out = run("dbus-send", "--session", "--print-reply", SECRETS, LOGIN,
              "org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.Secret.Collection",
              "string:Locked", env=env)
    return "boolean true" in out


def start_prompter(env):
    """The desktop's prompter (gcr), which the keyring asks to show its unlock
    prompt; it ends by itself when idle, so it is started just before it is needed."""
    return subprocess.Popen(["/usr/libexec/gcr-prompter"], env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def answer_prompt(prompt, password):
    """Types the keyring's password and Enter into the prompt, or with None
    cancels it with Escape."""
    run("xdotool", "windowfocus", prompt, check_status=False)
    if password is None:
        run("xdotool", "key", "Escape")
    else:
        run("xdotool", "type", "--delay", "40", password)
        run("xdotool", "key", "Return")
    wait_for("the unlock prompt to close", lambda: not find_window(PROMPT_TITLE), 15)


@scenario("locked-keyring")
def locked_keyring(ctx):
    args, env, program, tray = ctx.args, ctx.env, ctx.program, ctx.tray
    icon, _ = first_start_and_typing(ctx)
    exit_from_tray(ctx, icon)
    check_saved(args, env, "127.0.0.1", USER, 1, 1)
    stored = read_store(args, env)["Password"]
    lock_keyring(env)
    check(keyring_locked(env), "the keyring did not lock")
    log("the account is saved and the keyring locked")
    with open(os.path.join(os.environ["MOBRIK_KEYRING_ROOT"], "keyring.password")) as f:
        keyring_password = f.read()

    for answer in ("cancel", "unlock"):
        prompter = start_prompter(env)
        try:
            program.start()
            icon = tray.icon()
            check(tray.state(icon) == "idle", f"the tray icon is {tray.state(icon)}")
            check(not find_window(PROMPT_TITLE), "a prompt came up at the start")
            minutes = "1" if answer == "cancel" else "60"
            values = program.wait_fields({"minutes": minutes, "server": "127.0.0.1",
                                          "user": USER}, "the saved values")
            log(f"start with the keyring locked: window and tray icon shown "
                f"{program.shown_after:.1f} s after the start, no prompt; the form {values}")
            # No check may come due in the cancelled run; the other one checks soon.
            program.focus_on("minutes")
            program.replace("minutes", "60" if answer == "cancel" else "1")
            if answer == "unlock":
                deliver(1)
            before = connections()
            program.keys("Return")
            prompt = wait_for("the unlock prompt", lambda: find_window(PROMPT_TITLE), 20)
            check(program.visible() and tray.icons(),
                  "the window or the tray icon went while the prompt is open")
            log("  Hide and Check brought the unlock prompt; window and tray icon still shown")
            answer_prompt(prompt, None if answer == "cancel" else keyring_password)
            answered = time.monotonic()
            wait_for("the window to hide", lambda: not program.visible(), 10)
        finally:
            prompter.kill()
            prompter.wait()
        if answer == "cancel":
            check(keyring_locked(env), "the keyring unlocked although the prompt was cancelled")
            log("  the prompt cancelled: the window hid, the keyring is still locked")
            exit_from_tray(ctx, icon)
            check(read_store(args, env).get("Password") == stored,
                  "Exit replaced the stored password")
            log("  Exit left the stored password as it was")
        else:
            check(not keyring_locked(env), "the keyring is still locked")
            watch_check(ctx, icon, answered, "the unlock", "new mail",
                        "the check with the stored password", before=before)
            exit_from_tray(ctx, icon)
            check_saved(args, env, "127.0.0.1", USER, 1, 1)
            log("  the prompt answered: the stored password logged in, and Exit saved it")
