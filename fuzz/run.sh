#!/usr/bin/env bash
# fuzz/run.sh <build folder> [<jobs>]: runs each fuzz target of the build (<build>/bin/fuzz_<name>)
# for a short bounded time, <jobs> at a time (by default as many as there are cores), each in a
# process of its own with its log in <build>/fuzz_<name>.log. A failing target's log end is printed;
# the last line sums up. Exits non-zero when a target fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:?usage: fuzz/run.sh <build folder> [<jobs>]}
jobs=${2:-$(nproc)}

# Fuzz targets: a short bounded run of each over its seed corpus (and its dictionary, fuzz/<name>.dict,
# where there is one). libFuzzer runs the whole corpus first whatever the time, then fuzzes for the
# rest of it. The stage keeps to about QD_FUZZ_WALL seconds (60 by default) whatever the number of
# cores: the targets share that time on every core, at most 20 and at least 2 s each, so a machine
# with more cores fuzzes each target longer. QD_FUZZ_SECONDS sets the time per target instead.
fuzz_exes=()
for exe in "$build"/bin/fuzz_*; do [[ -x "$exe" ]] && fuzz_exes+=("$exe"); done
if (( ${#fuzz_exes[@]} )); then
  fuzz_seconds=$(( ${QD_FUZZ_WALL:-60} * jobs / ${#fuzz_exes[@]} ))
  (( fuzz_seconds > 20 )) && fuzz_seconds=20
  (( fuzz_seconds < 2 )) && fuzz_seconds=2
  fuzz_seconds=${QD_FUZZ_SECONDS:-$fuzz_seconds}
fi
fuzz_one() {
  local exe=$1 name corpus shipped built
  name=$(basename "$exe"); name=${name#fuzz_}
  corpus=$(mktemp -d)
  [[ -d fuzz/corpus/$name ]] && cp -r "fuzz/corpus/$name/." "$corpus"/
  # The archive reader also starts from the shipped definition archive the build packed.
  shipped="$build/Resources/Settings/Resources/Default/qdres200.dat"
  [[ $name == cmapi_archive && -f $shipped ]] && cp "$shipped" "$corpus/shipped_archive"
  # The container reader also starts from the dialog definitions and templates the build packed.
  if [[ $name == qddu_container ]]; then
    for built in "$build"/Resources/Settings/Resources/*/qdres[35]0?.dat "$build"/Resources/Settings/TemplateSet/*/*.dat; do
      [[ -f $built ]] && cp "$built" "$corpus/shipped_$(basename "$(dirname "$built")")_$(basename "$built")"
    done
  fi
  local dict=()
  [[ -f fuzz/$name.dict ]] && dict=(-dict="fuzz/$name.dict")
  echo "fuzzing $name for ${fuzz_seconds}s"
  local status=0
  "$exe" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "${dict[@]}" \
      "$corpus" > "$build/fuzz_$name.log" 2>&1 || status=$?
  rm -rf "$corpus"
  if (( status )); then
    echo "fuzz target $name failed:"
    tail -n 60 "$build/fuzz_$name.log"
  fi
  return $status
}
fuzz_failed=0
running=0
for exe in "${fuzz_exes[@]}"; do
  if (( running >= jobs )); then
    wait -n || fuzz_failed=1
    running=$((running - 1))
  fi
  fuzz_one "$exe" &
  running=$((running + 1))
done
while (( running > 0 )); do
  wait -n || fuzz_failed=1
  running=$((running - 1))
done
if (( fuzz_failed )); then
  echo "fuzz targets failed (logs $build/fuzz_<name>.log)"
  exit 1
fi
echo "fuzz targets: ${#fuzz_exes[@]} run for ${fuzz_seconds:-0} s each after their corpus"
