#!/bin/sh
# check_exports.sh LIBRARY NAMES: lists every dynamic symbol that LIBRARY defines and fails
# when one does not belong to NAMES (an extended regular expression of class and function
# names): their members, virtual tables, type information and destructor thunks.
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
echo "$(printf '%s\n' "$symbols" | wc -l) symbols, all of ${names}"
