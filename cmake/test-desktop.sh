#!/bin/sh
# The one private desktop that every test, tool and bench runs on: an Xvfb
# display of its own, optionally a window manager set up as a test desktop
# runs one (test-wm.sh: animations off), and a settings daemon that states
# the desktop's scale, which the command may change while it runs:
#   test-desktop.sh [--wm openbox|xfwm4|mutter] [--window-scale N]
#                   [--theme NAME] [--portal] SOURCE DPI COMMAND [ARGS...]
# SOURCE is who states DPI:
#   none        nothing: the X server's own DPI, from its millimetres. The
#               screen is QUIRANDEL_SCREEN (WIDTHxHEIGHT, 1280x1024 unless
#               told) at 96 DPI, and as many more pixels as DPI asks: the
#               same screen at 150 or 200 %. Its stated millimetres, whole
#               numbers, then give the DPI asked for (768 pixels at 192 DPI
#               would state 191). With QUIRANDEL_DESKTOP_MAX_DPI set, the
#               screen is as large as that DPI asks instead (96: just
#               QUIRANDEL_SCREEN, a laptop's screen whatever the scale).
#   xrdb        `xrdb -merge` of Xft.dpi, as KDE and Xfce write it: the root
#               window's RESOURCE_MANAGER only.
#   xsettingsd  xsettingsd with Xft/DPI in a configuration of its own. It
#               writes XSETTINGS only (the _XSETTINGS_SETTINGS property of
#               the owner of _XSETTINGS_S0), no RESOURCE_MANAGER (1.0.2,
#               Debian 12's).
#   gnome       GNOME's gsd-xsettings under mutter (always the manager here),
#               driven through gsettings and dconf: writes both, 96 x window
#               scale x text-scaling-factor. The window scale is N, else the
#               whole part of DPI/96, as GNOME would offer 200 % and large
#               text for 240 DPI; mutter reads it only when it starts, so a
#               change later reaches 96 N to 288 N DPI, through the text factor.
# --theme NAME: the daemon (xsettingsd or gnome) states NAME in XSETTINGS'
# Net/ThemeName from the start, as at a login (desktop-theme.sh: GNOME's
# "HighContrast" through its accessibility switch).
# --portal: the desktop has a session bus on which the desktop portal starts
# when first called, as in a GNOME session (XDG_CURRENT_DESKTOP=GNOME): its
# appearance settings from GNOME's keys, which gsettings changes through
# dconf, but no gsd-xsettings, so that XSETTINGS states no theme. Where no
# portal is installed the bus has none.
# Where a daemon states DPI the X server states 96, as a real desktop's does.
# Before COMMAND runs, DPI is stated and read back from the server. COMMAND
# gets DISPLAY, QUIRANDEL_DESKTOP_DPI (DPI) and QUIRANDEL_SET_DESKTOP_DPI,
# the path of a command that makes the desktop state another DPI its own way
# and returns once it is stated (desktop-dpi.sh, which finds the desktop
# through the other QUIRANDEL_DESKTOP_*, QUIRANDEL_XSETTINGSD_* and
# QUIRANDEL_GNOME_WINDOW_SCALE, exported with them), and
# QUIRANDEL_SET_DESKTOP_THEME, the same for a theme (desktop-theme.sh). COMMAND runs as a
# program of that desktop (desktop-env.sh): its home and XDG folders are the
# desktop's, in a temporary folder (QUIRANDEL_DESKTOP_DIR), and its session
# bus is the desktop's (gnome, or xfwm4 or mutter as manager) or none; so
# whatever it sets, as what it reads, stays in the desktop and never reaches
# the machine user's, and two desktops never share anything.
# The exit status is COMMAND's. Everything started is stopped and the folder
# removed when COMMAND ends, however it ends.
# Where a daemon states DPI, the screen is QUIRANDEL_SCREEN with as many more
# pixels as QUIRANDEL_DESKTOP_MAX_DPI (240) asks, as a laptop at that scale
# has them: windows fit at any scale up to it.
me=test-desktop.sh
here=$(cd "$(dirname "$0")" && pwd)
usage() {
  echo "usage: $me [--wm openbox|xfwm4|mutter] [--window-scale N] [--theme NAME] [--portal] xrdb|xsettingsd|gnome|none DPI COMMAND [ARGS...]" >&2
  exit 2
}
wm='' scale='' theme='' portal=''
while [ $# -gt 0 ]; do
  case $1 in
    --wm) [ $# -ge 2 ] || usage; wm=$2; shift 2 ;;
    --window-scale) [ $# -ge 2 ] || usage; scale=$2; shift 2 ;;
    --theme) [ $# -ge 2 ] || usage; theme=$2; shift 2 ;;
    --portal) portal=yes; shift ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] || usage
source=$1 dpi=$2
shift 2
case $dpi in '' | *[!0-9]* | 0*) usage ;; esac
case $wm in '' | openbox | xfwm4 | mutter) ;; *) echo "$me: unknown window manager $wm" >&2; exit 2 ;; esac
case $source in
  xrdb | none) [ -z "$scale" ] && [ -z "$theme" ] || usage ;;
  xsettingsd) [ -z "$scale" ] || usage ;;
  gnome)
    # gsd-xsettings takes the window scale from mutter.
    [ -z "$wm" ] || [ "$wm" = mutter ] || { echo "$me: gnome runs under mutter, not $wm" >&2; exit 2; }
    wm=mutter
    [ -n "$scale" ] || scale=$((dpi / 96))
    case $scale in '' | *[!0-9]* | 0*) echo "$me: no whole window scale reaches $dpi DPI" >&2; exit 2 ;; esac ;;
  *) usage ;;
esac
patience=${QUIRANDEL_DESKTOP_PATIENCE:-30}
most=${QUIRANDEL_DESKTOP_MAX_DPI:-240}
size=${QUIRANDEL_SCREEN:-1280x1024}
case $size in
  [1-9]*x[1-9]*) ;;
  *) echo "$me: QUIRANDEL_SCREEN is WIDTHxHEIGHT, as 1024x768, not $size" >&2; exit 2 ;;
esac
server_dpi=96
if [ "$source" = none ]; then server_dpi=$dpi most=${QUIRANDEL_DESKTOP_MAX_DPI:-$dpi}; fi
width=$((${size%x*} * most / 96)) height=$((${size#*x} * most / 96))

dir=$(mktemp -d "${TMPDIR:-/tmp}/quirandel-desktop.XXXXXX") || exit 1
mkdir -m 700 "$dir/home" "$dir/config" "$dir/cache" "$dir/data" "$dir/state" "$dir/run"
export QUIRANDEL_DESKTOP_DIR="$dir" QUIRANDEL_DESKTOP_SOURCE="$source"
export QUIRANDEL_DESKTOP_PATIENCE="$patience"
env="$here/desktop-env.sh" setter="$here/desktop-dpi.sh" theme_setter="$here/desktop-theme.sh"

xvfb='' session='' daemons=''
stop() {
  # xfwm4's SIGTERM handler quits GLib's main loop from within the handler,
  # which hangs for ever if the signal comes while that loop holds its lock
  # (seen here as a desktop under xfwm4 ended, and found so with gdb): what
  # has not ended in a few seconds is killed.
  # shellcheck disable=SC2086
  if [ -n "$daemons" ]; then
    kill $daemons 2>/dev/null
    waited=$patience patience=5
    poll daemons_gone || kill -KILL $daemons 2>/dev/null
    patience=$waited
    wait $daemons 2>/dev/null
  fi
  exec 3>&-
  [ -z "$session" ] || wait "$session"
  [ -z "$xvfb" ] || { kill "$xvfb"; wait "$xvfb"; } 2>/dev/null
  # What the bus started for the desktop (dconf-service, xfconfd) ends by
  # itself once the bus is gone; nothing of the desktop outlives this script.
  poll desktop_gone || echo "$me: still running with the desktop's home: $(desktop_left)" >&2
  # A daemon that lost the bus may still be writing its settings out as it
  # ends (seen once under xfwm4, with many desktops beside it): whatever it
  # wrote is removed as well, and named.
  rm -rf "$dir" 2>/dev/null || poll removed ||
    echo "$me: cannot remove $dir: $(find "$dir" 2>/dev/null | head -n 5)" >&2
}
removed() {
  find "$dir" -mindepth 1 2>/dev/null | sed "s|^|$me: written as the desktop ended: |" >&2
  rm -rf "$dir" 2>/dev/null
  [ ! -e "$dir" ]
}
# Each daemon ended: gone, or a zombie that `wait` collects.
daemons_gone() {
  for pid in $daemons; do
    state=$(sed -n 's/^[0-9]* (.*) \(.\).*/\1/p' "/proc/$pid/stat" 2>/dev/null)
    [ -z "$state" ] || [ "$state" = Z ] || return 1
  done
}
desktop_left() { grep -lsxzF "HOME=$dir/home" /proc/[0-9]*/environ; }
desktop_gone() { ! desktop_left >/dev/null; }
trap stop EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
fail() {
  echo "$me: $1" >&2
  [ -z "${2:-}" ] || tail -n 20 "$dir/$2" >&2
  exit 1
}
# Polls until the command succeeds, for at most $patience seconds.
. "$here/poll.sh"

"$env" Xvfb -displayfd 1 -screen 0 "${width}x${height}x24" -dpi "$server_dpi" -noreset -nolisten tcp \
  >"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
poll test -s "$dir/display" || fail "Xvfb did not start" xvfb.log
DISPLAY=":$(head -n1 "$dir/display")"
export DISPLAY
export QUIRANDEL_DESKTOP_DISPLAY="$DISPLAY"

if [ -n "$portal" ]; then
  # The bus hands it to what it starts, the portal among them.
  export QUIRANDEL_DESKTOP_NAME=GNOME
fi
if [ "$source" = gnome ] || [ "$wm" = xfwm4 ] || [ "$wm" = mutter ] || [ -n "$portal" ]; then
  # The session bus lives as long as this script holds its pipe open (fd 3,
  # which no other process is given), even if this script is killed outright:
  # dbus-run-session ends its bus once its command, reading the pipe, ends.
  mkfifo "$dir/hold"
  # shellcheck disable=SC2016 # expanded by the session's own shell
  "$env" dbus-run-session -- sh -c 'echo "$DBUS_SESSION_BUS_ADDRESS" >"$1.new" && mv "$1.new" "$1" && exec cat' \
    - "$dir/bus" <"$dir/hold" >/dev/null 2>"$dir/session.log" &
  session=$!
  exec 3>"$dir/hold"
  poll test -s "$dir/bus" || fail "the session bus did not start" session.log
  QUIRANDEL_DESKTOP_BUS=$(cat "$dir/bus")
  export QUIRANDEL_DESKTOP_BUS
fi

# GNOME's keys are set before mutter and the daemon start, as at a login.
case $source in
  gnome)
    export QUIRANDEL_GNOME_WINDOW_SCALE="$scale"
    "$env" gsettings set org.gnome.desktop.interface scaling-factor "$scale" 3>&- || fail "gsettings failed"
    "$setter" --no-wait "$dpi" 3>&- || exit 1 ;;
  xsettingsd)
    export QUIRANDEL_XSETTINGSD_CONFIG="$dir/xsettingsd.conf"
    "$setter" --no-wait "$dpi" 3>&- || exit 1 ;;
esac
[ -z "$theme" ] || "$theme_setter" --no-wait "$theme" 3>&- || exit 1

manager_runs() { "$env" "$here/test-wm.sh" --ready "$wm"; }
if [ -n "$wm" ]; then
  "$env" "$here/test-wm.sh" "$wm" >"$dir/wm.log" 2>&1 3>&- &
  daemons=$!
  # Once it manages windows (test-wm.sh knows how each one tells).
  poll manager_runs || fail "$wm did not start" wm.log
fi

case $source in
  xrdb) "$setter" "$dpi" 3>&- || exit 1 ;;
  xsettingsd)
    "$env" xsettingsd -c "$QUIRANDEL_XSETTINGSD_CONFIG" >"$dir/xsettingsd.log" 2>&1 3>&- &
    export QUIRANDEL_XSETTINGSD_PID=$!
    daemons="$daemons $!"
    "$setter" --wait-only "$dpi" 3>&- || fail "xsettingsd did not state $dpi DPI" xsettingsd.log ;;
  gnome)
    # The daemon asks mutter for the window scale once, when it starts.
    "$env" gdbus wait --session --timeout "$patience" org.gnome.Mutter.DisplayConfig 3>&- ||
      fail "mutter did not offer its display configuration" wm.log
    "$env" /usr/libexec/gsd-xsettings >"$dir/gsd-xsettings.log" 2>&1 3>&- &
    daemons="$daemons $!"
    "$setter" --wait-only "$dpi" 3>&- || fail "gsd-xsettings did not state $dpi DPI" gsd-xsettings.log ;;
esac

[ -z "$theme" ] || "$theme_setter" --wait-only "$theme" 3>&- || fail "the desktop did not state the theme $theme"
export QUIRANDEL_DESKTOP_DPI="$dpi" QUIRANDEL_SET_DESKTOP_DPI="$setter" QUIRANDEL_SET_DESKTOP_THEME="$theme_setter"
"$env" "$@" 3>&-
