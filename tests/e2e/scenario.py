#!/usr/bin/env python3
"""The applet end to end, as a user works it (harness.py has what it is made of):

    scenario.py --build linux|wine --program PATH [--form-reader PATH] --minute-ms N
                --scenario NAME [--out FOLDER]

Each scenario is a file of tests/e2e/scenarios/, which says what it does. Prints
the timings it saw. Exits non-zero on the first thing that is not as a user
would expect, with a picture of the screen.
"""

import argparse
import importlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

import harness
from harness import Context, Failure, Program, Recorder, Screen, Tray, check, clear_store, log


def load_scenarios():
    folder = os.path.join(harness.HERE, "scenarios")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".py") and not name.startswith("_"):
            importlib.import_module(f"scenarios.{name[:-3]}")
    return harness.SCENARIOS


def main():
    scenarios = load_scenarios()
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", choices=["linux", "wine"], required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--form-reader", help="wine: mobrik-form-reader.exe")
    parser.add_argument("--minute-ms", type=int, default=60000)
    parser.add_argument("--scenario", choices=sorted(scenarios), required=True)
    parser.add_argument("--out", help="screenshots: the folder for the pictures")
    parser.add_argument("--shell-restart", help="wine: mobrik-shell-restart.exe")
    parser.add_argument("--store-account", help="mobrik-demo-account, which stores an account")
    args = parser.parse_args()
    needed = ["DISPLAY", "MOBRIK_DOVECOT_MAILDIR", "MOBRIK_POP3_LOG"]
    if args.build == "linux":
        needed += ["DBUS_SESSION_BUS_ADDRESS", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"]
    for name in needed:
        check(os.environ.get(name), f"{name} is not set: run inside the fixtures")
    check(args.build != "wine" or args.form_reader, "--form-reader is needed under Wine")

    env = dict(os.environ)
    if args.build == "linux":
        env["QT_QPA_PLATFORM"] = "xcb"
    directory = tempfile.mkdtemp(prefix="e2e.")
    program = Program(args, env)
    recorder = Recorder(directory)
    started = time.monotonic()
    try:
        ctx = Context(args, env, program, Tray(Screen()), recorder)
        clear_store(args, env)
        recorder.start()
        scenarios[args.scenario](ctx)
    except Failure as failure:
        log(f"FAILED: {failure}")
        shot = os.path.join(tempfile.gettempdir(), f"mobrik-e2e-{args.build}-failure.png")
        subprocess.run(["import", "-window", "root", shot], capture_output=True)
        log(f"  the screen is in {shot}")
        return 1
    finally:
        program.close()
        if recorder.process and recorder.process.poll() is None:
            recorder.process.kill()
        shutil.rmtree(directory, ignore_errors=True)
    log(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
