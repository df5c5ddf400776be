# Sourced by desktop-dpi.sh and desktop-theme.sh, which make the desktop that
# test-desktop.sh runs state a setting: takes their options (--no-wait only
# hands the value to the daemon, --wait-only only waits until it is stated),
# and gives them run (a command as a process of the desktop), xsettingsd_set
# and poll (polls a check for QUIRANDEL_DESKTOP_PATIENCE seconds).
hand=yes wait=yes
case ${1:-} in
  --no-wait) wait=; shift ;;
  --wait-only) hand=; shift ;;
esac
source=${QUIRANDEL_DESKTOP_SOURCE:?$me runs inside test-desktop.sh}
patience=${QUIRANDEL_DESKTOP_PATIENCE:-30}

run() { "$here/desktop-env.sh" "$@"; }

. "$here/poll.sh"

# xsettingsd_set NAME VALUE: the setting in xsettingsd's configuration, the
# others kept; a whole new file, so that it never reads one half written,
# which it rereads on SIGHUP.
xsettingsd_set() {
  config=${QUIRANDEL_XSETTINGSD_CONFIG:?}
  { grep -v "^$1 " "$config" 2>/dev/null; echo "$1 $2"; } >"$config.new" && mv "$config.new" "$config" || return 1
  [ -z "${QUIRANDEL_XSETTINGSD_PID:-}" ] || kill -HUP "$QUIRANDEL_XSETTINGSD_PID"
}
