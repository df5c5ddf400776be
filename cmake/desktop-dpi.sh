#!/bin/sh
# Makes the desktop that test-desktop.sh runs state DPI dots per inch,
# the way that desktop's own settings tools change it, and returns once its
# settings daemon has written DPI to the X server, read back from there:
#   desktop-dpi.sh [--no-wait | --wait-only] DPI
# --no-wait only hands DPI to the daemon (test-desktop.sh, before the
# daemon starts); --wait-only only waits until DPI is stated.
# It fails with a message when the desktop cannot state DPI, or when its
# daemon has not written it within QUIRANDEL_DESKTOP_PATIENCE seconds (30).
# Everything else it needs comes from test-desktop.sh's exports, so any
# process of the command that the harness runs may call it, whatever DISPLAY,
# HOME or session bus that process has set for itself.
me=desktop-dpi.sh
here=$(dirname "$0")
. "$here/desktop-setter.sh"
dpi=$1
case $dpi in
  '' | *[!0-9]* | 0*) echo "usage: $me [--no-wait | --wait-only] DPI" >&2; exit 2 ;;
esac
tab=$(printf '\t')

# What the desktop states now, as a program reads it: Xft.dpi in the root
# window's RESOURCE_MANAGER, and Xft/DPI (in 1024ths) in XSETTINGS.
resources_state() { run xrdb -query 2>/dev/null | grep -qx "Xft\\.dpi:$tab$1"; }
xsettings_state() { run dump_xsettings 2>/dev/null | grep -qx "Xft/DPI $(($1 * 1024))"; }
states() {
  case $source in
    xrdb) resources_state "$1" ;;
    xsettingsd) xsettings_state "$1" ;;
    gnome) resources_state "$1" && xsettings_state "$1" ;;
  esac
}

if [ -n "$hand" ]; then
  case $source in
    xrdb)
      # As KDE and Xfce write it (KDE with -nocpp too: no preprocessor needed).
      echo "Xft.dpi: $dpi" | run xrdb -nocpp -merge || exit 1 ;;
    xsettingsd)
      xsettingsd_set Xft/DPI $((dpi * 1024)) || exit 1 ;;
    gnome)
      # GNOME states 96 x window scale x text-scaling-factor. The window scale
      # is mutter's, read once when it starts, so a change moves the text
      # factor alone, within what GNOME's settings offer (1 to 3).
      scale=${QUIRANDEL_GNOME_WINDOW_SCALE:?}
      if [ "$dpi" -lt $((96 * scale)) ] || [ "$dpi" -gt $((288 * scale)) ]; then
        echo "$me: GNOME at window scale $scale states $((96 * scale)) to $((288 * scale)) DPI, not $dpi" >&2
        exit 1
      fi
      factor=$(awk -v dpi="$dpi" -v scale="$scale" 'BEGIN { printf "%.17g", dpi / (96 * scale) }')
      run gsettings set org.gnome.desktop.interface text-scaling-factor "$factor" || exit 1 ;;
    none)
      echo "$me: this desktop states no scale" >&2
      exit 1 ;;
  esac
fi
[ -n "$wait" ] || exit 0

poll states "$dpi" || {
  echo "$me: $source did not state $dpi DPI within $patience s; the server holds:" >&2
  run xrdb -query 2>/dev/null | grep '^Xft\.dpi:' >&2
  run dump_xsettings 2>/dev/null | grep '^Xft/DPI' >&2
  exit 1
}
