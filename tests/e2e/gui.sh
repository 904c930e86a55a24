#!/usr/bin/env bash
# The real program with its window, under a display of its own (xvfb-run): it opens,
# shows a loaded design, saves with Ctrl+S and ends with Ctrl+W. Screenshots of what the user
# sees are kept under build/screens/. Usage: gui.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import

case "$case_name" in
window_opens_and_closes)
    "$program" >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "Vantrel V3.0")
    [ -n "$id" ] || { fail "no window titled Vantrel V3.0"; kill $pid; exit 1; }
    screenshot "$id" main_window
    close_with_ctrl_w "$id" $pid
    grep -q '^window_width=1200$' "$HOME/.Vantrel3" || fail "no window_width in the settings file"
    ;;
design_saves_with_ctrl_s)
    printf 'shutdown\n' >stop.txt
    timeout 30 "$program" -z -p "M1000,1000 L5000,1000 L5000,4000 Z" -o design.svg -b stop.txt \
        </dev/null >prep.txt 2>&1 || fail "could not prepare the design"
    grep -o '<path d="[^"]*"' design.svg >before.txt
    [ -s before.txt ] || fail "the prepared design has no path"
    touch -d '2020-01-01' design.svg
    before=$(stat -c %Y design.svg)
    "$program" design.svg >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "design.svg")
    [ -n "$id" ] || { fail "no window showing design.svg"; kill $pid; exit 1; }
    screenshot_when "$id" design_loaded 15 "the window stayed blank" true
    point_at "$id" 600 400
    xdotool key ctrl+s
    wait_for 15 file_written design.svg "$before" ||
        fail "Ctrl+S did not write design.svg (time $(stat -c %Y design.svg), $(stat -c %s design.svg) bytes)"
    close_with_ctrl_w "$id" $pid
    grep -q "^file0=$PWD/design.svg\$" "$HOME/.Vantrel3" || fail "design.svg is not first in the recent list"
    # Loaded and written back, the design holds the same paths.
    grep -o '<path d="[^"]*"' design.svg >after.txt
    cmp -s before.txt after.txt || fail "the saved paths differ: $(diff before.txt after.txt)"
    ;;
chinese_interface)
    printf 'language zh\n' >lang.txt
    "$program" -b lang.txt >out.txt 2>err.txt &
    pid=$!
    # The switch warns that texts already shown keep their language; the frame comes after.
    dialog=$(find_window "Warning")
    [ -n "$dialog" ] || fail "no warning about the language switch"
    xdotool mousemove --window "$dialog" 20 20
    sleep 0.2
    xdotool key Return
    id=$(find_window "Vantrel V3.0")
    [ -n "$id" ] || { fail "no main window"; kill $pid; exit 1; }
    screenshot "$id" chinese_interface
    close_with_ctrl_w "$id" $pid
    grep -q "^language is now: Chinese$" out.txt || fail "the console did not switch: $(cat out.txt)"
    grep -q '^language=1$' "$HOME/.Vantrel3" || fail "language=1 is not stored"
    ;;
device_manager_alone)
    # A stored device that does not boot: the device manager runs alone and ends the program.
    printf '[1]\ndevice_name=halvorn\nautoboot=0\n' >"$HOME/.Vantrel3"
    "$program" >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "Device Manager")
    [ -n "$id" ] || { fail "no device manager"; kill $pid; exit 1; }
    screenshot "$id" device_manager_alone
    close_with_ctrl_w "$id" $pid
    ;;
no_display_with_z)
    printf 'shutdown\n' >stop.txt
    env -u DISPLAY timeout 30 "$program" -z -b stop.txt </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status without a display"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
