#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing (as root, non-interactive).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$here/packages.txt"
if (( ${#missing[@]} )); then
  echo "Installing: ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Keep package installs from starting system services (snmpd, tftpd-hpa); tests run their own.
  policy=/usr/sbin/policy-rc.d
  created_policy=0
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' > "$policy"; chmod +x "$policy"; created_policy=1
  fi
  # Another package manager run (an unattended upgrade on a fresh machine) may hold the package
  # locks: wait for them up to five minutes instead of failing at once.
  lock_wait=(-o DPkg::Lock::Timeout=300)
  apt-get "${lock_wait[@]}" update -qq
  apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
  (( created_policy )) && rm -f "$policy"
fi
exit 0
