#!/usr/bin/env bash
# What the benchmark needs beside the build (Debian's nsis, the peer
# installer's builder, and GNU time, which measures the builders' memory);
# quiet when it is all there.
set -euo pipefail
missing=()
command -v makensis >/dev/null 2>&1 || missing+=(nsis)
[ -x /usr/bin/time ] || missing+=(time)
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "bench: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
