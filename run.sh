#!/usr/bin/env bash
# Installs what is missing, builds the release build in build-release/, and starts the application:
#   ./run.sh                the application over five simulated devices (resources/devsim/devices.xml)
#                           in one private loopback network namespace, under the demo profile
#                           build-release/devsim/config (tools/run-demo.sh; without namespaces the
#                           devices run on host loopback).
#   QD_DEVSIM=0 ./run.sh    the application alone, on the host's networks, with the user's profile.
# The build shows as one progress line; its whole output is in build-release/build.log.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
build=build-release
if [[ $# -gt 0 ]]; then
  echo "usage: [QD_DEVSIM=0] $0 (the application takes no arguments)" >&2
  exit 2
fi

# The build's output goes to a log; the terminal shows one progress line, rewritten in place, and
# on a failure the lines that are not progress (the errors) and the log's name.
progress_line() {
  local line width shown=0
  width=$(( $(tput cols 2>/dev/null || echo 80) - 1 ))
  while IFS= read -r line; do
    if [[ -t 1 && $line =~ ^\[[0-9]+/[0-9]+\]\  ]]; then
      printf '\r\033[K%s' "${line:0:width}"
      shown=1
    fi
  done
  if (( shown )); then printf '\r\033[K'; fi
}
build_release() {
  CC=clang CXX=clang++ OBJC=gcc OBJCXX=g++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_SANITIZE=OFF \
    -DQD_BUILD_TESTS=OFF &&
    cmake --build "$build" -j "$(nproc)"
}

./tools/install-deps.sh
mkdir -p "$build"
log="$build/build.log"
echo "Building $build (log $log)"
status=0
build_release 2>&1 | tee "$log" | progress_line || status=$?
if (( status )); then
  grep -vE '^(\[[0-9]+/[0-9]+\] |-- )' "$log" | head -n 80
  echo "The build failed; the whole log is $log" >&2
  exit 1
fi

if [[ "${QD_DEVSIM:-1}" == "0" ]]; then
  exec "$build/bin/QuindaraConfig"
fi
exec ./tools/run-demo.sh "$build"
