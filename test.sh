#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on and runs every test; g++
# compiles every library and program source beside the tests.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./tools/install-deps.sh

jobs=$(nproc)
build=build
# A background build runs in a session of its own, at the lowest priority: its processes at nice 19,
# and so the scheduling group that the session forms, which the kernel otherwise weighs as much as
# the shell's whatever its processes' nice values are. "low" sets that group's value from inside.
low='echo 19 >/proc/self/autogroup 2>/dev/null; exec nice -n 19 "$@"'
# priority <session> <nice>: the priority of such a build, raised once the tests have ended (a user
# may be refused that; the build then keeps its low one).
priority() {
  renice -n "$2" -g "$1" >/dev/null 2>&1 || true
  if [[ -w /proc/$1/autogroup ]]; then echo "$2" >"/proc/$1/autogroup" 2>/dev/null || true; fi
}
# Each stage says how long it took, so a slow machine's log shows where the time went.
stage_start=$SECONDS
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s (total $SECONDS s on $jobs cores)"
  stage_start=$SECONDS
}
# The threads, locks, timers, trace, lookups of a shared index, the operation log's writers, dialogs
# driven by scripts and the device commands once more under ThreadSanitizer, in a build of their own.
tsan_tests=(QDStdShare_ThreadSyncTest QDStdShare_StringIndexTest config_DeviceManagerThreadTest QDStdShare_SemaphoreTest QDStdShare_StopWatchTest QDStdShare_ThreadTest
  QDStdShare_TimerTest QDStdShare_TraceTest QDStdShare_DebugLoggerTest config_OperateLogThreadTest
  config_CfgManagerRoadTest config_CfgManagerShutdownTest config_DialogLogicsEventsTest config_CfgScriptFunctionsTest
  cmapi_InstanceStopTest cmapi_CallbackQueueTest dui_DUIEventThreadTest dui_LayoutTreeTest dui_DUIAutoUpdateTest
  dui_ScriptDialogEndToEndTest devices_NIFInfoTest devices_ProbeInstanceTest devices_DetailCommandsTest
  devices_RebootPollingCommandTest devices_DeviceOperationsTest devices_SearchSimulatorTest
  devices_MyDevicesThreadTest config_ConfigManagerScriptTest config_ScriptSendProgressTest
  config_NIFInfoListenerThreadTest config_DeviceSettingTest config_EndToEndTest plugins_USBPortTest
  plugins_RQPluginTest app_ModalLatchTest
  QDStdShare_StringKeyCollectionTest dui_BasicFactoryTest config_SendSettingsTest config_StatusListTest config_ModifyPasswordTest
  modules_SockBurstTest simulator_DevSimPacketLossNetnsTest)
tsan_targets=(QDBoost "${tsan_tests[@]}")
tsan_flags=-fsanitize=thread
CC=clang CXX=clang++ OBJC=gcc OBJCXX=g++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQD_SANITIZE=OFF \
  -DQD_BUILD_BENCH=OFF -DQD_SHARED_LIBS=ON -DCMAKE_C_FLAGS=$tsan_flags -DCMAKE_CXX_FLAGS=$tsan_flags \
  -DCMAKE_EXE_LINKER_FLAGS=$tsan_flags -DCMAKE_SHARED_LINKER_FLAGS=$tsan_flags >/dev/null
# The ThreadSanitizer build runs beside the sanitizer build and the tests at the lowest priority,
# in a process group of its own: it takes only the processor time that they leave idle (most tests
# wait on simulated devices, time-outs and reboots), and its full share once they have ended.
tsan_log="$PWD/build-tsan/build.log"
setsid bash -c "$low" tsan-build cmake --build build-tsan -j "$jobs" --target "${tsan_targets[@]}" >"$tsan_log" 2>&1 &
tsan_build=$!
# g++ compiles every C and C++ source of the libraries and programs once more, without optimisation
# and to objects only (no links, no tests), beside the rest in the same way: the window side is
# g++'s, and it includes these headers, so a construct or a warning that clang lets pass fails the
# run. (The window side's own Objective-C and Objective-C++ g++ compiles in the sanitizer build,
# where its warnings are errors.)
CC=gcc CXX=g++ OBJC=gcc OBJCXX=g++ cmake -S . -B build-gcc -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQD_SANITIZE=OFF \
  -DQD_BUILD_TESTS=OFF -DQD_BUILD_BENCH=OFF -DCMAKE_C_FLAGS=-O0 -DCMAKE_CXX_FLAGS=-O0 >/dev/null
mapfile -t gcc_objects < <(ninja -C build-gcc -t targets all | sed -n 's/^\([^:]*\.o\): \(C\|CXX\)_COMPILER__.*/\1/p')
gcc_log="$PWD/build-gcc/build.log"
setsid bash -c "$low" gcc-check bash -c 'ninja -C build-gcc -k 0 -j "$1" "${@:2}"; status=$?; echo "g++ compile: $SECONDS s"; exit $status' \
  gcc-check "$jobs" "${gcc_objects[@]}" >"$gcc_log" 2>&1 &
gcc_build=$!
stop_builds() { kill -- -"$tsan_build" -"$gcc_build" 2>/dev/null || true; }
trap stop_builds EXIT

# clang builds the tests and the fuzz targets from one set of instrumented libraries; a build folder
# configured earlier with another compiler is made anew.
if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
# The benchmarks are measured in a release build of their own (see the README), not here. g++
# compiles the Objective-C and Objective-C++ sources, and any warning of it there stops the build.
CC=clang CXX=clang++ OBJC=gcc OBJCXX=g++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DQD_SANITIZE=ON \
  -DQD_BUILD_BENCH=OFF -DQD_SHARED_LIBS=ON -DCMAKE_OBJC_FLAGS=-Werror -DCMAKE_OBJCXX_FLAGS=-Werror >/dev/null
cmake --build "$build" -j "$jobs"
stage_done "sanitizer build"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$jobs"
stage_done "tests"

priority "$tsan_build" 0
tsan_status=0
wait "$tsan_build" || tsan_status=$?
if (( tsan_status )); then
  tail -n 80 "$tsan_log"
  echo "ThreadSanitizer build failed"
  exit 1
fi
tail -n 1 "$tsan_log"
stage_done "ThreadSanitizer build (beside the tests, the rest)"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R "^($(IFS='|'; echo "${tsan_tests[*]}"))$"
stage_done "ThreadSanitizer tests"

priority "$gcc_build" 0
gcc_status=0
wait "$gcc_build" || gcc_status=$?
trap - EXIT
# Any warning or error of g++ in the project's own files fails the stage (GCC keeps quiet about
# the system's headers).
gcc_findings=$(grep -cE "^$PWD/[^:]+:[0-9]+:([0-9]+:)? (warning|error):" "$gcc_log" || true)
if (( gcc_status || gcc_findings )); then
  grep -E -A4 "^$PWD/[^:]+:[0-9]+:([0-9]+:)? (warning|error):|^FAILED:" "$gcc_log" | head -n 120
  echo "g++ check failed: $gcc_findings warnings and errors in ${#gcc_objects[@]} objects (log $gcc_log)"
  exit 1
fi
echo "g++ check: ${#gcc_objects[@]} objects without a warning; $(tail -n 1 "$gcc_log")"
stage_done "g++ check (beside the tests, the rest)"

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
# Each target runs in a process of its own, as many at a time as there are cores.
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
stage_done "fuzz targets"
(( fuzz_failed )) && exit 1
echo "All tests passed."
