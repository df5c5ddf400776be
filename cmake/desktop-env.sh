#!/bin/sh
# Runs a command as a process of the private desktop that test-desktop.sh
# started, whoever calls it:
#   desktop-env.sh COMMAND [ARGS...]
# Its home and XDG folders are the desktop's own (QUIRANDEL_DESKTOP_DIR), so
# that dconf, xfconf and the settings daemons read and write there and never
# the machine user's settings; the session bus, when the desktop has one, is
# the desktop's (QUIRANDEL_DESKTOP_BUS), never one inherited from the caller;
# its display is the desktop's (QUIRANDEL_DESKTOP_DISPLAY), reached through
# X11 even when the caller sits in a Wayland session; XDG_CURRENT_DESKTOP is
# the desktop's name where it has one (QUIRANDEL_DESKTOP_NAME), else unset.
dir=${QUIRANDEL_DESKTOP_DIR:?desktop-env.sh runs inside test-desktop.sh}
bus=${QUIRANDEL_DESKTOP_BUS:-}
name=${QUIRANDEL_DESKTOP_NAME:-}
exec env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u XDG_CURRENT_DESKTOP \
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" \
  XDG_DATA_HOME="$dir/data" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/run" \
  DISPLAY="${QUIRANDEL_DESKTOP_DISPLAY:-}" GDK_BACKEND=x11 GSETTINGS_BACKEND=dconf \
  ${bus:+DBUS_SESSION_BUS_ADDRESS=$bus} ${name:+XDG_CURRENT_DESKTOP=$name} "$@"
