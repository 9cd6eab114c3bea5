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

The parts, one module each, are gathered here, so that a scenario imports them
from one place:

    basics.py       paths, Failure and check, commands, wait_for
    screen.py       the X screen: pixels, windows, pictures
    tray_icon.py    the tray icon: found, its state read, clicked
    form_reader.py  the form read from outside
    program.py      the program: started, its form, the keyboard and the mouse
    store.py        the settings store and the cache, looked at directly
    mail_server.py  the test mailbox and a stalling server
    audio.py        the null sink's recording and its chimes
    steps.py        a run's Context, @scenario, the steps that scenarios share
"""

# The names scenarios import, from the module of each concern.
from audio import Recorder
from basics import HERE, SOURCE, TRAY_DRIVER, Failure, check, log, run, wait_for
from form_reader import FormReader
from mail_server import MAILDIR, PASSWORD, USER, StallingServer, connections, deliver
from program import DEFAULTS, FIELDS, TITLE, Program
from screen import XImage, Screen, find_window, geometry_of, grab, mapped_top_windows, new_popup
from steps import (ABOUT_TITLE, ANIMATION_S, REVERT_S, SCENARIOS, TEST_ACCOUNT, Context, describe,
                   exit_from_tray, first_start_and_typing, open_about, scenario, tray_menu,
                   watch_check)
from store import check_saved, clear_cache, clear_store, read_store, store_bytes
from tray_icon import Tray, classify

__all__ = [
    "ABOUT_TITLE", "ANIMATION_S", "DEFAULTS", "FIELDS", "HERE", "MAILDIR", "PASSWORD", "REVERT_S",
    "SCENARIOS", "SOURCE", "TEST_ACCOUNT", "TITLE", "TRAY_DRIVER", "USER", "Context", "Failure",
    "FormReader", "Program", "Recorder", "Screen", "StallingServer", "Tray", "XImage", "check",
    "check_saved", "classify", "clear_cache", "clear_store", "connections", "deliver", "describe",
    "exit_from_tray", "find_window", "first_start_and_typing", "geometry_of", "grab", "log",
    "mapped_top_windows", "new_popup", "open_about", "read_store", "run", "scenario",
    "store_bytes", "tray_menu", "wait_for", "watch_check",
]
