#!/usr/bin/env bash
# Runs a command inside a private network namespace that has the loopback interface only, so that
# broadcasts and multicasts of a test reach the machine's own sockets and nothing else. Needs no
# root: a user namespace maps the caller to root inside it.
#
#   tools/loopback-netns.sh [--interfaces] command [arguments...]
#
# Without options lo gets the limited broadcast route (255.255.255.255) and multicast with a
# route for 224.0.0.0/4. --interfaces instead adds the addresses 127.0.1.1/24 and 127.0.2.1/24
# on lo, as two more local interface addresses, and leaves the 255.255.255.255 route out, so that
# a limited broadcast from an unbound socket fails.
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  # No user or network namespaces here: 77, which ctest counts as a skip, and why.
  if ! reason=$(unshare --user --map-root-user --net true 2>&1); then
    echo "$0: skipped, no private user and network namespace here: ${reason:-unshare failed}" >&2
    exit 77
  fi
  exec unshare --user --map-root-user --net "$0" --inside "$@"
fi
shift

interfaces=0
if [[ "${1:-}" == "--interfaces" ]]; then
  interfaces=1
  shift
fi
if [[ $# -eq 0 ]]; then
  echo "usage: $0 [--interfaces] command [arguments...]" >&2
  exit 2
fi

ip link set lo up
if (( interfaces )); then
  ip addr add 127.0.1.1/24 dev lo
  ip addr add 127.0.2.1/24 dev lo
else
  ip route add broadcast 255.255.255.255 dev lo table local
fi
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo
exec "$@"
