#!/usr/bin/env bash
# Speed of the GF(2^16) kernels of PAR2 recovery data: GiB/s per recovery slice for the
# scalar and the SSSE3 kernel, and the time of the rebuild's matrix inversion.
# Usage: bench/gf16_speed.sh [--wine]
#   --wine  also cross-builds it with MinGW-w64 and runs the Windows build under Wine
# Settings: QV_BENCH_BUILD (native build tree, default <repo>/build-bench),
#           QV_BENCH_MINGW_BUILD (default <repo>/build-bench-mingw).
set -euo pipefail

repo_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QV_BENCH_BUILD:-$repo_dir/build-bench}
mingw_dir=${QV_BENCH_MINGW_BUILD:-$repo_dir/build-bench-mingw}

# Configures and builds the benchmark alone in $1; further arguments go to cmake.
build_speed_tool() {
    local dir=$1
    shift
    cmake -S "$repo_dir" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=ON "$@" >/dev/null
    cmake --build "$dir" -j2 --target qv-gf16-speed >/dev/null
}

echo "== Linux ($(uname -m)), $(nproc) cores"
build_speed_tool "$build_dir"
"$build_dir/bench/qv-gf16-speed"

if [ "${1:-}" = "--wine" ]; then
    echo
    echo "== Windows build under Wine"
    build_speed_tool "$mingw_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo_dir/cmake/mingw-w64-x86_64.cmake"
    export WINEPREFIX="$mingw_dir/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
    wine "$mingw_dir/bench/qv-gf16-speed.exe"
    wineserver -k 2>/dev/null || true
fi
