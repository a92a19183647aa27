#!/usr/bin/env bash
# Installs what is missing, builds the program and its benchmarks into build-bench/ and runs
# them (bench/run.py): start-up against a plain Qt window and xcowsay, Make Excuses ten thousand
# times, and printing through a private CUPS daemon, all on a private Xvfb with openbox. Prints
# one table of figures; whatever the run starts is stopped when it ends, fails or is interrupted.
# Arguments go to bench/run.py (--startups N, --requests N, --repaints N, --prints N,
# --no-callgrind, --start-up-only, --command-line-only, --variant NAME=PROGRAM).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
# xcowsay (Debian's GTK desktop toy with a speech balloon) is the other start-up yardstick; the
# table leaves its column empty when it cannot be installed.
if [ ! -x /usr/games/xcowsay ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends xcowsay >/dev/null ||
    echo "bench.sh: xcowsay could not be installed; measuring without it" >&2
fi
# RelWithDebInfo: optimised as scripts/run.sh builds the program, with the symbols that
# perf, callgrind and heaptrack need to say where the time and memory go.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench --target bench
exec /usr/bin/python3 bench/run.py build-bench "$@"
