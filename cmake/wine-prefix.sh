#!/bin/sh
# Prepares the Wine prefix that the Windows tests' own prefixes are copied
# from (wine-test.sh), and ends its server, so that the copies are taken from
# a prefix at rest:
#   wine-prefix.sh PREFIX
# Needs DISPLAY: Wine's first start in a prefix opens windows.
set -e
prefix=$1
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
bin=/usr/lib/wine
wine=$bin/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
server=$bin/wineserver
[ -x "$server" ] || server=$(command -v wineserver)

[ -n "$DISPLAY" ] || { echo "wine-prefix.sh: DISPLAY is not set (start Xvfb first)" >&2; exit 1; }
mkdir -p "$prefix"
# Wine's servers outlive this script: they must not hold its output open, or
# whoever waits for that output (ctest) waits for ever.
log=$prefix/setup.log
"$server" -p </dev/null >>"$log" 2>&1 || true  # already running: fine
"$wine" wineboot -i </dev/null >>"$log" 2>&1

# Debian's fonts-wine: "MS Sans Serif" is its bitmap font, as on Windows, not
# a substitute that a fresh prefix picks silently.
fonts=$prefix/drive_c/windows/Fonts
mkdir -p "$fonts"
cp -u /usr/share/wine/fonts/* "$fonts/"

# One virtual desktop as large as the X screen: Wine draws the windows' frames
# itself and handles activation without a window manager, as Windows would.
size=$(xwininfo -root 2>/dev/null | sed -n 's/^ *-geometry \([0-9]*x[0-9]*\).*/\1/p')
"$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >>"$log" 2>&1
"$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${size:-1024x768}" /f </dev/null >>"$log" 2>&1

# The classic Windows colours for the 3D elements (Wine's own scheme is paler):
# the button face silver that the glyphs and the Linux build are drawn for.
for colour in ButtonFace:192 ButtonLight:192 ButtonShadow:128 ButtonHilight:255 \
              ButtonDkShadow:0 ActiveBorder:192 InactiveBorder:192 Menu:192 Scrollbar:192; do
  name=${colour%%:*} v=${colour#*:}
  "$wine" reg add 'HKCU\Control Panel\Colors' /v "$name" /d "$v $v $v" /f </dev/null >>"$log" 2>&1
done

# At rest: the registry saved, nothing running (each copy starts its own).
"$server" -k </dev/null >>"$log" 2>&1 || true
"$server" -w </dev/null >>"$log" 2>&1 || true
