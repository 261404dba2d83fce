#!/usr/bin/env bash
# Tries the Windows installer from the MinGW build in BUILD_DIR as a user would, under Wine
# in a fresh prefix of its own, with winemenubuilder.exe disabled so that Wine writes no
# shortcut or file association into this machine's own desktop files:
#   1. the installer's manifest asks for no elevation (asInvoker);
#   2. a silent install (/S): the files, the Start-menu shortcut, the uninstall key, the
#      .qvo association and the PATH entry are there, all for the current user;
#   3. the installed quorvanteline-cli.exe splits and merges a file byte for byte, and the
#      installed window program's How To Use writes its guide beside it (the end-to-end
#      driver, on the X display of the environment);
#   4. a silent uninstall, then wineserver -w (the uninstaller runs on from a copy of
#      itself): no file, shortcut, key or PATH entry is left;
#   5. with a PATH longer than the installer can hold, it installs and uninstalls and
#      leaves the PATH as it is;
#   6. the user's registry is as it was before, the PATH's type (REG_SZ, as setx writes it)
#      included, after an install and an uninstall started through another spelling of the
#      folder (a second drive letter, as subst makes one), after an install through that
#      spelling, and when the uninstaller finds no recorded entry (an older install) and
#      knows the folder by its identity alone.
#
# usage: tests/package/installer_test.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
BUILD_DIR=$(cd "$1" && pwd -P)
DRIVER="$BUILD_DIR/tests/win32/quorvanteline-driver.exe"
step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Wine maps the drive Z: to the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

installers=("$BUILD_DIR"/Quorvanteline-*-setup.exe)
[ ${#installers[@]} -eq 1 ] && [ -f "${installers[0]}" ] || fail "no single installer in $BUILD_DIR"
installer=${installers[0]}
version=$(basename "$installer" | sed 's/^Quorvanteline-\(.*\)-setup\.exe$/\1/')
echo "installer: $installer ($(stat -c %s "$installer") bytes), version $version"

step "the installer asks for no elevation"
levels=$(grep -aoE 'requestedExecutionLevel level="[A-Za-z]+"' "$installer" | sort -u)
echo "$levels"
[ "$levels" = 'requestedExecutionLevel level="asInvoker"' ] || fail "the manifest asks for: $levels"

step "a fresh Wine prefix"
export WINEPREFIX="$BUILD_DIR/installer-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$WINEPREFIX"
cleanup() { wineserver -k 2>/dev/null || true; }
trap cleanup EXIT
wineboot -i
wine reg add 'HKCR\.txt' /ve /t REG_SZ /d txtfile /f >/dev/null
wineserver -w
# The user's folders, as the installer sees them.
folder_of() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')"; }
local_app_data=$(folder_of LOCALAPPDATA)
install_dir="$local_app_data/Programs/Quorvanteline"
install_dir_windows=$(wine cmd /c echo "%LOCALAPPDATA%\\Programs\\Quorvanteline" | tr -d '\r')
shortcut="$(folder_of APPDATA)/Microsoft/Windows/Start Menu/Programs/Quorvanteline.lnk"
user_folder=$(folder_of USERPROFILE)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvanteline'
echo "install folder: $install_dir_windows"
temp_folder=$(folder_of TEMP)
# Every file of the user's folders but the temporary ones (where the uninstaller runs from a
# copy of itself, which Windows removes at the next start), to compare before and after.
user_files() { find "$user_folder" -path "$temp_folder" -prune -o -print | sort; }
user_files >"$BUILD_DIR/installer-before.txt"
# The user's own PATH entries, which the installer adds to and the uninstaller keeps.
own_path='C:\tools;C:\Program Files\other'
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$own_path" /f >/dev/null
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v name="$2" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
reg_default() { wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | awk '/REG_SZ/ { sub(/.*REG_SZ +/, ""); print }'; }
user_path() { reg_value 'HKCU\Environment' Path; }

step "silent install"
wine "$installer" /S
wineserver -w
for file in Quorvanteline.exe quorvanteline-cli.exe README.txt LICENSE.txt Uninstall.exe; do
    [ -f "$install_dir/$file" ] || fail "$file is not in $install_dir"
done
ls -l "$install_dir"
[ -f "$shortcut" ] || fail "no Start-menu shortcut at $shortcut"
echo "shortcut: $shortcut"
wine reg query "$uninstall_key" | tr -d '\r'
[ "$(reg_value "$uninstall_key" DisplayName)" = Quorvanteline ] || fail "the uninstall key has no display name"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "the uninstall key has no version $version"
[ "$(reg_value "$uninstall_key" Publisher)" = "Lena Quorvant" ] || fail "the uninstall key names no publisher"
[ -n "$(reg_value "$uninstall_key" EstimatedSize)" ] || fail "the uninstall key gives no size"
[ "$(reg_value "$uninstall_key" UninstallString)" = "\"$install_dir_windows\\Uninstall.exe\"" ] ||
    fail "the uninstall key does not name the uninstaller"
file_type=$(reg_default 'HKCU\Software\Classes\.qvo')
[ "$file_type" = Quorvanteline.InfoFile ] || fail ".qvo is tied to '$file_type'"
open_command=$(reg_default 'HKCU\Software\Classes\Quorvanteline.InfoFile\shell\open\command')
echo ".qvo opens with: $open_command"
[ "$open_command" = "\"$install_dir_windows\\Quorvanteline.exe\" \"%1\"" ] || fail ".qvo does not open the program"
echo "PATH of the user: $(user_path)"
tr ';' '\n' <<<"$(user_path)" | grep -qixF "$install_dir_windows" || fail "the install folder is not on the user's PATH"
if wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvanteline' >/dev/null 2>&1; then
    fail "the installer wrote below HKEY_LOCAL_MACHINE"
fi

step "the installed quorvanteline-cli.exe splits and merges"
data=$(mktemp -d)
trap 'cleanup; rm -rf "$data"' EXIT
head -c 654321 /dev/urandom >"$data/sample.bin"
wine "$install_dir/quorvanteline-cli.exe" split "$(windows_path "$data/sample.bin")" --parts 4
wine "$install_dir/quorvanteline-cli.exe" merge "$(windows_path "$data/sample_part0.qvo")"
cmp "$data/sample.bin" "$data/sample_merged.bin"
echo "the installed quorvanteline-cli.exe split and merged $(stat -c %s "$data/sample.bin") bytes"

step "How To Use of the installed window program"
wine "$DRIVER" help "$install_dir_windows\\Quorvanteline.exe" \
    2> >(grep -v 'FS volume label and serial are not available' >&2)
[ -f "$install_dir/How To Use Quorvanteline.txt" ] || fail "no guide beside the installed program"
wineserver -w

step "silent uninstall"
wine "$install_dir/Uninstall.exe" /S
wineserver -w
[ ! -e "$install_dir" ] || fail "the install folder is still there: $(ls -A "$install_dir")"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
for key in "$uninstall_key" 'HKCU\Software\Classes\.qvo' 'HKCU\Software\Classes\Quorvanteline.InfoFile'; do
    if wine reg query "$key" >/dev/null 2>&1; then
        fail "$key is still there"
    fi
done
[ "$(user_path)" = "$own_path" ] || fail "the user's PATH is '$(user_path)', it was '$own_path'"
user_files >"$BUILD_DIR/installer-after.txt"
diff "$BUILD_DIR/installer-before.txt" "$BUILD_DIR/installer-after.txt" ||
    fail "the user's folders differ from before the installation (above)"
echo "uninstalled without a trace"

step "a PATH longer than the installer can hold is left as it is"
long_path="C:\\$(head -c 1100 /dev/zero | tr '\0' 'p')"
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
wine "$installer" /S
wineserver -w
[ -f "$install_dir/quorvanteline-cli.exe" ] || fail "with a long PATH, nothing was installed"
[ "$(user_path)" = "$long_path" ] || fail "the installer changed a PATH it cannot hold"
wine "$install_dir/Uninstall.exe" /S
wineserver -w
[ ! -e "$install_dir" ] || fail "the install folder is still there"
[ "$(user_path)" = "$long_path" ] || fail "the uninstaller changed a PATH it cannot hold"
echo "a PATH of ${#long_path} characters was left as it is"

step "the user's registry as it was, through another spelling of the folder"
# A second drive letter for the folder that holds the install folder, as subst makes one.
ln -sfn "$local_app_data/Programs" "$WINEPREFIX/dosdevices/q:"
other_spelling='Q:\Quorvanteline'
# The user's registry (HKEY_CURRENT_USER) as text, without what Wine itself keeps changing.
user_registry() {
    rm -f "$data/registry.reg"
    wine regedit /E "$(windows_path "$data/registry.reg")" HKEY_CURRENT_USER
    iconv -f UTF-16 -t UTF-8 "$data/registry.reg" | tr -d '\r' |
        awk '/^\[/ { volatile = ($0 ~ /\\(Wine|Microsoft\\Windows\\CurrentVersion\\Explorer|Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows)/) } !volatile'
}
path_type() { wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | awk '$1 == "Path" { print $2 }'; }
# install_and_remove NAME INSTALL_ARGS UNINSTALLER [forget]: installs, checks that the folder
# is on the PATH in the type it had, uninstalls through UNINSTALLER (a Windows path) and
# compares the registry with before. With "forget" the recorded entry is taken away first.
install_and_remove() {
    local name=$1 install_args=$2 uninstaller=$3 forget=${4:-}
    local type_before
    type_before=$(path_type)
    user_registry >"$BUILD_DIR/installer-registry-before.txt"
    # shellcheck disable=SC2086
    wine "$installer" /S $install_args
    wineserver -w
    [ "$(path_type)" = "$type_before" ] || fail "$name: the install made the PATH $(path_type), it was $type_before"
    [ "$(user_path)" != "$own_path" ] || fail "$name: the install added nothing to the PATH"
    if [ "$forget" = forget ]; then
        wine reg delete "$uninstall_key" /v PathEntry /f >/dev/null
    fi
    wine "$uninstaller" /S
    wineserver -w
    [ "$(user_path)" = "$own_path" ] || fail "$name: the PATH is '$(user_path)', it was '$own_path'"
    [ "$(path_type)" = "$type_before" ] || fail "$name: the PATH became $(path_type), it was $type_before"
    user_registry >"$BUILD_DIR/installer-registry-after.txt"
    diff "$BUILD_DIR/installer-registry-before.txt" "$BUILD_DIR/installer-registry-after.txt" ||
        fail "$name: the user's registry differs from before (above)"
    echo "$name: the registry is as it was, the PATH $type_before"
}
wine reg add 'HKCU\Environment' /v Path /t REG_SZ /d "$own_path" /f >/dev/null
install_and_remove "REG_SZ PATH, uninstalled through Q:" "" "$other_spelling\\Uninstall.exe"
install_and_remove "REG_SZ PATH, installed through Q:" "/D=$other_spelling" "$install_dir_windows\\Uninstall.exe"
wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$own_path" /f >/dev/null
install_and_remove "no recorded entry, uninstalled through Q:" "" "$other_spelling\\Uninstall.exe" forget
rm "$WINEPREFIX/dosdevices/q:"
