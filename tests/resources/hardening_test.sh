#!/bin/sh
# The Linux program (x86-64) as built. As Debian's hardening-check reads it:
# position independent, relocations read-only and bound at start (full
# RELRO), stack protector and fortified functions. Then what it cannot tell
# from this program: a stack that never runs code (NX); stack clash probes,
# which only a frame or an alloca larger than a page gets and the program has
# none, so each compile unit must record the option; and control-flow
# enforcement, recorded likewise, present in the code, and marked on the
# program whenever the toolchain can mark it.
#   hardening_test.sh PROGRAM COMPILER
set -eu
program=$1 compiler=$2
fail() { echo "$*" >&2; exit 1; }

# The linker marks a program for IBT and SHSTK only if every object it links
# is marked. The C library's start files are not, on Debian 12 or 13: then
# the mark cannot be asked of the program; once they are, it is.
skip=
for start in Scrt1.o crti.o crtn.o; do
  file=$("$compiler" -print-file-name=$start)
  if ! readelf -n "$file" | grep -q 'x86 feature: IBT, SHSTK'; then
    echo "$file is not marked for IBT and SHSTK: neither can the program be"
    skip=--nocfprotection
  fi
done
# Branch protection is AArch64's, which hardening-check 2.25 looks for whatever
# the machine; 2.23 knows neither it nor the option.
if hardening-check --help | grep -q -- --nobranchprotection; then
  skip="$skip --nobranchprotection"
fi
hardening-check $skip "$program"

stack=$(readelf -lW "$program" | awk '$1 == "GNU_STACK" { print $7 }')
echo "stack segment flags: $stack"
[ "$stack" = RW ] || fail "the stack is executable or missing"

# Every compile unit, as its debug info names the compiler and its options
# (kept beside the program, which names the file).
debug=$(dirname "$program")/$(readelf --string-dump=.gnu_debuglink "$program" | awk '$1 == "[" && $2 == "0]" { print $3 }')
[ -f "$debug" ] || fail "the program names no debug info beside it ($debug)"
units=$(readelf --debug-dump=info "$debug" | grep 'DW_AT_producer' | sed 's/.*: GNU /GNU /')
[ -n "$units" ] || fail "no compile unit recorded: the program has no debug info to read"
echo "$(echo "$units" | wc -l) compile units"
for option in -fstack-protector-strong -fstack-clash-protection -fcf-protection=full; do
  without=$(echo "$units" | grep -c -v -e " $option\( \|\$\)" || true)
  [ "$without" -eq 0 ] || fail "$without compile units without $option"
done

# And the code has it: an indirect call may land on main (found by the
# symbol table, which is in the debug file too).
main=$(nm "$debug" | awk '$2 == "T" && $3 == "main" { print $1 }')
[ -n "$main" ] || fail "no main in $debug"
entry=$(objdump -d --no-show-raw-insn --start-address="0x$main" --stop-address="$(printf '0x%x' $((0x$main + 8)))" \
  "$program" | awk '/^ *[0-9a-f]+:/ { sub(/^ *[0-9a-f]+:[ \t]*/, ""); print; exit }')
echo "main begins with:$entry"
echo "$entry" | grep -q "endbr64" || fail "main does not begin with ENDBR64"
