#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on and runs every test.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./tools/install-deps.sh

jobs=$(nproc)
build=build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQD_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# Fuzz targets: a short bounded run of each over its seed corpus.
if [[ -f fuzz/CMakeLists.txt ]]; then
  CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
    -DCMAKE_C_FLAGS_SANITIZE=-O1 -DCMAKE_CXX_FLAGS_SANITIZE=-O1 >/dev/null
  cmake --build build-fuzz -j "$jobs"
  fuzz_seconds=${QD_FUZZ_SECONDS:-20}
  for exe in build-fuzz/bin/fuzz_*; do
    [[ -x "$exe" ]] || continue
    name=$(basename "$exe"); name=${name#fuzz_}
    corpus=$(mktemp -d)
    [[ -d fuzz/corpus/$name ]] && cp -r fuzz/corpus/$name/. "$corpus"/
    echo "fuzzing $name for ${fuzz_seconds}s"
    "$exe" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$corpus" \
      > "build-fuzz/$name.log" 2>&1 || { tail -n 60 "build-fuzz/$name.log"; rm -rf "$corpus"; exit 1; }
    rm -rf "$corpus"
  done
fi
echo "All tests passed."
