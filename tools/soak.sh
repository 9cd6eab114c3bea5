#!/usr/bin/env bash
# soak.sh [CHECKS]: CHECKS (default 10,000) complete checks of the main window
# against a private Dovecot, in one process (tests/soak); prints resident memory,
# heap in use and open descriptors every tenth of the run, and fails when they grow.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset linux >/dev/null
cmake --build --preset linux --target soak_test
MOBRIK_SOAK_CHECKS=${1:-10000} tests/fixtures/with-dovecot.sh build/linux/tests/soak/soak_test
