#!/bin/sh
# Fails when a C++ source differs from the house style in .clang-format;
# with --fix, rewrites them instead.
set -e
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "$1" = "--fix" ]; then
  clang-format -i $files
else
  clang-format --dry-run --Werror $files
fi
