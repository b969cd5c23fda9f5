#!/usr/bin/env bash
# What the benchmark needs beside the build: the peer installer's builder
# (Debian's nsis), 7-Zip (the size yardstick), curl, the download's
# yardstick, and GNU time, which measures the builders' memory; quiet when
# it is all there.
set -euo pipefail
need=()
command -v makensis >/dev/null 2>&1 || need+=(nsis)
command -v 7zz >/dev/null 2>&1 || need+=(7zip)
command -v curl >/dev/null 2>&1 || need+=(curl)
[ -x /usr/bin/time ] || need+=(time)
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "bench: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
