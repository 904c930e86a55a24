#!/usr/bin/env bash
# The scene under a display of its own (Xvfb), driven with xdotool as a user would: a click
# selects, a drag moves, the wheel zooms about the pointer, Ctrl+A selects all and the position
# fields resize with the aspect kept. Screenshots land under build/screens/.
# Usage: scene.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert python3

# A 6000 x 4000 unit (152.4 x 101.6 mm) rectangle about the middle of the 310 x 210 mm bed, so
# the middle of the scene panel falls inside it.
printf 'shutdown\n' >stop.txt
timeout 30 "$program" -z -p "M3000,2000 L9000,2000 L9000,6000 L3000,6000 Z" -o design.svg \
    -b stop.txt </dev/null >prep.txt 2>&1 || fail "could not prepare the design"
# A path made on the command line has no fill; a black one gives the screenshots solid edges
# to find along a row.
sed -i 's/fill="none"/fill="#000000"/' design.svg
grep -q 'fill="#000000"' design.svg || fail "the prepared design has no fill to set"

# The window position inside the scene panel (1200 x 600 frame, tree on the left, ribbon on top).
centre_x=700
centre_y=374

# edges <png> <row>: the first and last black pixel's x along that row of a screenshot, between
# the rulers (whose ticks and numbers are black too).
edges() {
    convert "$1" -crop "900x1+250+$2" +repage txt:- |
        awk -F'[,:]' '/#000000/ { if (first == "") first = $1; last = $1 }
                      END { if (first != "") print first + 250, last + 250 }'
}

# box <svg>: the saved path's box in scene units (its points through its transform, which
# holds the 96-pixels-an-inch scale and whatever the saver did not bake into the points).
box() {
    python3 - "$1" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
path = re.search(r'<path [^>]*>', text).group(0)
d = re.search(r' d="([^"]*)"', path).group(1)
t = re.search(r'transform="([^"]*)"', path)
m = [1, 0, 0, 1, 0, 0]
if t:
    nums = [float(v) for v in re.findall(r'-?[\d.]+(?:e-?\d+)?', t.group(1))]
    m = [nums[0], 0, 0, nums[-1], 0, 0] if t.group(1).startswith('scale') else nums
values = [float(v) for v in re.findall(r'-?[\d.]+(?:e-?\d+)?', d)]
xs, ys = [], []
for x, y in zip(values[0::2], values[1::2]):
    xs.append((m[0] * x + m[2] * y + m[4]) / 0.096)
    ys.append((m[1] * x + m[3] * y + m[5]) / 0.096)
print(min(xs), min(ys), max(xs), max(ys))
PY
}

# grey_of <png> <x> <y>: the pixel's red channel, 0 to 255.
grey_of() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)]" info:
}

# pixel <png> <x> <y>: the pixel's colour as #RRGGBB.
pixel() {
    convert "$1" -format "%[hex:p{$2,$3}]" info: | sed 's/^/#/' | cut -c1-7
}

# bed_pixels <png>: the bed fitted at start: white in the middle of its top band, the
# panel's grey beside it, a grid line (160,160,160, smoothed over the pixels it straddles) 10 mm
# right of the bed's left edge within a pixel of where the bed's width puts it, and the red
# reticle at the bed's origin.
bed_pixels() {
    local row=$((centre_y - 140)) left right
    read -r left right <<<"$(convert "$1" -crop "900x1+250+$row" +repage txt:- |
        awk -F'[,:]' '/#FFFFFF/ { if (first == "") first = $1; last = $1 }
                      END { if (first != "") print first + 250, last + 250 }')"
    [ -n "$left" ] || { fail "no white bed along row $row"; return; }
    [ "$(pixel "$1" $(((left + right) / 2 + 3)) $row)" = "#FFFFFF" ] || fail "the bed is not white"
    [ "$(pixel "$1" $((left - 20)) $row)" = "#808080" ] || fail "no grey beside the bed"
    local predicted found=""
    predicted=$(python3 -c "print(round($left + 10 * ($right - $left) / 310))")
    for x in $((predicted - 1)) $predicted $((predicted + 1)); do
        local v
        v=$(grey_of "$1" "$x" $row)
        [ "$v" -ge 160 ] && [ "$v" -le 200 ] && found=$x
    done
    [ -n "$found" ] || fail "no grid line at x $predicted (bed $left..$right)"
    local top
    top=$(convert "$1" -crop "1x400+$((left + 40))+150" +repage txt:- |
        awk -F'[,:]' '/#FFFFFF/ { print $2 + 150; exit }')
    convert "$1" -crop "14x14+$((left - 7))+$((top - 7))" +repage txt:- |
        awk -F'[(),]' 'NR > 1 && $3 - $4 > 60 { red = 1 } END { exit !red }' ||
        fail "no red reticle at the bed's origin ($left,$top)"
}

# shows_rectangle <png>: the design is drawn across the scene's middle row.
shows_rectangle() {
    [ -n "$(edges "$1" $centre_y)" ]
}

# has_selection_box <png>: the selection's dotted box, in its own colour (160, 127, 160).
has_selection_box() {
    convert "$1" -format %c histogram:info: | grep -qi '#A07FA0'
}

# edges_differ <left right> <png>: the rectangle's edges along the middle row moved.
edges_differ() {
    local now
    now=$(edges "$2" $centre_y)
    [ -n "$now" ] && [ "$now" != "$1" ]
}

start_program() {
    start_window id "design.svg" design.svg
    screenshot_when "$id" scene_started 15 "no rectangle across the scene's middle row" \
        shows_rectangle || { kill $pid; exit 1; }
}

save_and_close() {
    point_at "$id" $centre_x $centre_y
    touch -d '2020-01-01' design.svg
    local old
    old=$(stat -c %Y design.svg)
    xdotool key ctrl+s
    wait_for 15 file_written design.svg "$old" || fail "Ctrl+S did not write design.svg"
    close_with_ctrl_w "$id" $pid
}

case "$case_name" in
select_drag_zoom)
    start_program
    screenshot "$id" scene_loaded
    read -r left0 right0 <<<"$(edges "$screens/scene_loaded.png" $centre_y)"
    [ -n "$left0" ] || fail "no rectangle across the scene's middle row"
    bed_pixels "$screens/scene_loaded.png"
    # The selection's dotted box comes in its own colour (160, 127, 160).
    xdotool mousemove --window "$id" $centre_x $centre_y
    sleep 0.2
    xdotool click 1
    sleep 0.5
    screenshot "$id" scene_selected
    convert "$screens/scene_selected.png" -format %c histogram:info: | grep -qi '#A07FA0' ||
        fail "no selection box after the click"
    # Past the double-click time, a press inside the selection and 100 pixels to the right.
    sleep 1
    xdotool mousedown 1
    for _ in $(seq 10); do
        xdotool mousemove_relative 10 0
        sleep 0.03
    done
    xdotool mouseup 1
    sleep 0.5
    screenshot "$id" scene_dragged
    read -r left1 right1 <<<"$(edges "$screens/scene_dragged.png" $centre_y)"
    moved=$((left1 - left0))
    [ "$moved" -ge 99 ] && [ "$moved" -le 101 ] || fail "the rectangle moved $moved pixels, not 100"
    # The wheel zooms about the pointer: the rectangle's left edge sits under it and stays.
    xdotool mousemove --window "$id" "$left1" $centre_y
    sleep 0.2
    xdotool click 4
    sleep 0.5
    screenshot "$id" scene_zoomed
    read -r left2 right2 <<<"$(edges "$screens/scene_zoomed.png" $centre_y)"
    [ "$((left2 - left1))" -ge -1 ] && [ "$((left2 - left1))" -le 1 ] ||
        fail "the edge under the pointer moved from $left1 to $left2"
    width1=$((right1 - left1)) width2=$((right2 - left2))
    python3 -c "import sys; sys.exit(0 if abs($width2 / $width1 - 1.1) < 0.02 else 1)" ||
        fail "one notch zoomed from $width1 to $width2 pixels, not by 1.1"
    save_and_close
    # The saved rectangle moved by the scene distance of 100 pixels at the view's scale (read
    # off the rectangle before the selection's box covered its edges).
    read -r x0 y0 x1 y1 <<<"$(box design.svg)"
    python3 -c "
import sys
pixels_per_unit = $((right0 - left0)) / 6000
sys.exit(0 if abs(($x0 - 3000) * pixels_per_unit - 100) < 1.5 and abs($y0 - 2000) < 1e-6 else 1)" ||
        fail "the saved rectangle starts at $x0,$y0: not 100 screen pixels ($((right0 - left0)) pixels for 6000 units) right of 3000,2000"
    ;;
position_width_locked)
    start_program
    point_at "$id" $centre_x $centre_y
    xdotool key ctrl+a
    screenshot_when "$id" scene_all_selected 15 "no selection box after Ctrl+A" has_selection_box
    # Read with the selection's box over the edges, as the resized one will be.
    before=$(edges "$screens/scene_all_selected.png" $centre_y)
    # The Position page (the ribbon's panels change under its tab); its W field, with the
    # aspect locked. A click before the page is laid out would land on the Home page.
    point_at "$id" 143 38
    xdotool click 1
    screenshot_when "$id" position_fields 15 "the Position page did not open" \
        differs_in 510x110+0+55 "$screens/scene_all_selected.png" || { kill $pid; exit 1; }
    point_at "$id" 233 120
    xdotool click --repeat 3 --delay 50 1
    xdotool type --delay 50 "200"
    screenshot_when "$id" position_width_typed 15 "the W field did not change" \
        differs_in 70x26+198+107 "$screens/position_fields.png"
    xdotool key Return
    screenshot_when "$id" position_resized 15 "the rectangle did not resize from $before" \
        edges_differ "$before"
    save_and_close
    # 200 mm wide and, the aspect kept, 200 x 101.6 / 152.4 = 133.33 mm high.
    read -r x0 y0 x1 y1 <<<"$(box design.svg)"
    python3 -c "
import sys
w, h = ($x1 - $x0) / 39.3701, ($y1 - $y0) / 39.3701
print(f'saved {w:.4f} x {h:.4f} mm')
sys.exit(0 if abs(w - 200) < 0.01 and abs(h - 200 * 101.6 / 152.4) < 0.01 else 1)" ||
        fail "the saved size is not 200 x 133.33 mm"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
