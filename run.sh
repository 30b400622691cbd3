#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application with the demo devices:
#   ./run.sh                the application and five simulated devices (resources/devsim/devices.xml)
#                           in one private loopback network namespace, under the demo profile
#                           build-release/devsim/config; without namespaces on host loopback.
#   QD_DEVSIM=0 ./run.sh    the application alone, on the host's networks, with the user's profile.
# Until the application's window side exists, the simulator is started, its ready file printed,
# and it is stopped again. The build shows as one progress line; its whole output is in
# build-release/build.log.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
build=build-release
app="$build/bin/QuindaraConfig"
devsim="$build/bin/qddevsim"

# Inside the namespace (or on host loopback): the simulator, then the application, then the
# simulator stopped by its pid.
if [[ "${1:-}" == "--devsim-inside" ]]; then
  shift
  broadcast=()
  [[ "${1:-}" == "--broadcast" ]] && { broadcast=(--broadcast); shift; }
  ready="$build/devsim/ready.txt"
  mkdir -p "$build/devsim"
  rm -f "$ready"
  "$devsim" --config resources/devsim/devices.xml --ready-file "$ready" "${broadcast[@]}" >/dev/null &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do
    [[ -f "$ready" ]] && break
    kill -0 "$pid" 2>/dev/null || { echo "qddevsim did not start" >&2; exit 1; }
    sleep 0.1
  done
  echo "Simulated devices (ready file $ready):"
  cat "$ready"
  # The demo profile: the search over the demo devices, seeded once; the user's own stays untouched.
  config="$PWD/$build/devsim/config"
  profile="$config/Quindara Config V4"
  if [[ ! -f "$profile/OptionSettings.xml" ]]; then
    mkdir -p "$profile"
    chmod 700 "$config" "$profile"
    install -m 600 resources/devsim/OptionSettings.demo.xml "$profile/OptionSettings.xml"
  fi
  if [[ -x "$app" ]]; then
    XDG_CONFIG_HOME="$config" "$app" "$@"
  else
    echo "The application program is not built yet."
  fi
  exit 0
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
  if [[ -x "$app" ]]; then
    exec "$app" "$@"
  fi
  echo "The application program is not built yet. Built so far:"
  find "$build" -maxdepth 3 -type f \( -name '*.a' -o -name '*.so' \) -printf '  %P\n' | sort
  find "$build/bin" -maxdepth 1 -type f -executable -printf '  bin/%P\n' 2>/dev/null | sort
  exit 0
fi

if unshare --user --map-root-user --net true 2>/dev/null; then
  exec ./tools/loopback-netns.sh "$0" --devsim-inside --broadcast "$@"
fi
echo "No network namespaces here: the simulated devices run on host loopback." >&2
exec "$0" --devsim-inside "$@"
