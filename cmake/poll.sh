# Sourced by test-desktop.sh and desktop-setter.sh.
# poll CHECK [ARGS...]: true once CHECK succeeds, false after $patience
# seconds; it looks every 50 ms.
poll() {
  end=$(($(date +%s) + patience))
  until "$@"; do
    [ "$(date +%s)" -lt "$end" ] || return 1
    sleep 0.05
  done
}
