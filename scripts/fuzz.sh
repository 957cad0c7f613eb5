#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#
#   scripts/fuzz.sh [seconds] [target...]     (default: 60 seconds, every target)
#
# Targets: location records factory ptsl_answers backend_replies realtime_frames server_command_context
# usage_files account_replies sdp_answers retry_after crash_files backend_errors chat_rows config_documents
# preferences_file preset_files applescript_output tool_arguments instruction_files request_heads. Corpora live
# in fuzz/corpus/<target>/ (the committed seed-* and found-* inputs plus whatever the runs add
# locally); crashes and other findings land in fuzz/crashes/<target>/. Exits non-zero when a target failed.
# TANDREL_FUZZ_BUILD_DIR picks the build folder, TANDREL_FUZZ_JOBS the build's parallelism.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${TANDREL_FUZZ_JOBS:-4}"
all_targets=(location records factory ptsl_answers backend_replies realtime_frames server_command_context
  usage_files account_replies sdp_answers retry_after crash_files backend_errors chat_rows config_documents preferences_file
  preset_files applescript_output tool_arguments instruction_files request_heads)
# Inputs whose size, depth or number of members matters may grow to a mebibyte (JSON bodies past
# every bound, objects of many members, a crash file's scope), at once: libFuzzer's length control
# would otherwise keep mutations near the seeds' size for the whole run, short of every bound. The
# short line-shaped ones keep libFuzzer's own limit.
big_targets=(records factory backend_replies realtime_frames server_command_context usage_files account_replies
  backend_errors crash_files config_documents preferences_file preset_files tool_arguments instruction_files)

seconds=60
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for t in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $t " ]]; then
    echo "Unknown fuzz target: $t (known: ${all_targets[*]})" >&2
    exit 2
  fi
done

bash "$root/scripts/install-deps.sh"
# Debian's clang brings the fuzzer and sanitizer runtimes (libclang-rt-14-dev).
if ! command -v clang++ >/dev/null || ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: clang libclang-rt-14-dev"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev
fi

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTANDREL_BUILD_FUZZ=ON -DTANDREL_BUILD_TESTS=OFF -DTANDREL_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/fuzz_}"

# Leaks count; undefined behaviour stops the run with its stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

failed=()
for t in "${targets[@]}"; do
  corpus="$root/fuzz/corpus/$t"
  crashes="$root/fuzz/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  log="$crashes/last-run.log"
  max_len=()
  [[ " ${big_targets[*]} " == *" $t "* ]] && max_len=(-max_len=1048576 -len_control=0)
  echo "== $t: ${seconds}s (log: $log)"
  if "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      "${max_len[@]}" -dict="$root/fuzz/dict/$t.dict" -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1; then
    grep -E "^(#[0-9]+.*DONE|stat::number_of_executed_units|stat::new_units_added)" "$log" || true
  else
    echo "!! $t failed; the input is in $crashes/, the stack in $log"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|Property broken|.*runtime error)" "$log" | head -5 || true
    failed+=("$t")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}"
  exit 1
fi
echo "No fuzz target failed."
