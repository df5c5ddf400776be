#!/bin/sh
# Runs a command against a private Xvfb display of the given DPI, bare or
# under a window manager that it starts and stops:
#   with-xvfb.sh [--wm openbox|xfwm4|mutter] DPI COMMAND [ARGS...]
wm=
if [ "$1" = --wm ]; then wm=$2; shift 2; fi
# The screen is QUIRANDEL_SCREEN (WIDTHxHEIGHT, 1280x1024 unless told) at
# 96 DPI, and as many more pixels as the DPI asks: the same screen at 150 or
# 200 %. Its stated millimetres, whole numbers, then give the DPI asked for;
# 768 pixels at 192 DPI would state 191.
dpi=$1; shift
size=${QUIRANDEL_SCREEN:-1280x1024}
width=$((${size%x*} * dpi / 96)) height=$((${size#*x} * dpi / 96))
number=$(mktemp)
Xvfb -displayfd 1 -screen 0 "${width}x${height}x24" -dpi "$dpi" -noreset -nolisten tcp >"$number" 2>/dev/null &
xvfb=$!
manager=
trap 'kill $manager $xvfb 2>/dev/null; rm -f "$number"' EXIT
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
[ -s "$number" ] || { echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$number")"

if [ -n "$wm" ]; then
  case $wm in
    openbox) openbox --sm-disable >/dev/null 2>&1 & ;;
    # Both read their settings over a session bus of their own.
    xfwm4) dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 & ;;
    mutter) dbus-run-session -- mutter --x11 --replace --sm-disable >/dev/null 2>&1 & ;;
    *) echo "with-xvfb.sh: unknown window manager $wm" >&2; exit 2 ;;
  esac
  manager=$!
  # It runs once it has put its check window on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "with-xvfb.sh: $wm did not start" >&2; exit 1; }
fi
"$@"
