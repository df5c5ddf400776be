#!/bin/sh
# Runs the fuzz target from its corpus and the inputs it once failed on, for a
# bounded time: any crash, sanitizer report, leak or hang fails it.
#   run-fuzzer.sh FUZZER SOURCE_DIR SECONDS
fuzzer=$1 here=$2 seconds=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir "$out/new"
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$here/../../cmake/lsan.supp:print_suppressions=0
"$fuzzer" -dict="$here/atspi.dict" -max_total_time="$seconds" -timeout=30 -detect_leaks=1 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/new" "$here/corpus" "$here/findings"
