#!/usr/bin/env bash
# Installs what is missing, builds the program and every test, and runs them all with CTest:
# the offscreen suites, the end-to-end suite on a private X server with openbox, and the print
# suite against a private CUPS daemon (each suite starts and stops what it needs).
# Then the same suites again, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak checking, plus the fuzz targets for a bounded time:
# FIB_FUZZ_SECONDS (60 by default) for the one that drives the note's widgets, half of it for the
# line breaker, a quarter each for the text boxes' limit and the note's composition (side by side,
# after the suites, so that part takes about FIB_FUZZ_SECONDS). A crash, a failed check or any sanitizer report
# fails the run.
#
# Every build treats compiler warnings as errors (FIB_WERROR); the tree's C++ must follow
# .clang-format (scripts/format.sh), and the program's code pass clang-tidy (scripts/tidy.sh, not
# in the quick run).
#
#   bash scripts/test.sh           everything, as CI runs it
#   bash scripts/test.sh --quick   the format check, the normal build and the fast offscreen suites (ctest -L unit)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
status=0

quick=0
[ "${1:-}" = "--quick" ] && quick=1
if [ $quick = 1 ]; then bash scripts/install-deps.sh --quick; else bash scripts/install-deps.sh --test; fi

echo "== Format"
bash scripts/format.sh || status=1

# For a normal user the print suites start their CUPS daemons through sudo (cups-pdf prints only
# under a scheduler running as root): the password is asked for once here and kept fresh.
if [ "$(id -u)" -ne 0 ] && [ $quick = 0 ]; then
  sudo -v
  (while sleep 120; do sudo -n -v 2>/dev/null || exit 0; done) &
  keepalive=$!
  trap 'kill $keepalive 2>/dev/null || true' EXIT
fi

echo "== Build and tests"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DFIB_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
if [ $quick = 1 ]; then
  (cd build-test && ctest --output-on-failure -j "$jobs" -L unit) || status=1
  exit $status
fi
echo "== clang-tidy"
FIB_TIDY_JOBS=$jobs bash scripts/tidy.sh build-test || status=1
(cd build-test && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1

echo "== Build and tests under AddressSanitizer + UndefinedBehaviorSanitizer, with the fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=ON -DFIB_WERROR=ON -DFIB_SANITIZE=ON -DFIB_FUZZ=ON -DFIB_FUZZ_SECONDS="${FIB_FUZZ_SECONDS:-60}" >/dev/null
cmake --build build-asan -j "$jobs"
reports=$root/build-asan/sanitizer-reports
rm -rf "$reports" && mkdir -p "$reports"
# Reports go to files as well as failing the process, so that one from a program the tests ended
# themselves, or from a child process, is not lost in a log.
# The symbolizer of the clang that built it: the leak suppressions name functions, which a report
# without one does not show.
symbolizer=$(clang -print-prog-name=llvm-symbolizer)
sym=""
[ -x "$symbolizer" ] && sym=":external_symbolizer_path=$symbolizer"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:log_path=$reports/asan$sym"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0$sym"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan$sym"
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 -LE fuzz) || status=1
# The fuzz targets side by side once the suites are done, so that the rates they print are their own.
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 -L fuzz) || status=1
echo "Fuzz runs:"
awk '/^[0-9]+\/[0-9]+ Testing: /{name=$3}
     /^stat::number_of_executed_units:/{runs[name]=$2} /^stat::average_exec_per_sec:/{rate[name]=$2}
     /^stat::new_units_added:/{added[name]=$2} /^stat::peak_rss_mb:/{rss[name]=$2}
     END{for (n in runs) printf "  %-15s %11d runs %8d exec/s %6d new inputs %6d MB peak RSS\n", n, runs[n], rate[n], added[n], rss[n]}' \
  build-asan/Testing/Temporary/LastTest.log | sort || true
if [ -n "$(ls -A "$reports")" ]; then
  echo "Sanitizer reports:"
  for f in "$reports"/*; do echo "--- $f"; cat "$f"; done
  status=1
else
  echo "No sanitizer reports."
fi
exit $status
