#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when they are missing.
# The package checks need dpkg-dev and file (cpack -G DEB with dpkg-shlibdeps), lintian, appstream,
# bash-completion, man-db and desktop-file-utils; bench/run needs hyperfine and its peers (vipsthumbnail from
# libvips-tools, jhead, exiv2, exiftool).
# Usage: scripts/deps.sh [extra package...]
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libgl-dev
          libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox x11-utils xdotool libimage-exiftool-perl imagemagick libheif-dev libheif-examples libraw-dev libavformat-dev libavcodec-dev libswscale-dev ffmpeg valgrind
          e2fsprogs util-linux zlib1g-dev
          python3-pyatspi at-spi2-core dbus
          hyperfine libvips-tools jhead exiv2
          dpkg-dev file lintian appstream bash-completion man-db desktop-file-utils "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
