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
background=("$tsan_build" "$gcc_build")
stop_background() {
  local session
  for session in "${background[@]}"; do kill -- -"$session" 2>/dev/null || true; done
}
trap stop_background EXIT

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
# The fuzz targets (fuzz/run.sh) run beside the ThreadSanitizer tests, which mostly wait, at the
# lowest priority in the same way. Their time is wall time: a busy core gives them fewer runs, not
# a longer stage.
fuzz_log="$PWD/$build/fuzz.log"
setsid bash -c "$low" fuzz fuzz/run.sh "$build" "$jobs" >"$fuzz_log" 2>&1 &
fuzz_run=$!
background+=("$fuzz_run")
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tools/tsan.supp" ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R "^($(IFS='|'; echo "${tsan_tests[*]}"))$"
stage_done "ThreadSanitizer tests"

priority "$fuzz_run" 0
priority "$gcc_build" 0
gcc_status=0
wait "$gcc_build" || gcc_status=$?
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

fuzz_status=0
wait "$fuzz_run" || fuzz_status=$?
trap - EXIT
if (( fuzz_status )); then
  grep -v '^fuzzing ' "$fuzz_log"
  exit 1
fi
tail -n 1 "$fuzz_log"
stage_done "fuzz targets (beside the ThreadSanitizer tests, the rest)"
echo "All tests passed."
