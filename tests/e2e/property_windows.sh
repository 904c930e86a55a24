#!/usr/bin/env bash
# The property and settings windows under a display of their own (Xvfb), driven with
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
    xdotool type --delay 20 -- "$4"
    xdotool key Return
    sleep 0.3
}

# start_with <design> <console line>...: the program on that design (none for "") with each
# line bound to a key of its own, F9, F11, F12, F2 and F3 in that order (F10 opens the menu
# bar, F5 to F8 move between panes), after the lines of $setup_lines; the console is recorded
# so that what a bound listing answers can be read back. Sets $pid and $main.
binding_keys=(f9 f11 f12 f2 f3)
start_with() {
    local design=$1 i=0
    shift
    printf 'channel save console\n%s' "${setup_lines:-}" >setup.txt
    for line in "$@"; do
        printf 'bind %s %s\n' "${binding_keys[i]}" "$line" >>setup.txt
        i=$((i + 1))
    done
    start_window main "Vantrel V3.0" -b setup.txt ${design:+"$design"}
    screenshot_when "$main" "${case_name}_started" 15 "the window stayed blank" true
    # The batch runs once the window is up: its last binding must be in place before a key.
    [ $# -eq 0 ] || wait_for 15 console_says "$(tail -1 setup.txt)" ||
        fail "the batch did not bind its keys: $(cat Vantrel-channel-*.txt)"
}

# press <n>: the key of the n-th bound line (from 1), pressed over the scene right of the bed
# and of every property window (they all open in the top left corner); a click there first
# gives the scene the keys back from the ribbon.
press() {
    point_at "$main" 1000 450
    xdotool click 1
    local key=${binding_keys[$1 - 1]}
    xdotool key "${key^^}"
}

# close_window <window> <title> [<y>]: Ctrl+W with the pointer at 20,<y> (200) over it, and it
# is gone.
close_window() {
    point_at "$1" 20 "${3:-200}"
    xdotool key ctrl+w
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^$2\$' >/dev/null" ||
        fail "Ctrl+W did not close $2"
}

# save_design <name>: Ctrl+S over the main window saves the design as that name in its folder.
save_design() { save_through_dialog "$main" 1000 450 "$1"; }

# svg_check <file> <python expression over `root` and `ns`>: the saved design read back with
# an XML reader.
svg_check() {
    python3 - "$1" "$2" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
ns = "{http://www.w3.org/2000/svg}"
sys.exit(0 if eval(sys.argv[2]) else 1)
PY
}

# pick_from_list <window> <x> <y> <entry y>: opens the drop-down list at x,y and clicks the
# entry that the open list shows at <entry y> (window pixels; the list opens over the control).
pick_from_list() {
    point_at "$1" "$2" "$3"
    xdotool click 1
    sleep 0.5
    xdotool mousemove --window "$1" "$2" "$4" click 1
    sleep 0.3
}

# cells_differ <png> <crop> <crop>: two crops of one picture (of one size) differ.
cells_differ() {
    convert "$1" -crop "$2" +repage "$screens/.cell_a.$$.png" &&
        convert "$1" -crop "$3" +repage "$screens/.cell_b.$$.png" || return 1
    differs_in "${2%%+*}+0+0" "$screens/.cell_a.$$.png" "$screens/.cell_b.$$.png"
    local differ=$?
    rm -f "$screens/.cell_a.$$.png" "$screens/.cell_b.$$.png"
    return $differ
}

# The spooler's list: its columns' left edges and widths, its rows' height from the first.
spooler_title=Spooler
# spooler_layout <png>: spooler_columns and spooler_widths from the list's vertical rules,
# read under its first row: the columns widen to fit their texts.
spooler_layout() {
    local rules
    rules=($(convert "$1" -crop 661x1+0+47 +repage txt:- |
        awk -F'[ ,:]+' 'NR > 1 && $0 !~ /#FFFFFF/ { print $1 }'))
    spooler_columns=(0)
    spooler_widths=()
    local left=0 x
    for x in "${rules[@]}"; do
        spooler_widths+=($((x - left)))
        spooler_columns+=($((x + 1)))
        left=$((x + 1))
    done
}
spooler_cell() { # <column> <row>: the cell's crop, inside its borders
    echo "$((spooler_widths[$1] - 4))x18+$((spooler_columns[$1] + 2))+$((27 + 23 * $2))"
}

# shows_text <png> <crop>: the crop holds dark strokes (a field's text), not a bare field.
shows_text() {
    convert "$1" -crop "$2" +repage -colorspace gray -threshold 40% -format '%[fx:mean]' info: |
        awk '{ exit !($1 < 0.99) }'
}

# pixels_of <png> <crop> <colour>: how many pixels of that colour (#RRGGBB) the crop holds.
pixels_of() {
    convert "$1" -crop "$2" +repage txt:- | grep -ci "$3"
}

# expect_pixels <screenshot> <crop> <colour> <test> <count> <failure>: the count of that colour's
# pixels in the crop of $screens/<screenshot>.png passes `[ count <test> <count> ]`.
expect_pixels() {
    [ "$(pixels_of "$screens/$1.png" "$2" "$3")" "$4" "$5" ] || fail "$6"
}

# The raster step field of the operation window, shown for the kind Raster.
raster_step_x=210
raster_step_y=194
raster_step_crop=70x14+132+187
# The Advanced check with the raster box shown.
advanced_y=504

# The ribbon's tabs.
home_tab_x=78
position_tab_x=143

design_with_blue_rect() {
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' \
        '<rect x="40" y="40" width="200" height="120" stroke="#0000ff" fill="none"/></svg>' \
        >design.svg
}

case "$case_name" in
operation_speed)
    design_with_blue_rect
    start_with design.svg
    op=$(open_from_tree "$main" 1 "Operation Properties")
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
    close_window "$op" "Operation Properties" 300
    screenshot "$main" operation_tree_after
    save_design saved.svg
    svg_check saved.svg "[o.get('speed') for o in root.iter(ns + 'operation')] == ['12.5']" ||
        fail "the saved operation has no speed 12.5: $(grep -o 'speed="[^"]*"' saved.svg)"
    close_with_ctrl_w "$main" $pid
    # The live operations are stored when the program ends.
    grep -q '^speed=12.5$' "$HOME/.Vantrel3" ||
        fail "the stored operation has no speed 12.5: $(grep speed "$HOME/.Vantrel3")"
    ;;
spooler_row_speed)
    design_with_blue_rect
    # The plotter holds its first job: its controller is paused, so nothing drains the buffer,
    # and the interpreter writes no more once the buffer holds more than its smallest limit,
    # one byte. The jobs spooled after it stay in the spooler's list. The pause also keeps the
    # controller from opening the port: there is no plotter, and its attempts would end in a
    # message box within seconds, which takes the keys from every window while the case is
    # still at work.
    setup_lines=$'set buffer_max 1\ncontrol Realtime Pause\n'
    start_with design.svg "plan start" "window open JobSpooler"
    press 1
    press 1
    op=$(open_from_tree "$main" 1 "Operation Properties")
    [ -n "$op" ] || { fail "double-clicking the Cut operation opened no window"; kill $pid; exit 1; }
    type_into "$op" 57 140 "12.5"
    close_window "$op" "Operation Properties" 300
    # The next job carries the new speed: in the spooler's list its speed cell differs from
    # the one of the job queued before the edit, while their kind cells read alike.
    press 1
    press 2
    spooler=$(find_window "^$spooler_title\$")
    [ -n "$spooler" ] || { fail "no spooler window"; kill $pid; exit 1; }
    screenshot "$spooler" operation_spooler_rows
    rows=$screens/operation_spooler_rows.png
    spooler_layout "$rows"
    [ "${#spooler_widths[@]}" -ge 6 ] || fail "the spooler's columns were not found"
    cells_differ "$rows" "$(spooler_cell 4 0)" "$(spooler_cell 4 1)" &&
        fail "the two jobs' kinds read differently: the rows are not where they were looked for"
    cells_differ "$rows" "$(spooler_cell 5 0)" "$(spooler_cell 5 1)" ||
        fail "the job spooled after the edit shows the old speed"
    close_window "$spooler" "$spooler_title" 300
    # The held job never ends.
    kill $pid
    wait $pid
    ;;
operation_kind_and_advanced)
    # "Image" shows "Pass Through" in place of the raster step, "Raster" the step again;
    # "Advanced" widens the frame to 612 pixels and back to 350.
    design_with_blue_rect
    start_with design.svg
    op=$(open_from_tree "$main" 1 "Operation Properties")
    [ -n "$op" ] || { fail "double-clicking the Cut operation opened no window"; kill $pid; exit 1; }
    # Each kind list opens with the shown kind over its field, the others 29 pixels apart.
    pick_from_list "$op" 88 38 67 # Cut -> Raster
    screenshot "$op" kind_raster
    pick_from_list "$op" 88 38 67 # Raster -> Image
    screenshot "$op" kind_image
    differs_in "$raster_step_crop" "$screens/kind_raster.png" "$screens/kind_image.png" ||
        fail "Image shows the raster step"
    pick_from_list "$op" 88 38 9 # Image -> Raster
    screenshot "$op" kind_raster_again
    differs_in "$raster_step_crop" "$screens/kind_raster.png" "$screens/kind_raster_again.png" &&
        fail "Raster does not show the step again"
    frame_width() { xdotool getwindowgeometry --shell "$op" | sed -n 's/^WIDTH=//p'; }
    [ "$(frame_width)" = 350 ] || fail "the frame is $(frame_width) wide, not 350"
    point_at "$op" 82 "$advanced_y"
    xdotool click 1
    wait_for 5 test "$(frame_width)" = 612 || fail "Advanced made the frame $(frame_width) wide"
    screenshot "$op" kind_advanced
    point_at "$op" 82 "$advanced_y"
    xdotool click 1
    wait_for 5 test "$(frame_width)" = 350 || fail "the frame stayed $(frame_width) wide"
    pick_from_list "$op" 88 38 9 # Raster -> Cut
    close_window "$op" "Operation Properties" 300
    close_with_ctrl_w "$main" $pid
    ;;
operation_passes)
    # The passes change the cut: the advanced half shows them, the check enables the count, a
    # count typed there is the operation's, and the saved design keeps it.
    design_with_blue_rect
    start_with design.svg
    op=$(open_from_tree "$main" 1 "Operation Properties")
    [ -n "$op" ] || { fail "double-clicking the Cut operation opened no window"; kill $pid; exit 1; }
    point_at "$op" 82 172
    xdotool click 1
    screenshot "$op" passes_advanced
    # The check, then the count it enables.
    point_at "$op" 302 269
    xdotool click 1
    type_into "$op" 440 297 3
    point_at "$op" 180 400
    xdotool click 1
    screenshot "$op" passes_three
    differs_in 300x20+300+288 "$screens/passes_advanced.png" "$screens/passes_three.png" ||
        fail "the count shows no new passes"
    close_window "$op" "Operation Properties" 400
    save_design passes.svg
    svg_check passes.svg "[(o.get('passes'), o.get('passes_custom')) for o in root.iter(ns + 'operation')] == [('3', 'True')]" ||
        fail "the saved operation has no 3 passes: $(grep -o 'passes[_a-z]*="[^"]*"' passes.svg)"
    close_with_ctrl_w "$main" $pid
    ;;
path_red_stroke)
    # The blue path of the design, under the Cut operation and under Elements.
    design_with_blue_rect
    start_with design.svg
    expect_pixels path_red_stroke_started 190x200+0+170 '#0000FF' -gt 20 \
        "the blue path is not in the tree"
    path=$(open_from_tree "$main" 4 "Path Properties")
    [ -n "$path" ] || { fail "double-clicking the path opened no window"; kill $pid; exit 1; }
    screenshot "$path" path_opened
    # The red button, second of the stroke box.
    point_at "$path" 70 97
    xdotool click 1
    screenshot "$path" path_red
    expect_pixels path_red 200x20+4+6 '#FF0000' -gt 100 "the id field did not turn red"
    close_window "$path" "Path Properties"
    screenshot "$main" path_red_in_tree
    # Declassified and classified again: red under the operation, no blue left anywhere.
    expect_pixels path_red_in_tree 190x200+0+170 '#0000FF' -eq 0 \
        "the path is still blue in the tree"
    expect_pixels path_red_in_tree 120x16+80+220 '#FF0000' -gt 20 \
        "the path under the operation is not red"
    close_with_ctrl_w "$main" $pid
    ;;
text_edit)
    # The text typed into the text window is the element's text: the saved design holds it.
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' \
        '<text x="40" y="80" font-size="30" fill="#0000ff" stroke="#0000ff">Hello</text></svg>' \
        >text.svg
    start_with text.svg
    text=$(open_from_tree "$main" 4 "Text Properties")
    [ -n "$text" ] || { fail "double-clicking the text opened no window"; kill $pid; exit 1; }
    screenshot "$text" text_opened
    type_into "$text" 150 16 "Bonjour"
    screenshot "$text" text_typed
    # The preview label under the field follows.
    differs_in "200x40+60+40" "$screens/text_opened.png" "$screens/text_typed.png" ||
        fail "the preview label did not follow the text"
    close_window "$text" "Text Properties"
    save_design saved.svg
    svg_check saved.svg "[t.text for t in root.iter(ns + 'text')] == ['Bonjour']" ||
        fail "the saved text is not Bonjour: $(grep -o '<text[^<]*' saved.svg)"
    close_with_ctrl_w "$main" $pid
    ;;
image_dpi)
    # A 20 x 10 picture turned by 45 degrees: DPI 125 makes each pixel 8 scene units square,
    # unturned, where it stood.
    convert -size 20x10 xc:black picture.png
    python3 - <<'PY'
import base64
png = base64.b64encode(open("picture.png", "rb").read()).decode()
open("image.svg", "w").write(
    '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
    'width="400" height="300"><image x="0" y="0" width="20" height="10" '
    'transform="translate(30,40) rotate(45)" xlink:href="data:image/png;base64,%s"/></svg>' % png)
PY
    start_with image.svg
    image=$(open_from_tree "$main" 4 "Image Properties")
    [ -n "$image" ] || { fail "double-clicking the image opened no window"; kill $pid; exit 1; }
    screenshot "$image" image_opened
    # "125" is the eighth entry of the DPI list, which opens below the field.
    pick_from_list "$image" 254 58 297
    point_at "$image" 150 150
    screenshot "$image" image_dpi_125
    differs_in "130x20+66+14" "$screens/image_opened.png" "$screens/image_dpi_125.png" ||
        fail "the DPP field does not show the step of DPI 125"
    close_window "$image" "Image Properties"
    save_design saved.svg
    # The saved design is in pixels at 96 per inch: 8 scene units are 0.768 pixels.
    svg_check saved.svg "[[round(float(n), 6) for n in i.get('transform')[7:-1].split(',')]
        for i in root.iter(ns + 'image')] == [[0.768, 0, 0, 0.768, 30, 40]]" ||
        fail "the saved image has another matrix: $(grep -o 'transform="[^"]*"' saved.svg)"
    close_with_ctrl_w "$main" $pid
    ;;
settings_units)
    design_with_blue_rect
    start_with design.svg "window open Settings"
    point_at "$main" "$position_tab_x" 38
    xdotool click 1
    screenshot "$main" units_position_mm
    point_at "$main" "$home_tab_x" 38
    xdotool click 1
    press 1
    settings=$(find_window "^Settings$")
    [ -n "$settings" ] || { fail "no Settings window"; kill $pid; exit 1; }
    screenshot "$settings" settings_opened
    # The units stand in one row of radio buttons; "inch" is the third.
    point_at "$settings" 126 30
    xdotool click 1
    screenshot "$settings" settings_inch
    differs_in "230x22+2+20" "$screens/settings_opened.png" "$screens/settings_inch.png" ||
        fail "the inch button was not chosen"
    # The mouse options are one check list; its first entry pans with the wheel.
    point_at "$settings" 262 16
    xdotool click 1
    screenshot "$settings" settings_wheel_pan
    close_window "$settings" "Settings"
    screenshot "$main" units_rulers_inch
    differs_in "990x26+205+170" "$screens/settings_units_started.png" \
        "$screens/units_rulers_inch.png" || fail "the rulers did not follow the unit"
    point_at "$main" "$position_tab_x" 38
    xdotool click 1
    screenshot "$main" units_position_inch
    differs_in "80x30+440+105" "$screens/units_position_mm.png" \
        "$screens/units_position_inch.png" || fail "the position fields did not follow the unit"
    close_with_ctrl_w "$main" $pid
    # The kernel keeps the unit at the top of the settings file.
    sed '/^\[/q' "$HOME/.Vantrel3" >root.txt
    for line in units_name=inch units_convert=1000.0 units_marks=1 units_index=2; do
        grep -qx "$line" root.txt || fail "the kernel does not keep $line: $(grep units root.txt)"
    done
    grep -qx "mouse_wheel_pan=1" "$HOME/.Vantrel3" ||
        fail "the wheel option was not kept: $(grep -n 'mouse\|^\[' "$HOME/.Vantrel3")"
    ;;
settings_svg_ppi)
    # A one-inch square one inch in, and a line from its far corner, drawn at 72 pixels per
    # inch: listed from 1000,1000 and 2000,2000 when it is read true to size.
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="288" height="288">' \
        '<rect x="72" y="72" width="72" height="72" stroke="#0000ff" fill="none"/>' \
        '<path d="M144,144 L72,144" stroke="#0000ff" fill="none"/></svg>' >at72.svg
    start_with "" "window open Settings" "load at72.svg" "element"
    press 1
    settings=$(find_window "^Settings$")
    [ -n "$settings" ] || { fail "no Settings window"; kill $pid; exit 1; }
    screenshot "$settings" svg_ppi_opened
    type_into "$settings" 180 177 72
    screenshot "$settings" svg_ppi_72
    differs_in "200x24+10+131" "$screens/svg_ppi_opened.png" "$screens/svg_ppi_72.png" ||
        fail "the drop-down did not follow the typed 72"
    close_window "$settings" "Settings"
    press 2
    wait_for 10 console_says "loading..." || fail "the design was not loaded"
    press 3
    wait_for 10 console_says "Graphical Elements:" || fail "no element listing"
    console_says "d='M 1000,1000..." || fail "the square is not one inch in: $(cat Vantrel-channel-*.txt)"
    console_says "d='M 2000,2000..." || fail "the square is not one inch wide: $(cat Vantrel-channel-*.txt)"
    close_with_ctrl_w "$main" $pid
    grep -qx "svg_ppi=72.0" "$HOME/.Vantrel3" || fail "the kernel does not keep svg_ppi 72"
    ;;
preferences_bed)
    design_with_blue_rect
    start_with design.svg "window open Preferences"
    press 1
    prefs=$(find_window "^Preferences$")
    [ -n "$prefs" ] || { fail "no Preferences window: $(cat Vantrel-channel-*.txt)"; kill $pid; exit 1; }
    screenshot "$prefs" preferences_opened
    # The plotter's own board, outside the window's list, stands in the board field.
    shows_text "$screens/preferences_opened.png" 150x20+112+28 || fail "the board field is empty"
    type_into "$prefs" 450 152 400
    screenshot "$prefs" preferences_bed_400
    close_window "$prefs" "Preferences"
    screenshot "$main" preferences_grid_400
    # Right of 310 mm the bed was grey; at 400 mm the grid is drawn there.
    expect_pixels preferences_bed_started 120x200+960+300 '#FFFFFF' -lt 100 \
        "the bed was wider than 310 mm before"
    expect_pixels preferences_grid_400 120x200+960+300 '#FFFFFF' -gt 10000 \
        "the grid was not drawn to 400 mm"
    close_with_ctrl_w "$main" $pid
    # The device's group: the new width, and what the window left as the device declared it.
    awk '/^\[1\]$/ { on = 1; next } /^\[/ { on = 0 } on' "$HOME/.Vantrel3" >device.txt
    for line in bed_width=400 bed_height=210 board=Halvorn autobeep=1; do
        grep -qx "$line" device.txt || fail "[1] does not hold $line"
    done
    ;;
preferences_set_current)
    # Homes Right with the head at 0: Set Current shifts home by minus the bed's width, 310 mm
    # in scene units cut to a whole number (12204.7).
    design_with_blue_rect
    start_with design.svg "window open Preferences"
    press 1
    prefs=$(find_window "^Preferences$")
    [ -n "$prefs" ] || { fail "no Preferences window"; kill $pid; exit 1; }
    point_at "$prefs" 117 93 # Homes Right
    xdotool click 1
    point_at "$prefs" 582 113 # Set Current
    xdotool click 1
    screenshot "$prefs" preferences_set_current
    close_window "$prefs" "Preferences"
    close_with_ctrl_w "$main" $pid
    awk '/^\[1\]$/ { on = 1; next } /^\[/ { on = 0 } on' "$HOME/.Vantrel3" >device.txt
    for line in home_right=1 home_adjust_x=-12204 home_adjust_y=0; do
        grep -qx "$line" device.txt || fail "[1] does not hold $line: $(grep home device.txt)"
    done
    ;;
refusals)
    # Values the rest of the program cannot use, typed into their fields: each is refused and
    # the field shows the old value again (its picture as before the typing), and nothing of
    # it is stored. One row a field: the window's console line (or the tree), the window's
    # title, the field, a crop of it, the texts typed.
    design_with_blue_rect
    start_with design.svg "window open Rotary" "window open Settings"
    # <opener> <title> <x> <y> <crop> <text>...
    refusal_rows=(
        "tree|Operation Properties|57|140|70x14+18+135|0 -3 12.5x"
        "raster|Operation Properties|$raster_step_x|$raster_step_y|$raster_step_crop|0 12.5 -2"
        "1|RotarySettings|135|72|100x16+64+64|0 0.0 1.5a"
        "2|Settings|180|177|60x16+134+169|-1 -0.5"
    )
    for row in "${refusal_rows[@]}"; do
        IFS='|' read -r opener title x y crop texts <<<"$row"
        case "$opener" in
        tree) window=$(open_from_tree "$main" 1 "$title") ;;
        raster)
            # The kind list opens with "Cut" over its field; "Raster" is the entry below.
            pick_from_list "$window" 88 38 67
            ;;
        *)
            press "$opener"
            window=$(find_window "^$title\$")
            ;;
        esac
        [ -n "$window" ] || { fail "no window $title"; continue; }
        if [ "$title" = RotarySettings ]; then
            # The scales take text only while the rotary is on.
            point_at "$window" 67 14
            xdotool click 1
        fi
        name="refusal_${opener}"
        screenshot "$window" "${name}_before"
        for text in $texts; do
            type_into "$window" "$x" "$y" "$text"
            # The caret leaves with the focus, so the picture shows the field's text alone.
            xdotool key Tab
            screenshot "$window" "${name}_after"
            differs_in "$crop" "$screens/${name}_before.png" "$screens/${name}_after.png" &&
                fail "$title took '$text' (the field shows something new)"
        done
        [ "$opener" = tree ] && continue # the raster row goes on in the same window
        # Back to "Cut", the entry above, so the operation stays one the program stores.
        [ "$opener" = raster ] && pick_from_list "$window" 88 38 9
        close_window "$window" "$title"
    done
    close_with_ctrl_w "$main" $pid
    for line in speed=600.0 raster_step=1 scale_x=1.0 svg_ppi=96.0; do
        grep -qx "$line" "$HOME/.Vantrel3" || fail "a refused value was stored: no $line"
    done
    ;;
typed_then_ctrl_w)
    # A text typed into a field and the window closed with Ctrl+W at once, neither Enter nor
    # a click elsewhere: the operation's speed, a rotary scale and the Preferences bed height
    # are stored all the same.
    design_with_blue_rect
    start_with design.svg "window open Rotary" "window open Preferences"
    # <opener> <title> <x> <y> <text>
    typed_rows=(
        "tree|Operation Properties|57|140|33"
        "1|RotarySettings|135|72|2.5"
        "2|Preferences|450|183|250"
    )
    for row in "${typed_rows[@]}"; do
        IFS='|' read -r opener title x y text <<<"$row"
        if [ "$opener" = tree ]; then
            window=$(open_from_tree "$main" 1 "$title")
        else
            press "$opener"
            window=$(find_window "^$title\$")
        fi
        [ -n "$window" ] || { fail "no window $title"; continue; }
        # The scales take text only while the rotary is on.
        [ "$title" = RotarySettings ] && { point_at "$window" 67 14; xdotool click 1; }
        point_at "$window" "$x" "$y"
        xdotool click --repeat 3 --delay 50 1
        xdotool key ctrl+a
        xdotool type --delay 20 -- "$text"
        screenshot "$window" "typed_${opener}_pending"
        close_window "$window" "$title"
    done
    close_with_ctrl_w "$main" $pid
    awk '/^\[1\]$/ { on = 1; next } /^\[/ { on = 0 } on' "$HOME/.Vantrel3" >device.txt
    for line in speed=33.0 scale_x=2.5; do
        grep -qx "$line" "$HOME/.Vantrel3" || fail "the typed value was not stored: no $line"
    done
    grep -qx bed_height=250 device.txt || fail "[1] does not hold bed_height=250: $(grep bed device.txt)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
