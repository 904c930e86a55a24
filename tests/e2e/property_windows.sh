#!/usr/bin/env bash
# The property and settings windows under a display of their own (xvfb-run), driven with
# xdotool as a user would: a double click in the tree opens a window, typing goes into its
# fields, and what the window changed is read back from the saved design and the settings
# file. Screenshots land under build/screens/.
# Usage: property_windows.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert compare python3

# Rows of the project tree, in the main frame's pixels (23 pixels a row from the top one).
tree_x=127
tree_row() { echo $((182 + 23 * $1)); }

# open_from_tree <frame> <row> <title>: double-clicks that row of the tree; prints the window.
open_from_tree() {
    xdotool mousemove --window "$1" "$tree_x" "$(tree_row "$2")" click --repeat 2 --delay 80 1
    find_window "$3"
}

# type_into <window> <x> <y> <text>: replaces a field's text and presses Enter.
type_into() {
    point_at "$1" "$2" "$3"
    xdotool click --repeat 3 --delay 50 1
    xdotool key ctrl+a
    xdotool type --delay 20 "$4"
    xdotool key Return
    sleep 0.3
}

case "$case_name" in
operation_speed)
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' \
        '<rect x="40" y="40" width="200" height="120" stroke="#0000ff" fill="none"/></svg>' \
        >design.svg
    "$program" design.svg >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "design.svg")
    [ -n "$id" ] || { fail "no window showing design.svg"; kill $pid; exit 1; }
    screenshot_when "$id" operation_design_loaded 15 "the window stayed blank" true
    op=$(open_from_tree "$id" 1 "Operation Properties")
    [ -n "$op" ] || { fail "double-clicking the Cut operation opened no window"; kill $pid; exit 1; }
    screenshot "$op" operation_opened
    type_into "$op" 57 140 "12.5x"
    # The caret leaves the field, so the picture shows its text alone.
    point_at "$op" 180 140
    xdotool click 1
    screenshot "$op" operation_speed_refused
    differs_in "70x14+18+135" "$screens/operation_opened.png" "$screens/operation_speed_refused.png" &&
        fail "the refused speed left something other than the old value in the field"
    type_into "$op" 57 140 "12.5"
    point_at "$op" 180 140
    xdotool click 1
    screenshot "$op" operation_speed_taken
    differs_in "70x14+18+135" "$screens/operation_opened.png" "$screens/operation_speed_taken.png" ||
        fail "the taken speed is not shown"
    point_at "$op" 200 300
    xdotool key ctrl+w
    wait_for 10 bash -c "! xdotool search --onlyvisible --name 'Operation Properties' >/dev/null" ||
        fail "Ctrl+W did not close the operation window"
    screenshot "$id" operation_tree_after
    xdotool windowfocus "$id"
    close_with_ctrl_w "$id" $pid
    # The live operations are stored when the program ends.
    grep -q '^speed=12.5$' "$HOME/.Vantrel3" ||
        fail "the stored operation has no speed 12.5: $(grep speed "$HOME/.Vantrel3")"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
