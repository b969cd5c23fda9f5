#!/usr/bin/env bash
# What the benchmark needs beside the build: the peer installer's builder
# (Debian's nsis) and curl, the download's yardstick; quiet when both are
# there.
set -euo pipefail
need=()
command -v makensis >/dev/null 2>&1 || need+=(nsis)
command -v curl >/dev/null 2>&1 || need+=(curl)
[ ${#need[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "bench: installing ${need[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
