#!/usr/bin/env bash
# Run as an ordinary user on an X server of its own (xvfb-run): starts the installed window
# program, chooses Help > How To Use with the keyboard as a person would (Alt+H, O), checks
# that the guide was written into the user's data folder and handed to the desktop's opener
# (xdg-open), then ends the program with File > Exit (Alt+F, X).
#
# usage: xvfb-run -a help_as_user.sh
set -euo pipefail

guide="$HOME/.local/share/quorvanteline/How To Use Quorvanteline.txt"
opened="$HOME/opened-files"
rm -rf "$HOME/.local/share/quorvanteline" "$opened"

# The desktop's opener: xdg-open, finding no desktop environment, opens a text file with
# the user's default application for text/plain, here a recorder of what it was given.
mkdir -p "$HOME/.local/share/applications" "$HOME/.config"
cat >"$HOME/record-open" <<RECORDER
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
RECORDER
chmod +x "$HOME/record-open"
cat >"$HOME/.local/share/applications/record-open.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Record Open
Exec=$HOME/record-open %f
MimeType=text/plain;
ENTRY
printf '[Default Applications]\ntext/plain=record-open.desktop\n' >"$HOME/.config/mimeapps.list"

program_pid=""
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# Waits up to a minute for a condition (a command) to hold.
wait_until() {
    for _ in $(seq 1 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
program_running() { kill -0 "$program_pid" 2>/dev/null; }
program_ended() { ! program_running; }
# The main window and, once a menu has dropped down, its popup.
menu_open() { [ "$(xdotool search --onlyvisible --classname '^quorvanteline$' | wc -l)" -ge 2 ]; }

# Opens the menu whose mnemonic is `letter` and chooses the item of mnemonic `item`.
choose() {
    local letter=$1 item=$2
    xdotool key --clearmodifiers "alt+$letter"
    wait_until menu_open || { echo "FAIL: alt+$letter opened no menu" >&2; return 1; }
    xdotool key "$item"
}

quorvanteline &
program_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quorvanteline$' | head -1)
if [ -z "$window" ]; then
    echo "FAIL: the window of the installed program did not appear" >&2
    exit 1
fi
# There is no window manager: the window is given the keyboard directly.
xdotool windowfocus --sync "$window"
choose h o

if ! wait_until test -s "$opened"; then
    echo "FAIL: How To Use handed no file to xdg-open" >&2
    ls -la "$HOME/.local/share/quorvanteline" >&2 || true
    exit 1
fi
failed=0
if [ "$(cat "$opened")" != "$guide" ]; then
    echo "FAIL: xdg-open was given '$(cat "$opened")', not '$guide'" >&2
    failed=1
fi
size=$(stat -c %s "$guide" 2>/dev/null || echo none)
if [ "$size" != 1480 ]; then
    echo "FAIL: the guide in the data folder holds $size bytes, not 1480" >&2
    failed=1
fi
if [ "$(stat -c %a "$(dirname "$guide")")" != 700 ]; then
    echo "FAIL: the data folder the program made is open to others" >&2
    failed=1
fi
echo "guide written and opened: $guide ($size bytes)"

choose f x
if ! wait_until program_ended; then
    echo "FAIL: File > Exit did not end the program" >&2
    exit 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
if [ "$status" -ne 0 ]; then
    echo "FAIL: the program ended with status $status" >&2
    failed=1
fi
echo "the program ended with status $status"
exit "$failed"
