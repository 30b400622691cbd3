#!/usr/bin/env bash
# Runs a command in a private mount namespace whose /tmp is an empty tmpfs of its own, with HOME and
# TMPDIR inside it; everything else of the file system stays as it is. Window tests run this way, so
# that GNUstep's message-port names (/tmp/GNUstepSecure<uid>), X sockets and user defaults of one
# never meet another's. Needs no root: a user namespace maps the caller to root inside it. Where no
# namespace can be made, the command runs as it is (CMake then runs such tests one at a time).
#
#   tools/private-tmp.sh command [arguments...]
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    exec "$@"
  fi
  exec unshare --user --map-root-user --mount "$0" --inside "$@"
fi
shift
if [[ $# -eq 0 ]]; then
  echo "usage: $0 command [arguments...]" >&2
  exit 2
fi

# A checkout under /tmp stays reachable: its top folder is held on /mnt (hidden in this namespace
# only) while the new /tmp is mounted, then moved back into it.
kept=
for path in "$PWD" "$1"; do
  if [[ $path == /tmp/?* && -z $kept ]]; then
    kept=${path#/tmp/}
    kept=/tmp/${kept%%/*}
  fi
done
if [[ -n $kept && -d $kept ]]; then
  mount --bind "$kept" /mnt
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp
if [[ -n $kept && -d /mnt ]] && mountpoint -q /mnt; then
  mkdir -p "$kept"
  mount --move /mnt "$kept"
fi
export HOME=/tmp/home TMPDIR=/tmp
mkdir -m 700 "$HOME"
exec "$@"
