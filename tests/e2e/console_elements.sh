#!/usr/bin/env bash
# Element, shape and style lines of the console, and fill-only artwork cut from the command line.
# Usage: console_elements.sh <vantrel> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
testdata="$(dirname "${BASH_SOURCE[0]}")/testdata"

# console <lines...>: the lines through standard input of a headless run, answers in out.txt.
console() {
    printf '%s\n' "$@" shutdown | timeout 30 "$program" -z -c >out.txt 2>err.txt
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
}

# normalized <png> <out>: black on white, cropped to the drawing, one size, lines widened, so
# that two pictures of one outline compare whatever their scale and line width.
normalized() {
    /usr/bin/convert "$1" -background white -flatten -colorspace gray -threshold 60% -trim +repage \
        -resize '240x160!' -threshold 90% -morphology Erode Disk:2 -blur 0x3 "$2"
}

case "$case_name" in
listing_shows_the_stroke)
    console 'circle 1in 1in 0.5in' element 'stroke #000000' element
    [ "$(grep -c -x -F -- 'Graphical Elements:' out.txt)" -eq 2 ] || fail "two listings: $(cat out.txt)"
    [ "$(grep -c -E "^0: \* Path\(stroke='#000000', d='M 1500,1000 A 500,500" out.txt)" -eq 2 ] ||
        fail "one selected circle with its stroke in each listing: $(cat out.txt)"
    ! grep -q '^1: ' out.txt || fail "more than one element: $(cat out.txt)"
    ;;
grid_and_classify)
    console 'rect 0 0 1000 1000' 'grid 3 2 10mm 10mm' element 'stroke red' stroke 'element *' classify operation
    expect_in_order out.txt 'Graphical Elements:' '----------'
    rows=$(grep -cE '^[0-5]: ' <(sed -n '/^Graphical Elements:/,/^----------$/p' out.txt))
    [ "$rows" -eq 6 ] || fail "six rows in the listing: $(cat out.txt)"
    grep -q "^0: \* Path(stroke='#000000'" out.txt || fail "row 0 is the selected rectangle"
    grep -q "^0: stroke = #ff0000 - Path(stroke='#ff0000'" out.txt || fail "the stroke listing: $(cat out.txt)"
    expect_in_order out.txt 'Operations:' '0: Cut 600mm/s 1000ppi'
    ;;
quit_path_removes)
    console 'rect 0 0 1000 1000' 'element * remove' element
    expect_in_order out.txt 'Selecting all elements.' 'deleting.' 'Graphical Elements:' '----------'
    ! grep -q 'Unrecognized' out.txt || fail "$(cat out.txt)"
    ;;
optimize_and_embroider)
    printf 'element *\noptimize travel\nshutdown\n' |
        timeout 30 "$program" -z -c -p "M20,0 L30,0 M10,0 L20,0 M0,0 L10,0" >out.txt 2>err.txt ||
        fail "optimize: exit status $?"
    expect_in_order out.txt 'Travel Optimizing: 40.000000' 'Optimized: 0.000000'
    printf 'element *\nembroider\nelement\nshutdown\n' |
        timeout 30 "$program" -z -c -p "M0,0 L100,0 L100,100 L0,100 Z" >out.txt 2>err.txt ||
        fail "embroider: exit status $? (124 is a hang)"
    expect_in_order out.txt 'Embroidery Filling' "0: * Path(stroke='#0000ff', d='M 0,16 L 100,16 L 100,32..."
    ;;
picture_to_one_bit_png)
    command -v identify >/dev/null || { echo "SKIP: identify is not installed"; exit 0; }
    cp "$testdata/picture.svg" picture.svg
    console 'load picture.svg' 'element *' 'image cw' image 'image grayscale' 'image dither' \
        'image save out.png'
    expect_in_order out.txt 'Rotated image clockwise.' 'Images:' 'Image Grayscale.' 'Saved: out.png'
    grep -q '^0: (20, 30) RGBA, Image(' out.txt || fail "the turned picture's listing: $(cat out.txt)"
    read -r depth colours < <(identify -format '%[png:IHDR.bit-depth-orig] %k\n' out.png)
    [ "$depth" = 1 ] && [ "$colours" = 2 ] || fail "out.png is $depth-bit with $colours colours"
    [ "$(identify -format '%w %h' out.png)" = "20 30" ] || fail "out.png is $(identify -format '%w x %h' out.png)"
    ;;
fill_only_art_is_cut_by_its_outline)
    for tool in socat hp2xx rsvg-convert /usr/bin/convert /usr/bin/compare; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
    done
    cp "$testdata/fill_only_icons.svg" art.svg
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    # Sent as loaded: the cut takes the outline of every shape, filled or stroked.
    printf 'load art.svg\nplan default\nplan fulfill\n' |
        timeout 40 "$program" -z -c >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
    stop_plotter '!PG;'
    [ "$(grep -o 'PD' received.bin | wc -l)" -ge 4 ] || fail "not every shape was cut: $(cat received.bin)"
    # What the plotter drew, as another program reads it, against the artwork's outlines.
    hp2xx -q -m svg -f cut.svg received.bin >hp2xx.log 2>&1 || fail "hp2xx: $(cat hp2xx.log)"
    rsvg-convert -w 600 -b white cut.svg -o cut_plotter.png
    # The plotter's x runs along the artwork's y and hp2xx draws y upwards: a quarter turn
    # clockwise brings the cut back to the artwork's orientation.
    /usr/bin/convert cut_plotter.png -rotate 90 cut.png
    sed -E 's/fill="[^"]*"/fill="none" stroke="black" stroke-width="0.4"/' art.svg >outline.svg
    rsvg-convert -w 600 -b white outline.svg -o outline.png
    normalized cut.png a.png
    normalized outline.png b.png
    /usr/bin/convert b.png -flip b_flipped.png
    same=$(/usr/bin/compare -metric RMSE a.png b.png null: 2>&1 | sed -E 's/.*\((.*)\)/\1/')
    flipped=$(/usr/bin/compare -metric RMSE a.png b_flipped.png null: 2>&1 | sed -E 's/.*\((.*)\)/\1/')
    echo "outline difference $same, against the flipped outline $flipped"
    awk -v s="$same" 'BEGIN { exit !(s < 0.15) }' || fail "the cut differs from the outline: RMSE $same"
    awk -v s="$same" -v f="$flipped" 'BEGIN { exit !(f > 2 * s) }' ||
        fail "the comparison cannot tell a flipped picture: $same against $flipped"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
