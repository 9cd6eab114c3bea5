"""What every part of the end-to-end harness stands on: where things are, a
failure that names what was expected, commands, and waiting with a deadline."""

import os
import subprocess
import time


HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
TRAY_DRIVER = os.path.join(SOURCE, "tests", "tray", "tray-driver.sh")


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
