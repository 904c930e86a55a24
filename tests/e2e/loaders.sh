#!/usr/bin/env bash
# Drawings from other programs' files cut through a pty pair to a pretend plotter, and read back
# by hp2xx with the same extents. Usage: loaders.sh <vantrel> <case>
data=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../io/testdata" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# cut_file <file>: load, plan default and plan fulfill from a batch file, with the device's com
# on a socat pty; the far end's bytes go to received.bin.
cut_file() {
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf 'load %s\nplan default\nplan fulfill\n' "$1" >job.txt
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
    stop_plotter '!PG;'
}

# hpgl_extent <file>: "long short" sides of the box of the pen-down points in plotter units (the
# plotter's axes are the bed's turned, so only the sides are compared).
hpgl_extent() {
    tr ';' '\n' <"$1" | awk -F'[,A-Z]+' '
        /^PD/ { for (i = 2; i + 1 <= NF; i += 2) {
                    x = $i + 0; y = $(i + 1) + 0
                    if (n++ == 0) { x0 = x1 = x; y0 = y1 = y }
                    if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y } }
        END { w = x1 - x0; h = y1 - y0; if (w < h) { t = w; w = h; h = t }; printf "%d %d\n", w, h }'
}

# hp2xx_extent <file>: "long short" sides of what hp2xx draws, in its own units.
hp2xx_extent() {
    hp2xx -m svg -f read.svg "$1" >hp2xx.log 2>&1 || { fail "hp2xx: $(cat hp2xx.log)"; return; }
    grep -oE '[ML] [0-9.]+, [0-9.]+' read.svg | cut -c3- | tr -d ',' | awk '
        { if (n++ == 0) { x0 = x1 = $1; y0 = y1 = $2 }
          if ($1 < x0) x0 = $1; if ($1 > x1) x1 = $1; if ($2 < y0) y0 = $2; if ($2 > y1) y1 = $2 }
        END { w = x1 - x0; h = y1 - y0; if (w < h) { t = w; w = h; h = t }; printf "%.1f %.1f\n", w, h }'
}

# near <got> <want> <tolerance>
near() { awk -v g="$1" -v w="$2" -v t="$3" 'BEGIN { d = g - w; if (d < 0) d = -d; exit !(d <= t) }'; }

case "$case_name" in
dxf_job)
    # A 100 x 50 mm rectangle from a drawing program's DXF export: 4000 x 2000 plotter units
    # (40 per mm), give or take the knife's corner spurs.
    cut_file "$data/inkscape_rect_100x50mm.dxf"
    read -r w h <<<"$(hpgl_extent received.bin)"
    near "$w" 4000 60 && near "$h" 2000 60 || fail "the plotter's drawing is $w x $h"
    if command -v hp2xx >/dev/null; then
        read -r rw rh <<<"$(hp2xx_extent received.bin)"
        # hp2xx draws the same shape: its aspect ratio is the rectangle's 2:1.
        near "$(awk -v a="$rw" -v b="$rh" 'BEGIN { print a / b }')" 2 0.1 ||
            fail "hp2xx reads back $rw x $rh"
    fi
    ;;
plt_job)
    cut_file "$data/square_1in.plt"
    read -r w h <<<"$(hpgl_extent received.bin)"
    near "$w" 1016 60 && near "$h" 1016 60 || fail "the plotter's drawing is $w x $h"
    ;;
console_listing)
    # Four LINEs on a layer of colour 1 with entity colour 256: one closed red element; the HPGL
    # file's unsupported instructions reach the console.
    printf 'load %s\nelement\nload %s\nelement\nshutdown\n' "$data/rect.dxf" \
        "$data/square_1in.plt" |
        timeout 30 "$program" -z -c >out.txt 2>&1 || fail "exit status $?: $(tail -n 3 out.txt)"
    grep -q "^0: Path(stroke='#ff0000', d='M " out.txt || fail "no red element: $(cat out.txt)"
    grep -q "^1: " out.txt && ! grep -q "^2: " out.txt || fail "not two elements: $(cat out.txt)"
    grep -qx "Unsupported instruction : SP1" out.txt || fail "no unsupported line: $(cat out.txt)"
    ;;
bad_dxf)
    printf 'hello\n' >bad.dxf
    # The console goes on after the error; its shutdown ends the run.
    printf 'load bad.dxf\nshutdown\n' | timeout 30 "$program" -z -c >out.txt 2>&1
    [ $? -ne 124 ] || fail "the run did not end"
    grep -q 'bad.dxf: line 1: "hello" is not a group code' out.txt || fail "$(cat out.txt)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
