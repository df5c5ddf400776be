#!/bin/sh
# Runs a window manager as a test desktop runs it, on DISPLAY, until it is
# killed; or says whether the one started so is ready to manage a window:
#   test-wm.sh openbox|xfwm4|mutter
#   test-wm.sh --ready openbox|xfwm4|mutter
# Set up before it starts, as toolkits' GUI test suites start theirs: no
# session manager and no animations. An animation plays while the window is
# already viewable, and a click sent during it is lost for a person as for a
# test (openbox's iconify and restore swallow a click for ~0.2 s); a test
# desktop shows each window at once, in its final place.
# Its settings go where the caller's XDG_CONFIG_HOME (and session bus) say:
# a private desktop's own (test-desktop.sh, tests/accessibility), never the
# machine user's; so XDG_CONFIG_HOME must be set.
me=test-wm.sh
# openbox puts its check window on the root window (_NET_SUPPORTING_WM_CHECK)
# as it takes the screen, long before it listens for windows: a window mapped
# in between is never managed, and never shown (7 windows in 80 on a busy
# machine). It runs its --startup command once it manages, and that command
# marks the root window.
ready=_QUIRANDEL_WM_READY
if [ "$1" = --ready ]; then
  case $2 in
    openbox) xprop -root "$ready" 2>/dev/null | grep -q ' = 1$' ;;
    xfwm4 | mutter) xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ;;
    *) echo "usage: $me --ready openbox|xfwm4|mutter" >&2; exit 2 ;;
  esac
  exit
fi
config=${XDG_CONFIG_HOME:?$me writes the settings of the manager to a private XDG_CONFIG_HOME}
case $1 in
  openbox)
    # Debian's own settings, with the iconify animation off (the one
    # animation openbox has).
    system=/etc/xdg/openbox/rc.xml
    grep -q '<animateIconify>yes</animateIconify>' "$system" ||
      { echo "$me: $system does not say <animateIconify>yes</animateIconify>" >&2; exit 1; }
    mkdir -p "$config/openbox" &&
      sed 's|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|' "$system" \
        >"$config/openbox/rc.xml" || exit 1
    exec openbox --config-file "$config/openbox/rc.xml" --sm-disable \
      --startup "xprop -root -f $ready 32c -set $ready 1" ;;
  xfwm4)
    # Without its compositor xfwm4 has no animation: it maps, minimises and
    # restores at once. It reads its settings over a session bus (xfconfd).
    exec xfwm4 --compositor=off --sm-client-disable ;;
  mutter)
    # Its default plugin animates maps, minimising and closing unless GNOME's
    # key says no; read over the session bus (dconf) as mutter starts.
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "$me: mutter needs a session bus" >&2; exit 1; }
    GSETTINGS_BACKEND=dconf gsettings set org.gnome.desktop.interface enable-animations false || exit 1
    exec mutter --x11 --replace --sm-disable ;;
  *) echo "usage: $me openbox|xfwm4|mutter" >&2; exit 2 ;;
esac
