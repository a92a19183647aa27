#!/usr/bin/env bash
# Installs what is missing, builds the program and its benchmarks into build-bench/ and runs
# them (bench/run.py): start-up against a plain Qt window, Make Excuses a thousand times, and
# printing through a private CUPS daemon, all on a private Xvfb with openbox. Prints one table
# of figures; whatever the run starts is stopped when it ends, fails or is interrupted.
# Arguments go to bench/run.py (--startups N, --requests N, --repaints N, --prints N).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# RelWithDebInfo: optimised as scripts/run.sh builds the program, with the symbols that
# perf, callgrind and heaptrack need to say where the time and memory go.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target bench
exec /usr/bin/python3 bench/run.py build-bench "$@"
