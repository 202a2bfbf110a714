#!/usr/bin/env bash
# Builds the Debian package of the program: a Release build of what is
# installed (the programs, skins, images, icons, demo school, manual pages)
# in build/release, then `cpack -G DEB` there. Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) finds the packages of the linked libraries,
# in the programs that file(1) tells apart.
scripts/install-deps.sh dpkg-dev file

build=build/release
# The same build as scripts/run.sh: without tests and benchmarks, everything
# it builds is installed (and orvik-artwork, which draws the images).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_BUILD_TESTS=OFF -DORVIK_BUILD_BENCH=OFF
cmake --build "$build"

rm -f "$build"/orvik-player_*.deb
(cd "$build" && cpack -G DEB)

deb=$(find "$build" -maxdepth 1 -name "orvik-player_*.deb" -print)
if [ -z "$deb" ] || [ "$(printf '%s\n' "$deb" | wc -l)" -ne 1 ]; then
  echo "package.sh: cpack made no single orvik-player_*.deb in $build" >&2
  exit 1
fi
echo "$deb"
