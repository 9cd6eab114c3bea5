#!/usr/bin/env bash
# Takes the pictures in docs/screenshots/: the settings form (in English, and in
# German as a German session starts it: *-form-de.png) and the tray icon's states
# (idle, checking, new mail, no new mail) of the Linux build and of the Windows
# build under Wine, and the Linux build's new-mail notification (dunst drawing it; in
# German too), each on a private X server with a tray host and a
# local test mailbox (the end-to-end tests' set-up, tests/e2e). Needs root for the
# private network in which the mailbox takes port 110.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/install-deps.sh
out=$root/docs/screenshots
fixtures=tests/fixtures
e2e=tests/e2e
common=("$fixtures/with-xvfb.sh" "$fixtures/with-trayer.sh")
mailbox=("$fixtures/with-dovecot.sh" "$e2e/with-pop3-on-110.sh")
# The test copy of the program with a short minute, so that the states come quickly.
cmake --preset linux >/dev/null
cmake --build --preset linux --target mobrik_test_minute
cmake --preset windows >/dev/null
cmake --build --preset windows --target mobrik_test_minute mobrik_form_reader
minute_ms=$(sed -n 's/^MOBRIK_TEST_MINUTE_MS:STRING=//p' build/linux/CMakeCache.txt)

"$e2e/in-private-net.sh" "${common[@]}" "$fixtures/with-keyring.sh" "$fixtures/with-atspi.sh" \
    "${mailbox[@]}" \
    python3 "$e2e/scenario.py" --build linux --program build/linux/test-minute/mobrik \
    --minute-ms "$minute_ms" --scenario screenshots --out "$out"
# The new-mail notification, as a notification service (dunst) draws it.
"$e2e/in-private-net.sh" "${common[@]}" "$fixtures/with-keyring.sh" "$fixtures/with-atspi.sh" \
    "${mailbox[@]}" "$fixtures/with-dunst.sh" \
    python3 "$e2e/scenario.py" --build linux --program build/linux/test-minute/mobrik \
    --minute-ms "$minute_ms" --scenario notification-screenshot --out "$out"
"$e2e/in-private-net.sh" "${common[@]}" "${mailbox[@]}" \
    "$e2e/with-wine.sh" "$root/build/wine-screenshots" \
    python3 "$e2e/scenario.py" --build wine --program build/windows/test-minute/mobrik.exe \
    --form-reader build/windows/tests/e2e/mobrik-form-reader.exe --minute-ms "$minute_ms" --scenario screenshots --out "$out"
# The form in German: the program started in a German session.
"$e2e/in-private-net.sh" "${common[@]}" "$fixtures/with-keyring.sh" "$fixtures/with-atspi.sh" \
    "${mailbox[@]}" "$fixtures/with-german-locale.sh" \
    python3 "$e2e/scenario.py" --build linux --program build/linux/test-minute/mobrik \
    --minute-ms "$minute_ms" --scenario german-form-screenshot --out "$out"
"$e2e/in-private-net.sh" "${common[@]}" "$fixtures/with-keyring.sh" "$fixtures/with-atspi.sh" \
    "${mailbox[@]}" "$fixtures/with-dunst.sh" "$fixtures/with-german-locale.sh" \
    python3 "$e2e/scenario.py" --build linux --program build/linux/test-minute/mobrik \
    --minute-ms "$minute_ms" --scenario notification-screenshot --out "$out"
"$e2e/in-private-net.sh" "${common[@]}" "${mailbox[@]}" "$fixtures/with-german-locale.sh" \
    "$e2e/with-wine.sh" "$root/build/wine-screenshots" \
    python3 "$e2e/scenario.py" --build wine --program build/windows/test-minute/mobrik.exe \
    --form-reader build/windows/tests/e2e/mobrik-form-reader.exe --minute-ms "$minute_ms" \
    --scenario german-form-screenshot --out "$out"
ls -l "$out"
