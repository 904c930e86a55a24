#!/usr/bin/env bash
# The project tree and the frame's controls under a display of their own (xvfb-run), driven
# with xdotool: F8 opens the path dialog, the typed path shows in the tree in blue under
# "Elements" and under its operation. Screenshots land under build/screens/.
# Usage: tree.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert

# blue_in_tree <png>: how many pure blue pixels the tree pane (left of the scene) holds.
blue_in_tree() {
    convert "$1" -crop "190x380+0+160" +repage txt:- | grep -ci '#0000FF'
}

case "$case_name" in
path_control_with_f8)
    "$program" >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "Vantrel V3.0")
    [ -n "$id" ] || { fail "no window titled Vantrel V3.0"; kill $pid; exit 1; }
    sleep 1
    screenshot "$id" tree_empty
    [ "$(blue_in_tree "$screens/tree_empty.png")" -eq 0 ] || fail "blue in the tree before the path"
    xdotool mousemove --window "$id" 700 400
    sleep 0.2
    xdotool key F8
    dialog=$(find_window "Path Entry")
    [ -n "$dialog" ] || { fail "F8 opened no window titled Path Entry"; kill $pid; exit 1; }
    screenshot "$dialog" path_entry
    xdotool mousemove --window "$dialog" 20 20
    sleep 0.2
    xdotool type --delay 20 "M0,0 L1000,1000"
    xdotool key Return
    sleep 1
    screenshot "$id" tree_with_path
    [ "$(blue_in_tree "$screens/tree_with_path.png")" -gt 20 ] ||
        fail "the typed path is not in the tree in blue"
    close_with_ctrl_w "$id" $pid
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
