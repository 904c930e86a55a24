#!/usr/bin/env bash
# Every window of the window table, on its real frame with its menu bar, closed one way per
# case: Ctrl+W (where the table gives it; elsewhere the window stays open, and so does the main
# frame), the close box (the close request a window manager sends), and the console's
# `window close`. The Ctrl+W that closes a window reaches no other: the main frame, which has
# the keyboard back as the window goes, runs none of its bindings for that W (the default "w"
# would jog the head). Screenshots land under build/screens/.
# Usage: window_closing.sh <vantrel> <ctrl_w|close_box|console> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"
here="$(dirname "${BASH_SOURCE[0]}")"

source "$here/window.sh"
display_screen=1400x1000x24
on_own_display "$@"
require_tools xdotool import python3

# The window table: registry name | title | how a user opens it | Ctrl+W closes it (the
# accelerator, or the adjustments window's own keys; the buffer view has neither). "key" is a key
# bound to `window open`; the job window comes from the ribbon's Start Job, the property
# windows from a double click on their row of the tree. (The advertisement has no title to
# find it by and opens only at start-up.)
windows=(
    "Navigation|Navigation|key|yes"
    "JobInfo|Job|ribbon|yes"
    "JobSpooler|Spooler|key|yes"
    "Controller|Controller|key|yes"
    "Keymap|Keymap Settings|key|yes"
    "Terminal|Terminal|key|yes"
    "BufferView|BufferView|key|no"
    "Notes|Notes|key|yes"
    "UsbConnect|UsbConnect|key|yes"
    "DeviceManager|Device Manager|key|yes"
    "OperationProperty|Operation Properties|tree 1|yes"
    "PathProperty|Path Properties|tree 4|yes"
    "Preferences|Preferences|key|yes"
    "Settings|Settings|key|yes"
    "Rotary|RotarySettings|key|yes"
    "Alignment|Alignment.|key|yes"
    "Adjustments|Adjustments|key|yes"
    "About|About Vantrel v3.0|key|yes"
    "RasterWizard|Raster Wizard|key|yes"
    "CameraInterface|CameraInterface|key|yes"
)
# Row i opens with Ctrl+Shift and its letter, closes by the console with Ctrl+Alt+Shift and it
# (no S: Ctrl+Shift+S is Save As).
letters=(a b c d e f g h i j k l m n o p q r t u)

# Where the main frame (1200 x 600 at the top left) shows its scene clear of every window,
# which open in the top left corner or centred on it; its ribbon's Start Job; its tree.
scene_x=1150 scene_y=500
start_job=(152 115)
tree_x=127
tree_row() { echo $((182 + 23 * $1)); }

# over_scene <key>: the key pressed over the scene after a click there, so the scene has the
# keyboard as a user's last click left it.
over_scene() {
    point_at "$main" "$scene_x" "$scene_y"
    xdotool click 1
    xdotool key "$1"
}

# open_row <i>: opens the row's window as a user would; prints its id (empty when none came).
open_row() {
    local name title how ctrl_w
    IFS='|' read -r name title how ctrl_w <<<"${windows[$1]}"
    case "$how" in
    key) over_scene "ctrl+shift+${letters[$1]}" ;;
    ribbon)
        point_at "$main" "${start_job[@]}"
        xdotool click 1
        ;;
    tree*)
        xdotool mousemove --window "$main" "$tree_x" "$(tree_row "${how#tree }")" \
            click --repeat 2 --delay 80 1
        ;;
    esac
    find_window "^$title\$"
}

shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# gone_within <title> <seconds>
gone_within() { wait_for "$2" bash -c "! xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1"; }

record() { cat Vantrel-channel-*.txt 2>/dev/null; }

# The design gives the tree an operation and a path; the camera reads a generated video.
printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' \
    '<rect x="40" y="40" width="200" height="120" stroke="#0000ff" fill="none"/></svg>' \
    >design.svg
/usr/bin/python3 "$here/make_camera_video.py" bed.avi || fail "no camera video"
mkdir -p "$HOME"
printf '[1]\ncamera_index=-1\ncamera_uri1=%s\ncamera_fps=10\n' "$scratch/bed.avi" >"$HOME/.Vantrel3"
printf 'channel save console\n' >setup.txt
for i in "${!windows[@]}"; do
    IFS='|' read -r name _ <<<"${windows[$i]}"
    printf 'bind control+shift+%s window open %s\n' "${letters[$i]}" "$name" >>setup.txt
    printf 'bind control+alt+shift+%s window close %s\n' "${letters[$i]}" "$name" >>setup.txt
done
printf 'bind f8 window open About\n' >>setup.txt
start_window main "design.svg" -b setup.txt design.svg
wait_for 30 console_says "bind f8 window open About" || fail "the batch bound no keys"

for i in "${!windows[@]}"; do
    IFS='|' read -r name title how ctrl_w <<<"${windows[$i]}"
    kill -0 "$pid" 2>/dev/null || { fail "the program ended before $name"; break; }
    id=$(open_row "$i")
    if [ -z "$id" ]; then
        fail "$name: opening it ($how) showed no window titled '$title'"
        continue
    fi
    [ "$case_name" = ctrl_w ] && screenshot "$id" "window_closing_$name"
    case "$case_name" in
    ctrl_w)
        point_at "$id" 60 60
        xdotool key ctrl+w
        if [ "$ctrl_w" = yes ]; then
            gone_within "$title" 10 || fail "$name: Ctrl+W did not close it"
        else
            sleep 1
            shown "$title" || fail "$name: Ctrl+W closed a window the table gives no Ctrl+W"
            kill -0 "$pid" 2>/dev/null || fail "$name: Ctrl+W over it closed the program"
        fi
        ;;
    close_box)
        python3 "$here/close_box.py" "$id"
        gone_within "$title" 10 || fail "$name: the close box did not close it"
        ;;
    console)
        over_scene "ctrl+alt+shift+${letters[$i]}"
        gone_within "$title" 10 || fail "$name: window close did not close it"
        ;;
    esac
    # What is still open closes by the console, so the next row starts alone.
    if shown "$title"; then
        over_scene "ctrl+alt+shift+${letters[$i]}"
        gone_within "$title" 10 || fail "$name: it stays open after window close"
    fi
done

# The camera window answers the main frame's bindings: F8 over it opens About.
for i in "${!windows[@]}"; do
    [[ "${windows[$i]}" == CameraInterface* ]] && camera_row=$i
done
if [ "$case_name" = console ]; then
    cam=$(open_row "$camera_row")
    if [ -n "$cam" ]; then
        screenshot "$cam" window_closing_camera_keys
        point_at "$cam" 300 300
        xdotool key F8
        about=$(find_window "^About Vantrel")
        [ -n "$about" ] || fail "F8 over the camera window opened no About window"
        for title in "About Vantrel v3.0" CameraInterface; do
            point_at "$(find_window "^$title\$")" 60 60
            xdotool key ctrl+w
            gone_within "$title" 10 || fail "Ctrl+W did not close $title"
        done
    else
        fail "the camera window did not open again"
    fi
fi

console_says "window open Navigation" || fail "the console record holds no bound line"
if record | grep -q -x -e '+up' -e '-up' -e 'loop up 1mm' -e 'end up 1mm'; then
    fail "a closing key ran the main frame's w binding: $(record | grep -x -e '+up' -e '-up' -e '.*up 1mm' | head -3)"
fi
screenshot "$main" "window_closing_${case_name}_main"
close_with_ctrl_w "$main" "$pid"
exit $((failures > 0))
