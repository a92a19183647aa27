#!/usr/bin/env bash
# Checks that the tree's C++ (the program's modules, its tests, benchmarks and picture tools)
# follows .clang-format: clang-format's dry run, where any line it would change is an error. With
# --fix, formats it. clang-format 19, the same on Debian 12 and 13: other versions lay out a few
# constructs differently (a lambda between arguments, say), so the check names its version. The
# pixel maps of the picture tools stand between clang-format off and on: one row of pixels a line.
#
#   bash scripts/format.sh         check
#   bash scripts/format.sh --fix   format in place
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-19
mapfile -t files < <(find platform cli main excuse help note windows app tests bench tools -name '*.cpp' -o -name '*.h' | sort)
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
else
  "$format" --dry-run --Werror "${files[@]}"
  echo "Format: ${#files[@]} files follow .clang-format"
fi
