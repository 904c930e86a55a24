#!/usr/bin/env bash
# The raster wizard in the real program under a display of its own (Xvfb), driven with
# xdotool: opened from the console on a photograph, switched through every script by its right
# click, applied, and the design saved and read back. Screenshots land under build/screens/.
# Usage: raster_wizard.sh <vantrel> <case> <screens folder> <photograph>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
photo=$4
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert compare

cp "$photo" bird.jpg
cat >design.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
     width="500" height="371" viewBox="0 0 500 371">
  <image x="0" y="0" width="500" height="371" xlink:href="bird.jpg"/>
</svg>
SVG

# picture_of <svg> <png>: the first picture the saved design holds, as a PNG file.
picture_of() {
    /usr/bin/python3 - "$1" "$2" <<'PY'
import base64, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for node in root.iter('{http://www.w3.org/2000/svg}image'):
    href = node.get('{http://www.w3.org/1999/xlink}href') or node.get('href')
    if href and href.startswith('data:image/png;base64,'):
        open(sys.argv[2], 'wb').write(base64.b64decode(href.split(',', 1)[1]))
        sys.exit(0)
sys.exit(1)
PY
}

# rest_pointer: the pointer off the wizard (on the main window's empty tree), so that no tool
# tip covers the wizard in a screenshot.
rest_pointer() {
    point_at "$main" 300 500
}

# choose_script <window> <position>: the right click's "Raster Script" submenu, entry k.
choose_script() {
    point_at "$1" 300 150
    xdotool click 3
    sleep 0.5
    xdotool key Down Right
    sleep 0.3
    for ((k = 0; k < $2; k++)); do xdotool key Down; done
    xdotool key Return
    rest_pointer
}

# The preview's part of the window, and the corner where "Processing..." stands during a pass
# (left of the fitted picture, white otherwise).
preview=600x330+0+0
status_corner=60x18+0+0
picture=450x300+80+20

# crop_colours <geometry> <png>: how many colours that part of the picture holds.
crop_colours() {
    convert "$2" -crop "$1" +repage -format '%k' info:
}

# settled_unlike <previous png> <png>: the preview shows the picture of a finished pass (no
# status text), the same as at the last try, and unlike the previous one.
settled_unlike() {
    local last="$screens/.settled.$$.png" steady=false
    [ -f "$last" ] && ! differs_in "$preview" "$last" "$2" && steady=true
    cp "$2" "$last"
    $steady || return 1
    [ "$(crop_colours "$status_corner" "$2")" = 1 ] || return 1
    differs_in "$preview" "$1" "$2"
}

# shot_of_pass <window> <name> <what> <previous png>: the screenshot once the preview settles
# on a new picture.
shot_of_pass() {
    rm -f "$screens/.settled.$$.png"
    screenshot_when "$1" "$2" 30 "$3" settled_unlike "$4"
    rm -f "$screens/.settled.$$.png"
}

case "$case_name" in
scripts_and_apply)
    # F9 asks the console whether the element is locked (it unlocks it and says so); the
    # console is recorded, so its answer can be read back.
    printf 'channel save console\nload design.svg\nelement *\nbind f9 image unlock\nwindow open RasterWizard Gold\nwindow open RasterWizard Xin\nwindow\n' >open.txt
    "$program" -b open.txt >out.txt 2>err.txt &
    pid=$!
    main=$(find_window "Vantrel V3.0")
    id=$(find_window "Raster Wizard")
    [ -n "$id" ] || { fail "no window titled Raster Wizard: $(cat out.txt err.txt)"; kill $pid; exit 1; }
    # Without a window manager the frames overlap: the main frame goes to the right.
    xdotool windowmove "$main" 640 0
    xdotool windowraise "$id"
    # A second open keeps the one window, with the new script's steps.
    wait_for 10 grep -q "RasterWizard as type of" out.txt
    [ "$(grep -c 'RasterWizard as type of' out.txt)" -eq 1 ] ||
        fail "not one RasterWizard window: $(cat out.txt)"
    rest_pointer
    convert -size 605x636 xc:white blank.png
    shot_of_pass "$id" raster_wizard_e2e_Xin "no picture of Xin" blank.png
    previous="$screens/raster_wizard_e2e_Xin.png"
    position=0
    for script in Gold Stipo Gravy Xin Newsy Simple; do
        if [ "$script" != Xin ]; then
            choose_script "$id" $position
            shot_of_pass "$id" "raster_wizard_e2e_$script" "the script $script did not show" \
                "$previous"
            previous="$screens/raster_wizard_e2e_$script.png"
        fi
        case $script in
        Gold)
            # Its picture is drawn pixel for pixel: the dither's black and white. With the
            # dither's Enable box off (the dither is the sixth step), grey tones.
            [ "$(crop_colours "$picture" "$previous")" -le 2 ] ||
                fail "Gold shows $(crop_colours "$picture" "$previous") colours, not dithered"
            point_at "$id" 30 462
            xdotool click 1
            point_at "$id" 218 367
            xdotool click 1
            rest_pointer
            shot_of_pass "$id" raster_wizard_e2e_Gold_no_dither "no picture without the dither" \
                "$previous"
            previous="$screens/raster_wizard_e2e_Gold_no_dither.png"
            [ "$(crop_colours "$picture" "$previous")" -gt 16 ] ||
                fail "without the dither Gold shows no grey tones"
            ;;
        Newsy)
            # The halftone's Sample slider (the fourth step) moved up: other dots.
            point_at "$id" 30 416
            xdotool click 1
            point_at "$id" 300 501
            xdotool click 1
            rest_pointer
            shot_of_pass "$id" raster_wizard_e2e_Newsy_sample "the slider did not redraw" \
                "$previous"
            previous="$screens/raster_wizard_e2e_Newsy_sample.png"
            ;;
        esac
        position=$((position + 1))
    done
    # Simple is shown: Apply, then save the design. Apply does nothing while a pass still runs
    # ("Processing..."), so the button is pressed again until the wizard closes.
    for _ in $(seq 40); do
        [ -z "$(xdotool search --onlyvisible --name 'Raster Wizard' 2>/dev/null)" ] && break
        point_at "$id" 100 605
        xdotool click 1
        sleep 0.5
    done
    [ -z "$(xdotool search --onlyvisible --name 'Raster Wizard' 2>/dev/null)" ] ||
        fail "Apply did not close the wizard"
    screenshot "$main" raster_wizard_e2e_applied
    # The design came from the console's load, so Ctrl+S asks where to save it: in its folder,
    # which is this one.
    save_through_dialog "$main" 500 400 saved.svg
    point_at "$main" 500 400
    xdotool key F9
    wait_for 10 grep -q "Unlocked: " Vantrel-channel-*.txt ||
        fail "Apply did not lock the picture: $(cat Vantrel-channel-*.txt)"
    close_with_ctrl_w "$main" $pid
    picture_of saved.svg applied.png || fail "the saved design holds no picture"
    grep -q 'raster_step="3"' saved.svg || fail "the saved picture has no raster step 3"
    # The same steps run by the console's image wizard on the original design.
    printf 'load design.svg\nelement *\nimage wizard Simple\nimage save %s\nshutdown\n' \
        "$PWD/expected.png" >wizard.txt
    timeout 60 "$program" -z -b wizard.txt </dev/null >wiz.txt 2>&1 ||
        fail "the console's wizard run failed: $(cat wiz.txt)"
    [ -s expected.png ] || fail "the console saved no picture: $(cat wiz.txt)"
    [ "$(identify -format '%wx%h' applied.png)" = "$(identify -format '%wx%h' expected.png)" ] ||
        fail "applied $(identify -format '%wx%h' applied.png), expected $(identify -format '%wx%h' expected.png)"
    changed=$(compare -metric AE applied.png expected.png null: 2>&1)
    [ "${changed%% *}" = "0" ] || fail "the applied picture differs in $changed pixels"
    ;;
unknown_script)
    printf 'window open RasterWizard Nope\n' >open.txt
    start_window main "Vantrel V3.0" -b open.txt
    wait_for 10 grep -q "Nope" out.txt || fail "no answer to the unknown script: $(cat out.txt)"
    grep -q "Raster Script Nope is not registered" out.txt || fail "the answer: $(cat out.txt)"
    [ -z "$(xdotool search --onlyvisible --name 'Raster Wizard' 2>/dev/null)" ] ||
        fail "a Raster Wizard window appeared"
    close_with_ctrl_w "$main" $pid
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
