#!/usr/bin/env bash
# The icon files kept in the repository are exactly what make_icon.py draws.
#
# usage: icon_files_test.sh PYTHON SOURCE_DIR
set -euo pipefail
python=$1
source=$2
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT

"$python" "$source/shell/icon/make_icon.py" "$drawn/quorvanteline.ico"
"$python" "$source/shell/icon/make_icon.py" --png "$drawn"
failed=0
cmp "$drawn/quorvanteline.ico" "$source/shell/icon/quorvanteline.ico" || failed=1
for png in "$drawn"/*.png; do
    cmp "$png" "$source/packaging/linux/icons/$(basename "$png")" || failed=1
done
# And no size is kept that the script no longer draws.
for kept in "$source"/packaging/linux/icons/*.png; do
    [ -e "$drawn/$(basename "$kept")" ] || { echo "not drawn: $kept" >&2; failed=1; }
done
exit "$failed"
