#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over the program's modules (their sources and
# their own headers, not the code moc writes), from the compile commands of a build folder; any
# finding is an error. clang-tidy 19, the same on Debian 12 and 13.
#
#   bash scripts/tidy.sh [BUILD-FOLDER]   (build-test by default; configure it first)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build-test}")
modules='platform|cli|main|excuse|help|note|windows|app'
# A module's headers are reached through its link in the build folder's include/ as well
# (include/main/main/main.h, include/platform-print/platform/print/printing.h); platform's lie one
# folder deeper, in its parts.
filter="^($root|$build/include/[a-z-]+)/($modules)(/[a-z]+)?/[^/]+\.h\$"
mapfile -t files < <(find platform cli main excuse help note app -name '*.cpp' | sort)
log=$build/tidy.log
printf '%s\n' "${files[@]}" |
  xargs -P "${FIB_TIDY_JOBS:-6}" -n 1 clang-tidy-19 -p "$build" --quiet --header-filter="$filter" >"$log" 2>&1 || {
  grep -E 'warning:|error:' "$log" | sort -u
  echo "clang-tidy: findings above (full output in $log)"
  exit 1
}
echo "clang-tidy: ${#files[@]} files clean"
