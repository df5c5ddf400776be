#!/bin/sh
# Runs a Windows test program under wine64 as a Windows test runs: on a
# private desktop of its own (test-desktop.sh) and in a private copy of the
# tests' prefix (TEMPLATE, made by wine-prefix.sh), with its own wineserver,
# so that any number of them run side by side:
#   wine-test.sh [--dpi DPI] [--colour NAME=R G B]... TEMPLATE PROGRAM [ARGS...]
# DPI (96 unless told) is the prefix's screen DPI (LogPixels) and the X
# screen's, which is as large as that DPI needs. Each --colour is one of the
# user's colours in the prefix (HKCU\Control Panel\Colors, by the names
# Windows gives them there: ButtonFace, ButtonText, WindowText...), stated
# before the session starts. Inside a desktop already (QUIRANDEL_DESKTOP_DIR
# set), it takes that one. The exit status is
# PROGRAM's; the copy goes with the desktop.
me=wine-test.sh
here=$(cd "$(dirname "$0")" && pwd)
dpi=96
if [ "$1" = --dpi ]; then dpi=$2; fi
if [ -z "${QUIRANDEL_DESKTOP_DIR:-}" ]; then
  exec "$here/test-desktop.sh" none "$dpi" "$here/$me" "$@"
fi
if [ "$1" = --dpi ]; then shift 2; fi
# The colours, one NAME=R G B a line.
colours=
while [ "$1" = --colour ]; do
  case $2 in
    *=*) colours="$colours$2
" ;;
    *) echo "$me: --colour takes NAME=R G B, not '$2'" >&2; exit 2 ;;
  esac
  shift 2
done
[ $# -ge 2 ] || { echo "usage: $me [--dpi DPI] [--colour NAME=R G B]... TEMPLATE PROGRAM [ARGS...]" >&2; exit 2; }
template=$1; shift
[ -f "$template/system.reg" ] || { echo "$me: no Wine prefix in $template (the wine_prefix test makes it)" >&2; exit 1; }
prefix=$QUIRANDEL_DESKTOP_DIR/wineprefix
cp -a "$template" "$prefix" || exit 1

server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
wine() { "$here/wine-run.sh" "$prefix" "$@" </dev/null; }
# The desktop as large as this X screen: a window larger than the desktop
# would be cut to it.
size=$(xwininfo -root 2>/dev/null | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
{
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${size:-1024x768}" /f &&
    printf '%s' "$colours" | while IFS= read -r colour; do
      wine reg add 'HKCU\Control Panel\Colors' /v "${colour%%=*}" /d "${colour#*=}" /f || exit 1
    done
} >"$prefix/setup.log" 2>&1 || { cat "$prefix/setup.log" >&2; exit 1; }
# A fresh server, so that the DPI applies; the first program after a start
# sets the session's colours up from the registry before they apply, so
# Wine's own start-up is that program, as in wine-prefix.sh.
WINEPREFIX=$prefix "$server" -k </dev/null >/dev/null 2>&1
WINEPREFIX=$prefix "$server" -w </dev/null >/dev/null 2>&1
wine wineboot >>"$prefix/setup.log" 2>&1

"$here/wine-run.sh" "$prefix" "$@"
status=$?
# Nothing of this prefix outlives the test: its server ends with it.
WINEPREFIX=$prefix "$server" -k </dev/null >/dev/null 2>&1
WINEPREFIX=$prefix "$server" -w </dev/null >/dev/null 2>&1
exit $status
