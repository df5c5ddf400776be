#!/bin/sh
# The Linux program as built: position independent, relocations read-only and
# bound at start (full RELRO), stack protector and fortified functions, as
# Debian's hardening-check reads them, and a stack that never runs code (NX).
#   hardening_test.sh PROGRAM
set -eu
program=$1
# Control-flow protection is not asked of the build.
hardening-check --nocfprotection "$program"
stack=$(readelf -lW "$program" | awk '$1 == "GNU_STACK" { print $7 }')
echo "stack segment flags: $stack"
[ "$stack" = RW ] || { echo "the stack is executable or missing" >&2; exit 1; }
