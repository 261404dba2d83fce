#!/usr/bin/env bash
# Makes every package of Quorvanteline from this checkout, building only what ships (the
# programs, no tests and no benchmarks):
#   quorvanteline_VERSION_ARCH.deb       the Debian package (g++, with the Qt window program)
#   Quorvanteline-VERSION-win64.zip      the Windows download (MinGW-w64 cross build)
#   Quorvanteline-VERSION-setup.exe      the Windows installer (makensis)
# and leaves the three in one folder, out/packages (or $QV_OUT/packages), which it names at
# the end. Installs what it needs first (scripts/install-deps.sh, as root or through sudo);
# QV_SKIP_DEPS=1 skips that.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${QV_OUT:-$root/out}
jobs=${QV_JOBS:-2}
linux_build=$out/package-linux
windows_build=$out/package-windows
packages=$out/packages

step() { printf '\n== %s\n' "$*"; }

if [ "${QV_SKIP_DEPS:-}" != 1 ]; then
    step "installing packages"
    bash "$root/scripts/install-deps.sh"
fi

only_what_ships=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF)

step "the Debian package, in $linux_build"
rm -f "$linux_build/CMakeCache.txt"
cmake -S "$root" -B "$linux_build" "${only_what_ships[@]}" -DCMAKE_CXX_COMPILER=g++ -DQV_BUILD_QT=ON
cmake --build "$linux_build" -j "$jobs"
rm -f "$linux_build"/quorvanteline_*.deb
(cd "$linux_build" && cpack -G DEB)

step "the Windows zip and installer, in $windows_build"
rm -f "$windows_build/CMakeCache.txt"
cmake -S "$root" -B "$windows_build" "${only_what_ships[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$windows_build" -j "$jobs"
rm -f "$windows_build"/Quorvanteline-*-win64.zip "$windows_build"/Quorvanteline-*-setup.exe
(cd "$windows_build" && cpack -G ZIP)
cmake --build "$windows_build" --target installer

rm -rf "$packages"
mkdir -p "$packages"
cp "$linux_build"/quorvanteline_*.deb "$windows_build"/Quorvanteline-*-win64.zip \
    "$windows_build"/Quorvanteline-*-setup.exe "$packages"/
step "the packages are in $packages"
ls -l "$packages"
