#!/usr/bin/env bash
# A very large design opened in the window, under a display of its own (xvfb-run): the loading
# dialog keeps counting its elapsed time while the file is read, and its Cancel leaves the
# scene and the tree as they were. Screenshots under build/screens/.
# Usage: large_file.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert compare awk

# huge_design <paths>: that many small red strokes, some 95 bytes each; 600,000 take several
# seconds to read on any machine, well within the memory a load may build.
huge_design() {
    awk -v n="$1" 'BEGIN { srand(5); print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300mm\" height=\"200mm\" viewBox=\"0 0 300 200\">"
        for (i = 0; i < n; i++) { x = rand() * 290; y = rand() * 190
            printf "<path d=\"M%.2f,%.2f L%.2f,%.2f C%.2f,%.2f %.2f,%.2f %.2f,%.2f\" stroke=\"red\"/>\n", x, y, x + 5, y, x + 9, y + 2, x + 9, y + 9, x, y + 9 }
        print "</svg>" }'
}

# The window without its status line, which tells of the cancel.
above_status=1200x570+0+0
same_as_before() { ! differs_in "$above_status" "$screens/large_file_before.png" "$1"; }
# The dialog's "Elapsed time" line (its middle band) changed since the first picture.
elapsed_moved() { differs_in 330x24+0+64 "$screens/large_file_dialog_first.png" "$1"; }

case "$case_name" in
cancel_leaves_the_scene)
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100"><rect x="20" y="20" width="40" height="40" fill="none" stroke="blue" stroke-width="2"/></svg>\n' >square.svg
    huge_design 600000 >huge.svg
    "$program" square.svg >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "square.svg")
    [ -n "$id" ] || { fail "no window showing square.svg"; kill $pid; exit 1; }
    screenshot_when "$id" large_file_before 15 "the window stayed blank" true
    open_through_dialog huge.svg || { kill $pid; exit 1; }
    busy=$(find_window "Loading File")
    [ -n "$busy" ] || { fail "no loading dialog"; kill $pid; exit 1; }
    screenshot "$busy" large_file_dialog_first
    # The seconds go on while the file is read: the dialog is painted, the program alive.
    screenshot_when "$busy" large_file_dialog_later 10 "the elapsed time stood still" elapsed_moved
    eval "$(xdotool getwindowgeometry --shell "$busy" | grep -E '^(WIDTH|HEIGHT)=')"
    point_at "$busy" $((WIDTH - 50)) $((HEIGHT - 22))
    xdotool click 1
    for _ in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name 'Loading File' 2>/dev/null)" ] && break
        sleep 0.1
    done
    [ -z "$(xdotool search --onlyvisible --name 'Loading File' 2>/dev/null)" ] ||
        fail "Cancel did not close the loading dialog"
    screenshot_when "$id" large_file_cancelled 15 "the scene or the tree changed" same_as_before
    close_with_ctrl_w "$id" $pid
    grep -q "huge.svg" "$HOME/.Vantrel3" && fail "the cancelled file went into the recent list"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
