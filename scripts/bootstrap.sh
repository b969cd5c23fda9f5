#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and 32-bit Wine
# (wine32:i386, after adding the i386 architecture) so that the tests run the
# shipped i686 stub. Quiet and quick when everything is already there.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

packages=(cmake make g++ googletest clang-format python3 xvfb xauth
  x11-utils imagemagick mingw-w64 g++-mingw-w64-i686 g++-mingw-w64-x86-64
  libz-mingw-w64-dev zlib1g-dev libssl-dev binutils-source wine wine64
  dpkg-dev man-db groff-base # the Debian package's dependencies, man -l of its page
  osslsigncode openssl # signing an installer, with a test CA made at test time
  softhsm2 libengine-pkcs11-openssl # a publication key held in a (software) PKCS#11 token
  lzma-dev # the LZMA SDK: the stub's decoder, the builder's encoder
  liblzma-dev # the x86 converter's tests compare it with liblzma's
  lintian # the Debian package's check
  clang libclang-rt-dev # clang and libFuzzer: make fuzz
  locales) # ru_RU.UTF-8: the scenarios' Cyrillic system (code page 1251)
for p in "${packages[@]}"; do have "$p" || need+=("$p"); done
need32=0
have wine32:i386 || need32=1
need_locale=0
locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8' || need_locale=1
[ ${#need[@]} -eq 0 ] && [ $need32 -eq 0 ] && [ $need_locale -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if [ $need32 -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "bootstrap: adding the i386 architecture (for 32-bit Wine)"
  $SUDO dpkg --add-architecture i386
fi
if [ ${#need[@]} -gt 0 ] || [ $need32 -eq 1 ]; then
  echo "bootstrap: installing ${need[*]}${need[*]:+ }$([ $need32 -eq 1 ] && echo wine32:i386)"
  $SUDO apt-get update -qq
fi
if [ ${#need[@]} -gt 0 ]; then
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
# Without 32-bit Wine the tests still run, on the x86_64 twin.
if [ $need32 -eq 1 ] &&
  ! $SUDO apt-get install -y -qq --no-install-recommends wine32:i386 >/dev/null; then
  echo "bootstrap: wine32:i386 could not be installed; the tests will run the x86_64 twin"
fi
if [ $need_locale -eq 1 ]; then
  echo "bootstrap: generating the ru_RU.UTF-8 locale"
  grep -qx 'ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
    echo 'ru_RU.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
