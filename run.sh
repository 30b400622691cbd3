#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application. Until the application's window side
# exists, it builds every library and tool and lists the deliverables that were built.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./tools/install-deps.sh
build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQD_SANITIZE=OFF -DQD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

app="$build/bin/QuindaraConfig"
if [[ -x "$app" ]]; then
  exec "$app" "$@"
fi
echo "The application program is not built yet. Built so far:"
find "$build" -maxdepth 3 -type f \( -name '*.a' -o -name '*.so' \) -printf '  %P\n' | sort
find "$build/bin" -maxdepth 1 -type f -executable -printf '  bin/%P\n' 2>/dev/null | sort
