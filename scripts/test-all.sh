#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#   0. the sources in the house style: clang-format changes no line
#   1. g++ build with the Qt window program: unit, command-line and window tests
#   1b. the Debian package made from that build: checked, installed, used and removed
#   2. clang build with AddressSanitizer and UndefinedBehaviorSanitizer
#   3. ThreadSanitizer build
#   4. bounded libFuzzer runs on the info record reader and the PAR2 reader
#   5. the Windows cross build: unit tests and end-to-end tests under Wine and Xvfb, and
#      its zip, unpacked and used
# Build trees go to out/ (or $QV_OUT). Screenshots land in out/gcc/artifacts and
# out/win/artifacts.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${QV_OUT:-$root/out}
jobs=${QV_JOBS:-2}

step() { printf '\n==== %s\n' "$*"; }

step "installing packages"
bash "$root/scripts/install-deps.sh"

step "style: clang-format changes no line of the sources"
(cd "$root" && find bench checks cli common engine shell tests \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror)

build_and_test() {
    local dir=$1
    shift
    # A fresh cache each time: CMake drops every -D given here when an old cache names
    # another compiler, and the stage would then quietly build less than it says.
    rm -f "$out/$dir/CMakeCache.txt"
    cmake -S "$root" -B "$out/$dir" -G Ninja "$@"
    cmake --build "$out/$dir" -j "$jobs"
    ctest --test-dir "$out/$dir" --output-on-failure -j "$jobs"
}

step "g++: engine, command line, shell logic and the Qt window"
build_and_test gcc -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DQV_BUILD_QT=ON

step "the Debian package: lintian, validators, install, use, remove"
bash "$root/tests/package/package_test.sh" "$root" "$out/gcc"

step "clang with address and undefined-behaviour sanitizers"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build_and_test clang-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_SANITIZE=address,undefined -DQV_BUILD_BENCH=OFF

step "thread sanitizer"
TSAN_OPTIONS=halt_on_error=1 \
    build_and_test tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_SANITIZE=thread -DQV_BUILD_BENCH=OFF

step "fuzzing the info record reader and the PAR2 reader"
cmake -S "$root" -B "$out/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DQV_SANITIZE=address,undefined -DQV_BUILD_FUZZ=ON -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build "$out/fuzz" -j "$jobs" --target info_record_fuzzer par2_reader_fuzzer
# fuzz TARGET CORPUS SECONDS: a bounded run from a copy of the corpus.
fuzz() {
    rm -rf "$out/fuzz/$2" && cp -r "$root/tests/fuzz/$2" "$out/fuzz/$2"
    "$out/fuzz/tests/fuzz/$1" -max_total_time="$3" -print_final_stats=1 \
        "$out/fuzz/$2" 2>"$out/fuzz/$1.log" || { tail -50 "$out/fuzz/$1.log"; exit 1; }
    grep -E '^stat::number_of_executed_units' "$out/fuzz/$1.log"
}
fuzz info_record_fuzzer corpus "${QV_FUZZ_SECONDS:-60}"
fuzz par2_reader_fuzzer par2_corpus "${QV_PAR2_FUZZ_SECONDS:-30}"

step "Windows: cross build, unit tests and end-to-end tests under Wine"
QV_LINUX_CLI="$out/gcc/cli/quorvanteline-cli" bash "$root/tests/win32/run-under-wine.sh" "$root" "$out/win"

step "every test passed"
