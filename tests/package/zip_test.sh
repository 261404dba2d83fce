#!/usr/bin/env bash
# Makes the Windows download from the MinGW build in BUILD_DIR and tries it as a user would:
# the zip holds one folder with Quorvanteline.exe, quorvanteline-cli.exe, README.txt and
# LICENSE.txt (CR LF line ends), and, unpacked into an empty folder, its quorvanteline-cli.exe splits
# and merges a file under Wine. Runs in the Wine prefix of the environment (WINEPREFIX).
#
# usage: tests/package/zip_test.sh BUILD_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 BUILD_DIR" >&2
    exit 2
fi
BUILD_DIR=$(cd "$1" && pwd -P)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

rm -f "$BUILD_DIR"/Quorvanteline-*.zip
(cd "$BUILD_DIR" && cpack -G ZIP)
zips=("$BUILD_DIR"/Quorvanteline-*-win64.zip)
[ ${#zips[@]} -eq 1 ] && [ -f "${zips[0]}" ] || fail "no single zip in $BUILD_DIR"
zip=${zips[0]}
folder=$(basename "$zip" .zip)
unzip -l "$zip"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zip" -d "$unpacked"
expected=$(printf '%s\n' "$folder/" "$folder/Quorvanteline.exe" "$folder/README.txt" "$folder/LICENSE.txt" \
    "$folder/quorvanteline-cli.exe" | sort)
actual=$(cd "$unpacked" && find . -mindepth 1 | sed 's|^\./||; s|^[^/]*$|&/|' | sort)
[ "$actual" = "$expected" ] || fail "the zip holds:
$actual
and should hold:
$expected"

for text in README.txt LICENSE.txt; do
    lines=$(wc -l <"$unpacked/$folder/$text")
    crlf=$(grep -c $'\r$' "$unpacked/$folder/$text" || true)
    [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
readme="$unpacked/$folder/README.txt"
grep -q '^MIT License' "$unpacked/$folder/LICENSE.txt" || fail "LICENSE.txt does not hold the MIT License"
grep -q 'From the zip, nothing needs installing' "$readme" || fail "README.txt does not say that nothing needs installing"

# The programs stand alone: they import only DLLs that every Windows has (bcrypt.dll, the
# system's cryptography, since Windows Vista).
for program in Quorvanteline.exe quorvanteline-cli.exe; do
    imports=$(x86_64-w64-mingw32-objdump -p "$unpacked/$folder/$program" | sed -n 's/^[[:space:]]*DLL Name: //p' |
        tr '[:upper:]' '[:lower:]' | sort -u)
    [ -n "$imports" ] || fail "$program: no imports found"
    for dll in $imports; do
        case $dll in
        kernel32.dll | user32.dll | gdi32.dll | comdlg32.dll | shell32.dll | msvcrt.dll | bcrypt.dll) ;;
        *) fail "$program needs $dll, which a bare Windows lacks" ;;
        esac
    done
    echo "$program imports" $imports
done

# Wine maps the drive Z: to the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
cli="$unpacked/$folder/quorvanteline-cli.exe"
data="$unpacked/data"
mkdir "$data"
head -c 777777 /dev/urandom >"$data/sample.bin"
wine "$cli" split "$(windows_path "$data/sample.bin")" --parts 5
wine "$cli" merge "$(windows_path "$data/sample_part2.qv")"
cmp "$data/sample.bin" "$data/sample_merged.bin"
echo "the zip's quorvanteline-cli.exe split and merged $(stat -c %s "$data/sample.bin") bytes under Wine"
