#!/usr/bin/env bash
# The number fields of the tool windows under a display of their own (Xvfb), typed into with
# xdotool as a user would: whatever is typed, a field stores the number typed, its whole part
# or nothing (the old value stays), never a value nobody typed; and a window closed with a
# text still in its field stores it. What was stored is read back from the console's `set`
# listing and the settings file. Screenshots land under build/screens/.
# Usage: number_fields.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert compare python3

# start_gui <batch lines>: the program with that batch, the console recorded, F9 bound to the
# `set` listing.
start_gui() {
    printf 'channel save console\nbind f9 set\n%b' "$1" >batch.txt
    "$program" -b batch.txt >out.txt 2>err.txt &
    pid=$!
    main=$(find_window "Vantrel V3.0")
    [ -n "$main" ] || { fail "no main window"; kill "$pid"; exit 1; }
    wait_for 15 console_says "bind f9 set" || fail "the batch did not bind F9"
}
stop_gui() {
    close_with_ctrl_w "$main" "$pid"
}

# press_key <key>: the key over the main frame, right of the bed and of every tool window (they
# open in the top left corner), after a click that gives the scene the keys back.
press_key() {
    point_at "$main" 1000 450
    xdotool click 1
    xdotool key "${1^^}"
}

# close_window <window> <title>: Ctrl+W over it, and it is gone.
close_window() {
    point_at "$1" 20 200
    xdotool key ctrl+w
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$2\$' >/dev/null" ||
        fail "Ctrl+W did not close $2"
}

# window_of <title>: the tool window of that title (exactly), or the case ends failed.
window_of() {
    local id
    id=$(find_window "^$1\$")
    [ -n "$id" ] || { fail "no window titled $1"; kill "$pid"; exit 1; }
    echo "$id"
}

click_at() {
    point_at "$1" "$2" "$3" && xdotool click --repeat "${4:-1}" --delay 80 1
}

# enter_text <window> <x> <y> <text> [<x> <y>]: the field's text replaced (an empty text clears
# it), and the field left with Tab, or with a click at the place given.
enter_text() {
    click_at "$1" "$2" "$3" 3
    xdotool key ctrl+a BackSpace
    [ -z "$4" ] || xdotool type --delay 20 -- "$4"
    if [ $# -gt 4 ]; then
        click_at "$1" "$5" "$6"
    else
        xdotool key Tab
    fi
    sleep 0.3
}

# listed <key>: the device's value of that key in a fresh `set` listing (F9 over the main
# frame), as the console writes it.
listing_count() { cat Vantrel-channel-*.txt 2>/dev/null | grep -c -F '"bed_width" := '; }
listed() {
    local before
    before=$(listing_count)
    press_key f9
    wait_for 10 bash -c "[ \$(cat Vantrel-channel-*.txt | grep -c -F '\"bed_width\" := ') -gt $before ]" ||
        fail "F9 gave no listing"
    grep -F "\"$1\" := " Vantrel-channel-*.txt | tail -1 | sed 's/^.* := //'
}

# image_design: a 20 x 10 black picture at (30, 40), alone in the design.
image_design() {
    convert -size 20x10 xc:black picture.png
    python3 - <<'PY'
import base64
png = base64.b64encode(open("picture.png", "rb").read()).decode()
open("image.svg", "w").write(
    '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
    'width="400" height="300"><image x="30" y="40" width="20" height="10" '
    'xlink:href="data:image/png;base64,%s"/></svg>' % png)
PY
}

# The texts every field is given, in this order, and what each field then holds: the old
# value, or the number typed (cut to its whole part where the field holds whole millimetres).
texts=("" "abc" "310.7" "-5" "99999999999999999999")

# expect_table <name> <window> <x> <y> <key> <stored>...: each text typed into the field at
# x,y, then the key's listed value is the stored value of the same place.
expect_table() {
    local name=$1 window=$2 x=$3 y=$4 key=$5 i got
    shift 5
    local stored=("$@")
    screenshot "$window" "numbers_${name}_before"
    for i in "${!texts[@]}"; do
        enter_text "$window" "$x" "$y" "${texts[i]}"
        screenshot "$window" "numbers_${name}_$i"
        got=$(listed "$key")
        [ "$got" = "${stored[i]}" ] ||
            fail "$name: '${texts[i]}' left $key '$got', not '${stored[i]}'"
    done
}

bed_width_field=(150 118)
bed_height_field=(150 157)
bed_heights=(210 210 310 310 310)
# The image window's dots-per-pixel field, and the DPI list beside it, as a crop (WxH+X+Y).
dpp_crop=130x40+66+14

# group_value <group> <key>: the key's value in that group of the settings file.
group_value() {
    awk -v group="[$1]" -v key="$2" '$0 == group { on = 1; next } /^\[/ { on = 0 }
        on && index($0, key "=") == 1 { print substr($0, length(key) + 2) }' "$HOME/.Vantrel3"
}

case "$case_name" in
typed_numbers)
    image_design
    start_gui 'load image.svg\nbind f11 window open Navigation\nbind f12 window open Controller\n'
    wait_for 15 console_says "bind f12 window open Controller" || fail "the batch did not bind F12"

    # The jog distance, in the mils box; a press of "right" then moves by what it holds.
    press_key f11
    navigation=$(window_of Navigation)
    expect_table jog "$navigation" 85 34 navigate_jog 394.0 394.0 310.7 310.7 310.7
    click_at "$navigation" 112 146
    wait_for 10 console_says "move_relative 310 0" || fail "the right button did not jog 310"
    close_window "$navigation" Navigation

    # The controller's write buffer limit: whole numbers from 1.
    press_key f12
    controller=$(window_of Controller)
    expect_table buffer "$controller" 385 237 buffer_max 900 900 900 900 900
    enter_text "$controller" 385 237 2000
    [ "$(listed buffer_max)" = 2000 ] || fail "the buffer limit did not take 2000"
    close_window "$controller" Controller

    # The device manager's bed height, in the change dialog of device 1: each text, then Ok.
    click_at "$main" 280 115
    manager=$(window_of "Device Manager")
    for i in "${!texts[@]}"; do
        xdotool windowraise "$manager"
        click_at "$manager" 100 39 2
        dialog=$(other_window "Device Manager" "$manager")
        [ -n "$dialog" ] || { fail "activating device 1 opened no change dialog"; break; }
        # Without a window manager the pointer does not give a second dialog the focus.
        xdotool windowfocus "$dialog"
        enter_text "$dialog" "${bed_height_field[@]}" "${texts[i]}"
        screenshot "$dialog" "numbers_bed_$i"
        eval "$(xdotool getwindowgeometry --shell "$dialog" | grep '^WIDTH=')"
        click_at "$dialog" $((WIDTH - 132)) 278
        wait_for 10 closed "$dialog" || fail "Ok did not close the change dialog"
        got=$(listed bed_height)
        [ "$got" = "${bed_heights[i]}" ] ||
            fail "bed: '${texts[i]}' left bed_height '$got', not '${bed_heights[i]}'"
    done
    # The main frame took the keys for the listing and stands over the manager's OK now.
    xdotool windowraise "$manager"
    screenshot "$manager" numbers_bed_manager
    click_at "$manager" 765 315 # OK
    wait_for 10 closed "$manager" || fail "OK did not close the device manager"
    [ "$(group_value 1 bed_height)" = 310 ] || fail "the stored bed_height is '$(group_value 1 bed_height)'"

    # The image's dots per pixel, from 1 to 63: every text of the table is refused, so the
    # field shows its step as before; 8 is taken.
    xdotool mousemove --window "$main" 127 251 click --repeat 2 --delay 80 1
    image=$(window_of "Image Properties")
    xdotool windowfocus "$image"
    # The picture to compare with: the step as it stands, left with Tab as every text is.
    enter_text "$image" 130 24 1
    point_at "$image" 150 150
    screenshot "$image" numbers_dpp_before
    for i in "${!texts[@]}"; do
        enter_text "$image" 130 24 "${texts[i]}"
        point_at "$image" 150 150
        screenshot "$image" "numbers_dpp_$i"
        differs_in "$dpp_crop" "$screens/numbers_dpp_before.png" "$screens/numbers_dpp_$i.png" &&
            fail "dots per pixel: '${texts[i]}' left something other than the old step"
    done
    enter_text "$image" 130 24 8
    point_at "$image" 150 150
    screenshot "$image" numbers_dpp_8
    differs_in "$dpp_crop" "$screens/numbers_dpp_before.png" "$screens/numbers_dpp_8.png" ||
        fail "dots per pixel did not take 8"
    close_window "$image" "Image Properties"

    stop_gui
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
