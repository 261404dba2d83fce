#!/usr/bin/env bash
# Installs every package the build, the tests, the benchmark and the programs need, from
# Debian's archive. Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    # native builds, tests, sanitizers and the fuzzer
    cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev googletest
    # the house style of the sources, checked before anything is built
    clang-format
    # SHA-256 of the checksum lists, MD5 and CRC-32 of the recovery files (zlib for
    # Linux and for the MinGW build), and par2cmdline, the reference client the recovery
    # files are tested against
    libssl-dev zlib1g-dev libz-mingw-w64-dev par2
    # the judge of the PAR2 arithmetic in the tests: gf-complete's GF(2^16)
    libgf-complete-dev
    # the benchmark's reference tools (split, cat, xargs, sha256sum, openssl dgst)
    coreutils findutils openssl
    # the Linux window program
    qt6-base-dev fonts-liberation
    # the Windows program: cross compiler, Wine, a virtual display and screenshots
    g++-mingw-w64-x86-64 wine xvfb x11-utils imagemagick
    # the packages and their checks: the .deb and its tools, the validators, the manual
    # pages, the opener of the help file, the icon drawing, driving the installed window
    dpkg-dev file lintian desktop-file-utils appstream man-db xdg-utils python3
    xauth xdotool unzip
    # the Windows installer, and the desktop's file types as xdg-mime reads them without a
    # desktop session
    nsis shared-mime-info libfile-mimeinfo-perl
    # the shell completion of the command line and its test
    bash-completion
)

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y "${packages[@]}"
