#!/usr/bin/env bash
# The project tree and the frame's controls under a display of their own (Xvfb), driven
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

shows_blue_in_tree() { [ "$(blue_in_tree "$1")" -gt 20 ]; }

case "$case_name" in
path_control_with_f8)
    start_window id "Vantrel V3.0"
    screenshot_when "$id" tree_empty 15 "the window stayed blank" true
    [ "$(blue_in_tree "$screens/tree_empty.png")" -eq 0 ] || fail "blue in the tree before the path"
    open_by_key dialog "$id" F8 "Path Entry" 700 400
    screenshot "$dialog" path_entry
    point_at "$dialog" 20 20
    xdotool type --delay 20 "M0,0 L1000,1000"
    xdotool key Return
    screenshot_when "$id" tree_with_path 15 "the typed path is not in the tree in blue" \
        shows_blue_in_tree
    close_with_ctrl_w "$id" $pid
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
