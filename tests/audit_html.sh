#!/bin/sh
# audit_html.sh OVGC TREE: the audit's HTML page of TREE in headless Chromium: it loads with no
# error on the console, and each of its tables sorts both ways by every column (the page's
# own check, asked for by "#selftest"). A screenshot is left where OVGC_AUDIT_SCREENSHOT
# names, to be looked at. Exit status 77 (a skip) where Chromium is not installed.
set -eu
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "Chromium is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$2" "$work/tree"
(cd "$work" && "$1" audit --quiet tree --html report.html >/dev/null)
flags="--headless --no-sandbox --disable-gpu --no-first-run --user-data-dir=$work/profile"
# shellcheck disable=SC2086
"$browser" $flags --enable-logging=stderr --v=0 --virtual-time-budget=3000 --dump-dom \
  "file://$work/report.html#selftest" >"$work/dom.html" 2>"$work/console.txt" || true
if grep -E 'CONSOLE|Uncaught' "$work/console.txt"; then
  echo "the page wrote on the console"; exit 1
fi
grep -o 'data-selftest="[^"]*"' "$work/dom.html" || { echo "the page's check did not run"; exit 1; }
grep -q 'data-selftest="sorted [0-9]*"' "$work/dom.html" || exit 1
if [ -n "${OVGC_AUDIT_SCREENSHOT:-}" ]; then
  # shellcheck disable=SC2086
  "$browser" $flags --window-size=1200,1400 --screenshot="$OVGC_AUDIT_SCREENSHOT" \
    "file://$work/report.html" >/dev/null 2>&1 || true
fi
