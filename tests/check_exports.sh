#!/bin/sh
# Lists every dynamic symbol that a library defines and fails when one does not belong to
# the six classes: their members and constants, virtual tables, type information and the
# thunks of their destructors.
set -eu
classes='OvGc(Color|HLSColor|RGBColor|RGBAColor|Material|RGBAMaterial)'
symbols=$(nm -D --defined-only -C "$1" | sed -E 's/^[0-9a-f]+ [A-Za-z] //')
[ -n "$symbols" ] || { echo "no symbols read from $1"; exit 1; }
stray=$(printf '%s\n' "$symbols" | grep -vE "^(${classes}::|(vtable|typeinfo|typeinfo name) for ${classes}$|(non-)?virtual thunk to ${classes}::)" || true)
if [ -n "$stray" ]; then
  echo "exported beyond the six classes:"
  printf '%s\n' "$stray"
  exit 1
fi
echo "$(printf '%s\n' "$symbols" | wc -l) symbols, all members of the six classes"
