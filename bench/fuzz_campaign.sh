#!/usr/bin/env bash
# A fuzzing campaign: every target of build-fuzz/ (or those named) for SECONDS each, one at a
# time, from a copy of its repository corpus, so that the repository is never written. Prints
# per target the executions, the corpus size before and after, and the crashes; ends with the
# totals and a non-zero exit code when any target crashed. Each target works in
# build-fuzz/campaign/NAME/ (or VX_FUZZ_OUT/NAME/): its corpus, log and crash inputs, to
# reproduce with build-fuzz/fuzz/fuzz_NAME FILE.
#
#   bench/fuzz_campaign.sh [SECONDS] [TARGET...]     # default: 60 s, every target
#   VX_FUZZ_JOBS=2 bench/fuzz_campaign.sh 400        # two targets at a time
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${VX_FUZZ_JOBS:-1}
out=${VX_FUZZ_OUT:-build-fuzz/campaign}
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*.cpp; do
    name=${src##*/}
    targets+=("${name%.cpp}")
  done
fi

# run_target NAME: fuzzes one target; writes its summary line into its folder.
run_target() {
  local name=$1 program=build-fuzz/fuzz/fuzz_$1 dir=$out/$1
  rm -rf "$dir"
  mkdir -p "$dir/corpus" "$dir/crashes"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$dir/corpus/"
  local before
  before=$(find "$dir/corpus" -type f | wc -l)
  "$program" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 -close_fd_mask=3 -print_final_stats=1 \
    -artifact_prefix="$dir/crashes/" "$dir/corpus" > "$dir/log" 2>&1
  local status=$?
  local execs after crashes
  execs=$(grep -E '^stat::number_of_executed_units:' "$dir/log" | awk '{print $2}')
  after=$(find "$dir/corpus" -type f | wc -l)
  crashes=$(find "$dir/crashes" -type f | wc -l)
  [ "$status" -ne 0 ] && [ "$crashes" -eq 0 ] && crashes=1  # stopped without leaving an input
  printf '%-14s %12s %8s %8s %8s\n' "$name" "${execs:-0}" "$before" "$after" "$crashes" > "$dir/summary"
}

for name in "${targets[@]}"; do
  if [ ! -x "build-fuzz/fuzz/fuzz_$name" ]; then
    echo "no build-fuzz/fuzz/fuzz_$name: build it first" >&2
    exit 2
  fi
done
running=0
for name in "${targets[@]}"; do
  run_target "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

printf '%-14s %12s %8s %8s %8s\n' target executions "corpus" "after" crashes
total_execs=0
total_crashes=0
for name in "${targets[@]}"; do
  line=$(cat "$out/$name/summary")
  echo "$line"
  read -r _ execs _ _ crashes <<< "$line"
  total_execs=$((total_execs + execs))
  total_crashes=$((total_crashes + crashes))
done
printf '%-14s %12s %17s %8s\n' total "$total_execs" "" "$total_crashes"
[ "$total_crashes" -eq 0 ]
