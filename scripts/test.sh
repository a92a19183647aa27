#!/usr/bin/env bash
# Installs what is missing, builds the program and every test, and runs them all with CTest:
# the offscreen suites, the end-to-end suite on a private X server with openbox, and the print
# suite against a private CUPS daemon (each suite starts and stops what it needs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build-test -j "$jobs"
cd build-test
ctest --output-on-failure -j "$jobs" --timeout 600
