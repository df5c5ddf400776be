#!/bin/sh
# Runs a Windows test program under wine64 in the given prefix:
#   wine-run.sh PREFIX PROGRAM [ARGS...]
# No debug chatter, and no add-on installer for Mono or Gecko on a fresh prefix.
prefix=$1; shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
exec "$wine" "$@"
