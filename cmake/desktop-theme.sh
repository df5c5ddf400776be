#!/bin/sh
# Makes the desktop that test-desktop.sh runs state the theme NAME in
# XSETTINGS' Net/ThemeName, the way that desktop's own settings change it,
# and returns once its settings daemon states it, read back from the server:
#   desktop-theme.sh [--no-wait | --wait-only] NAME
# GNOME states "HighContrast" for its accessibility switch (org.gnome.desktop.
# a11y.interface high-contrast), any other name from its gtk-theme key with the
# switch off; xsettingsd states any name from its configuration. --no-wait
# and --wait-only as in desktop-dpi.sh; it fails with a message when the
# desktop states no theme, or has not stated NAME within
# QUIRANDEL_DESKTOP_PATIENCE seconds (30).
me=desktop-theme.sh
here=$(dirname "$0")
. "$here/desktop-setter.sh"
theme=$1
case $theme in
  '' | *[!A-Za-z0-9_-]*) echo "usage: $me [--no-wait | --wait-only] NAME (letters, digits, - and _)" >&2; exit 2 ;;
esac

if [ -n "$hand" ]; then
  case $source in
    xsettingsd)
      xsettingsd_set Net/ThemeName "\"$theme\"" || exit 1 ;;
    gnome)
      if [ "$theme" = HighContrast ]; then
        run gsettings set org.gnome.desktop.a11y.interface high-contrast true || exit 1
      else
        run gsettings set org.gnome.desktop.interface gtk-theme "$theme" &&
          run gsettings set org.gnome.desktop.a11y.interface high-contrast false || exit 1
      fi ;;
    *)
      echo "$me: this desktop ($source) states no theme" >&2
      exit 1 ;;
  esac
fi
[ -n "$wait" ] || exit 0

states() { run dump_xsettings 2>/dev/null | grep -qxF "Net/ThemeName \"$theme\""; }
poll states || {
  echo "$me: $source did not state the theme $theme within $patience s; the server holds:" >&2
  run dump_xsettings 2>/dev/null | grep '^Net/ThemeName' >&2
  exit 1
}
