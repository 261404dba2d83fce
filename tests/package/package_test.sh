#!/usr/bin/env bash
# Builds the Debian package and tries it as a user would, on this machine:
#   1. builds BUILD_DIR (with the Qt window program) and makes the .deb with CPack;
#   2. lintian (no error and no warning), desktop-file-validate, appstreamcli validate;
#   3. installs it with apt-get, splits and merges a file with the installed
#      quorvanteline-cli, asks xdg-mime (no desktop session, a clean HOME) for the types of
#      a .qv and a .qvo file and for the .qvo type's program, renders both installed
#      manual pages with man's warnings on;
#   4. as an ordinary user, starts the installed window program on an X server of its own
#      and drives How To Use with the keyboard (help_as_user.sh): the guide must land in the
#      user's data folder;
#   5. purges the package and checks that it left nothing in the system's folders, and
#      that xdg-mime no longer knows the set's files.
# Needs root (apt-get, useradd). Creates the user qv-package-test and removes it again.
#
# usage: tests/package/package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 SOURCE_DIR BUILD_DIR" >&2
    exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
    exec sudo bash "$0" "$@"
fi
SOURCE_DIR=$(cd "$1" && pwd -P)
mkdir -p "$2"
BUILD_DIR=$(cd "$2" && pwd -P)
PACKAGE=quorvanteline
TEST_USER=qv-package-test
export DEBIAN_FRONTEND=noninteractive
apt_get() { apt-get -o DPkg::Lock::Timeout=900 "$@"; }

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
user_created=""
cleanup() {
    rm -rf "$work"
    if [ -n "$user_created" ]; then
        userdel -r "$TEST_USER" 2>/dev/null || true
    fi
}
trap cleanup EXIT

step "build and package in $BUILD_DIR"
generator=()
[ -e "$BUILD_DIR/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
cmake -S "$SOURCE_DIR" -B "$BUILD_DIR" "${generator[@]}" -DQV_BUILD_QT=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${QV_JOBS:-2}"
rm -f "$BUILD_DIR"/"$PACKAGE"_*.deb
(cd "$BUILD_DIR" && cpack -G DEB)
debs=("$BUILD_DIR"/"$PACKAGE"_*_"$(dpkg --print-architecture)".deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $BUILD_DIR: ${debs[*]}"
deb=${debs[0]}
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n '/^ Package:/,$p'
dpkg-deb --contents "$deb" | awk '{ print $NF }'

step "lintian"
lintian --fail-on error,warning --display-info "$deb"

step "desktop entry and AppStream metadata"
desktop-file-validate "$SOURCE_DIR/packaging/linux/quorvanteline.desktop"
appstreamcli validate --no-net "$SOURCE_DIR"/packaging/linux/*.metainfo.xml
# The project has no web site: the metadata carries no address a validator would fetch.
if grep -nE '<url|<screenshot|<image' "$SOURCE_DIR"/packaging/linux/*.metainfo.xml; then
    fail "the AppStream metadata names addresses the project does not have (above)"
fi

step "install with apt-get"
if dpkg -s "$PACKAGE" >/dev/null 2>&1; then
    echo "an earlier $PACKAGE is installed: purging it first"
    apt_get purge -y "$PACKAGE"
fi
system_folders=(/usr/bin /usr/share/applications /usr/share/metainfo /usr/share/icons/hicolor
    /usr/share/man/man1 /usr/share/doc /usr/share/lintian/overrides /usr/share/mime)
# Names only: the desktop's caches in these folders may be rebuilt with other content.
snapshot() { find "${system_folders[@]}" -not -name '*.cache' 2>/dev/null | sort; }
snapshot >"$work/before"
apt_get install -y "$deb"
installed=$(dpkg-query -W -f '${Status}' "$PACKAGE")
[ "$installed" = "install ok installed" ] || fail "dpkg says: $installed"
dpkg -L "$PACKAGE" >"$work/files"
for program in quorvanteline quorvanteline-cli; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
done
grep -q '^xdg-utils\b' <(dpkg-query -W -f '${Depends}' "$PACKAGE" | tr ',' '\n' | sed 's/^ *//') ||
    fail "the package does not depend on xdg-utils"

step "the installed quorvanteline-cli splits and merges"
head -c 1234567 /dev/urandom >"$work/sample.bin"
quorvanteline-cli split "$work/sample.bin" --parts 7
quorvanteline-cli verify "$work/sample_part3.qv"
quorvanteline-cli merge "$work/sample_part0.qvo"
cmp "$work/sample.bin" "$work/sample_merged.bin"
echo "merged file equals the original ($(stat -c %s "$work/sample_merged.bin") bytes)"

# What the desktop says of a set's files, as xdg-mime finds it without a desktop session
# (XDG_CURRENT_DESKTOP unset) for a user with nothing of their own (a clean HOME):
# prints the type of a .qv file, of a .qvo file, and the .qvo type's program.
desktop_view() {
    local home
    home=$(mktemp -d "$work/home.XXXXXX")
    local query=(env -u XDG_CURRENT_DESKTOP -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_DATA_DIRS
        -u XDG_CONFIG_DIRS HOME="$home" xdg-mime query)
    "${query[@]}" filetype "$work/sample_part1.qv"
    "${query[@]}" filetype "$work/sample_part0.qvo"
    "${query[@]}" default application/x-quorvanteline-info
}

step "the desktop knows a set's files"
grep -qx 'Exec=quorvanteline %f' /usr/share/applications/quorvanteline.desktop ||
    fail "the installed desktop entry does not hand the program its file"
desktop_view | tee "$work/desktop-installed"
expected_types=$(printf '%s\n' application/x-quorvanteline-part application/x-quorvanteline-info quorvanteline.desktop)
[ "$(cat "$work/desktop-installed")" = "$expected_types" ] || fail "xdg-mime does not know the set's files as above"

step "the installed manual pages"
for page in quorvanteline-cli quorvanteline; do
    path=$(man -w "$page")
    [ "$path" = "/usr/share/man/man1/$page.1.gz" ] || fail "man finds $page at '$path'"
    warnings=$(MANWIDTH=80 man --warnings -l "$path" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
    MANWIDTH=80 man -l "$path" 2>/dev/null | grep -q "^NAME" || fail "man $page renders nothing"
    echo "man $page: $path renders without warnings"
done

step "How To Use of the installed window program, as an ordinary user"
if ! id "$TEST_USER" >/dev/null 2>&1; then
    useradd --create-home --shell /bin/bash "$TEST_USER"
    user_created=yes
fi
user_home=$(getent passwd "$TEST_USER" | cut -d: -f6)
install -m 755 "$SOURCE_DIR/tests/package/help_as_user.sh" "$user_home/help_as_user.sh"
runuser -u "$TEST_USER" -- env -i HOME="$user_home" USER="$TEST_USER" LOGNAME="$TEST_USER" \
    PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    xvfb-run --auto-servernum --server-args='-screen 0 1280x1024x24 -nolisten tcp' \
    "$user_home/help_as_user.sh"
[ ! -e "/usr/bin/How To Use Quorvanteline.txt" ] || fail "the guide was written into /usr/bin"

step "purge leaves nothing behind"
apt_get purge -y "$PACKAGE"
dpkg -s "$PACKAGE" >/dev/null 2>&1 && fail "$PACKAGE is still installed"
left=0
while IFS= read -r path; do
    [ -e "$path" ] || continue
    # A folder that remains must belong to another package, such as /usr/bin.
    if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
        continue
    fi
    echo "left behind: $path" >&2
    left=1
done <"$work/files"
snapshot >"$work/after"
if ! diff "$work/before" "$work/after"; then
    echo "the system's folders differ from before the installation (above)" >&2
    left=1
fi
[ "$left" -eq 0 ] || fail "the package left files behind"
desktop_view | tee "$work/desktop-purged"
if grep -q quorvanteline "$work/desktop-purged"; then
    fail "after the purge the desktop still knows the set's files as above"
fi
echo "removed without a trace: $(wc -l <"$work/files") paths checked"
step "the Debian package passed"
