#!/bin/sh
# check_exports.sh LIBRARY NAMES [SINCE]: lists every dynamic symbol that LIBRARY defines and
# fails when one does not belong to NAMES (an extended regular expression of class and
# function names): their members, virtual tables, type information and destructor thunks;
# and, given SINCE (mangled names, one a line, in C order), when one of those is missing, so
# that a binary built against an earlier release still finds every symbol it may use.
set -eu
names="($2)"
symbols=$(nm -D --defined-only -C "$1" | sed -E 's/^[0-9a-f]+ [A-Za-z] //')
[ -n "$symbols" ] || { echo "no symbols read from $1"; exit 1; }
stray=$(printf '%s\n' "$symbols" | grep -vE "^(${names}(::|\(|\[abi:|$)|(vtable|typeinfo|typeinfo name) for ${names}$|(non-)?virtual thunk to ${names}::)" || true)
if [ -n "$stray" ]; then
  echo "$1 exports beyond ${names}:"
  printf '%s\n' "$stray"
  exit 1
fi
if [ $# -ge 3 ]; then
  missing=$(nm -D --defined-only "$1" | sed -E 's/^[0-9a-f]+ [A-Za-z] //' | LC_ALL=C sort | LC_ALL=C comm -13 - "$3")
  if [ -n "$missing" ]; then
    echo "$1 no longer exports:"
    printf '%s\n' "$missing" | c++filt
    exit 1
  fi
fi
echo "$(printf '%s\n' "$symbols" | wc -l) symbols, all of ${names}"
