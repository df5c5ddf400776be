#!/bin/sh
# Runs a command against a private Xvfb display of the given DPI:
#   with-xvfb.sh DPI COMMAND [ARGS...]
dpi=$1; shift
number=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -dpi "$dpi" -noreset -nolisten tcp >"$number" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
[ -s "$number" ] || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n1 "$number")" "$@"
