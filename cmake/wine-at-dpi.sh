#!/bin/sh
# Runs a Windows test program under wine64 on a screen of DPI dots per inch,
# in the DPI prefix (a copy of the tests' prefix, made by the wine_prefix_dpi
# fixture), whose server is started afresh so that the setting applies:
#   wine-at-dpi.sh DPI PREFIX PROGRAM [ARGS...]
dpi=$1 prefix=$2
shift 2
here=$(dirname "$0")
server=/usr/lib/wine/wineserver
[ -x "$server" ] || server=$(command -v wineserver)
"$here/wine-run.sh" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >/dev/null 2>&1
# Its desktop as large as this X screen (with-xvfb.sh makes one in proportion
# to the DPI): a window larger than the desktop would be cut to it.
size=$(xwininfo -root 2>/dev/null | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
"$here/wine-run.sh" "$prefix" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${size:-1024x768}" /f \
  </dev/null >/dev/null 2>&1
WINEPREFIX=$prefix "$server" -k </dev/null >/dev/null 2>&1
WINEPREFIX=$prefix "$server" -w </dev/null >/dev/null 2>&1
exec "$here/wine-run.sh" "$prefix" "$@"
