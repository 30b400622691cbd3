#!/usr/bin/env bash
# Starts the application of a build over the five simulated demo devices
# (resources/devsim/devices.xml), and stops everything it started when the application ends:
#
#   tools/run-demo.sh [--profile <folder>] <build folder>
#
# Inside one private loopback network namespace (tools/loopback-netns.sh) the simulator runs with
# --broadcast; once its ready file is there, gdnc runs in the foreground beside it and the program
# <build>/bin/QuindaraConfig starts with XDG_CONFIG_HOME set to the demo profile: <build>/devsim/
# config, or the folder given by --profile. The profile's options are seeded once from
# resources/devsim/OptionSettings.demo.xml (the range 127.77.0.1-5 and the subnet 127.77.0.0/24);
# the user's own options, groups and caches stay untouched. Without namespaces the simulator runs on
# host loopback without --broadcast, and the seeded range still finds the devices.
#
# Without DISPLAY the script starts an Xvfb display of its own, says so, and saves a screenshot as
# <build>/devsim/screen.png once the list shows the devices. It runs until the application quits or
# Ctrl-C, and exits with the application's status. The simulator's and servers' output goes to
# <build>/devsim/demo.log.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
self="$root/tools/run-demo.sh"

usage() {
  echo "usage: $0 [--profile <folder>] <build folder>" >&2
  exit 2
}

# Stops the processes whose pids are given, SIGTERM first and SIGKILL to one that has not ended
# within the patience (seconds), and reaps those that are children of this shell.
stop_pids() {
  local patience=$1 pid tries
  shift
  for pid in "$@"; do
    [[ -n $pid ]] && kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in "$@"; do
    [[ -n $pid ]] || continue
    for tries in $(seq 1 $(( patience * 10 ))); do
      kill -0 "$pid" 2>/dev/null || break
      # A child that has ended but is not reaped yet still answers kill -0.
      [[ $(ps -o stat= -p "$pid" 2>/dev/null) == Z* ]] && break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Waits for a file to appear while the process that makes it lives; false when it ended first or
# the time-out (seconds) passed.
wait_for_file() {
  local file=$1 pid=$2 timeout=$3 deadline
  deadline=$(( SECONDS + timeout ))
  until [[ -e $file ]]; do
    kill -0 "$pid" 2>/dev/null || return 1
    (( SECONDS < deadline )) || return 1
    sleep 0.05
  done
}

# The main window's geometry on the display, "<x> <y> <width> <height>", once it is shown; false
# while it is not. (Without a window manager the application's windows are children of the root.)
main_window_geometry() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | sed -n 's/^ *\(0x[0-9a-f]*\) "Quindara Config": .*/\1/p'); do
    xwininfo -id "$id" 2>/dev/null | awk '
      /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
      /Width:/ { w = $NF } /Height:/ { h = $NF } /Map State: IsViewable/ { shown = 1 }
      END { if (!shown) exit 1; print x, y, w, h }' && return 0
  done
  return 1
}

# The main window's device list, in pixels from the window's top left corner: where its first row
# begins (below the tool bar and the column header), how high a row is, and the part of the first
# text column (right of the state icons) that holds a row's text.
list_top=87
row_height=16
text_left=28
text_width=150

# How many rows of the list hold something, counted from the top down to the first blank one, in a
# screenshot of the display with the main window at "<x> <y> <width> <height>".
listed_rows() {
  local png=$1 x y width height rows=0 top deviation
  read -r x y width height <<<"$2"
  top=$(( y + list_top ))
  while (( top + row_height <= y + height )); do
    deviation=$(convert "$png" -crop "${text_width}x$(( row_height - 2 ))+$(( x + text_left ))+$(( top + 1 ))" +repage \
      -format '%[fx:standard_deviation]' info:) || return 1
    [[ $deviation == 0 ]] && break
    rows=$(( rows + 1 ))
    top=$(( top + row_height ))
  done
  echo "$rows"
}

# ---- Inside the namespace (or on host loopback): the simulator, gdnc, then the application. ----
#   run-demo.sh --inside <broadcast 0|1> <build folder> <profile folder> <run folder>
if [[ "${1:-}" == "--inside" ]]; then
  [[ $# -eq 6 ]] || usage
  broadcast=$2 build=$3 config=$4 run=$5 log=$6
  devsim_pid='' gdnc_pid='' app_pid=''
  finish() {
    trap - EXIT INT TERM
    stop_pids 5 "$app_pid" "$gdnc_pid" "$devsim_pid"
  }
  trap finish EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM

  ready="$run/ready.txt"
  flags=()
  (( broadcast )) && flags=(--broadcast)
  "$build/bin/qddevsim" --config "$root/resources/devsim/devices.xml" --ready-file "$ready" "${flags[@]}" \
    >>"$log" 2>&1 &
  devsim_pid=$!
  if ! wait_for_file "$ready" "$devsim_pid" 30; then
    echo "The simulator did not start:" >&2
    tail -n 5 "$log" >&2
    exit 1
  fi
  echo "Simulated devices:"
  sed 's/^/  /' "$ready"

  # The demo profile: seeded once; whatever the user changed in it stays.
  profile="$config/Quindara Config V4"
  if [[ ! -f "$profile/OptionSettings.xml" ]]; then
    mkdir -p "$profile"
    chmod 700 "$config" "$profile"
    install -m 600 "$root/resources/devsim/OptionSettings.demo.xml" "$profile/OptionSettings.xml"
  fi

  # GNUstep's distributed notification server, in the foreground, as a child of this script: left
  # to itself GNUstep would start one as a daemon that outlives the application (and keeps the
  # namespace alive). Where one of this user already runs (host loopback), this one ends and the
  # application uses that.
  gdnc --no-fork >>"$log" 2>&1 &
  gdnc_pid=$!
  if ! wait_for_file "/tmp/GNUstepSecure$(id -u)/NSMessagePort/names/R0ROQ1NlcnZlcg==" "$gdnc_pid" 30; then
    wait "$gdnc_pid" 2>/dev/null || true
    gdnc_pid=''
  fi

  XDG_CONFIG_HOME="$config" "$build/bin/QuindaraConfig" &
  app_pid=$!
  status=0
  wait "$app_pid" || status=$?
  app_pid=''
  exit "$status"
fi

# ---- The screenshot of a display of our own: once the main window lists every device. ----
#   run-demo.sh --watch <png> <ready file>
if [[ "${1:-}" == "--watch" ]]; then
  [[ $# -eq 3 ]] || usage
  png=$2 ready=$3
  shot="$png.part.png"
  # Stopped at any time: the pause in progress goes with it, and no partial screenshot stays.
  trap 'pid=${!:-}; [[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -f "$shot"; exit 0' TERM
  pause() { sleep "$1" & wait "$!" || true; }
  until [[ -f $ready ]]; do pause 0.1; done
  devices=$(grep -c '^device ' "$ready" || true)
  while :; do
    pause 0.25
    geometry=$(main_window_geometry) || continue
    import -display "$DISPLAY" -window root "png:$shot" 2>/dev/null || continue
    rows=$(listed_rows "$shot" "$geometry") || continue
    if (( rows == devices )); then
      mv -f "$shot" "$png"
      echo "The list shows the $devices devices; screenshot $png"
      exit 0
    fi
  done
fi

# ---- On the host: the display, the namespace, the screenshot. ----
profile=''
while [[ $# -gt 0 ]]; do
  case $1 in
    --profile)
      [[ $# -ge 2 && -n $2 ]] || usage
      profile=$2
      shift 2
      ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[[ $# -eq 1 ]] || usage
[[ -d $1 ]] || { echo "$0: no build folder $1" >&2; exit 2; }
build=$(cd "$1" && pwd)
for program in qddevsim QuindaraConfig; do
  if [[ ! -x "$build/bin/$program" ]]; then
    echo "$0: $build/bin/$program is missing: build the folder first (./run.sh builds build-release)" >&2
    exit 1
  fi
done
mkdir -p "$build/devsim"
profile=${profile:-$build/devsim/config}
mkdir -p "$profile"
profile=$(cd "$profile" && pwd)
log="$build/devsim/demo.log"
: >"$log"
run=$(mktemp -d "${TMPDIR:-/tmp}/qd-demo-XXXXXX")

xvfb_pid='' watch_pid='' inner_pid=''
cleanup() {
  trap - EXIT INT TERM
  # The namespace's script stops its own children first, each within its 5 s.
  stop_pids 30 "$inner_pid" "$watch_pid"
  stop_pids 5 "$xvfb_pid"
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ -z ${DISPLAY:-} ]]; then
  # Xvfb writes the number of the display it took once it takes connections.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$run/display" >>"$log" 2>&1 &
  xvfb_pid=$!
  until grep -q . "$run/display" 2>/dev/null; do
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start; see $log" >&2; exit 1; }
    sleep 0.05
  done
  export DISPLAY=":$(head -n 1 "$run/display")"
  echo "No DISPLAY: the demo runs on its own Xvfb display $DISPLAY; the screenshot goes to $build/devsim/screen.png."
  rm -f "$build/devsim/screen.png"
  "$self" --watch "$build/devsim/screen.png" "$run/ready.txt" &
  watch_pid=$!
fi

if unshare --user --map-root-user --net true 2>/dev/null; then
  "$root/tools/loopback-netns.sh" "$self" --inside 1 "$build" "$profile" "$run" "$log" &
else
  echo "No network namespaces here: the simulated devices run on host loopback." >&2
  "$self" --inside 0 "$build" "$profile" "$run" "$log" &
fi
inner_pid=$!
status=0
wait "$inner_pid" || status=$?
inner_pid=''
exit "$status"
