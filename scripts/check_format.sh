#!/usr/bin/env bash
# Fails when a C++ file that git tracks differs from what clang-format makes
# of it (the repository's .clang-format). Lists the files to reformat.
set -u
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format not installed"; exit 1; }
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null)
[ -n "$files" ] || files=$(find src apps tests bench tools -name '*.cpp' -o -name '*.h' 2>/dev/null)
bad=$(printf '%s\n' $files | xargs clang-format --dry-run 2>&1 | grep -oE '^[^:]+\.(cpp|h):' | sort -u | tr -d ':')
if [ -n "$bad" ]; then
  echo "check_format: run clang-format -i on:"
  printf '  %s\n' $bad
  exit 1
fi
echo "check_format: every C++ file is formatted"
