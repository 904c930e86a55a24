#!/usr/bin/env bash
# Run by bench_window_start under a display of its own (xvfb-run): starts the program with a
# design on its command line and takes screenshots until the right half of the screen (where the
# bed is) holds the design's red strokes; prints "drawn_s=<seconds from the start>", or
# "drawn_s=none" after the limit. Usage: window_start.sh <vantrel> <design.svg> <limit s>
program=$1 design=$2 limit=$3
HOME=$(mktemp -d)
export HOME
shot=$HOME/shot.png
start=$(date +%s.%N)
"$program" "$design" >"$HOME/out.txt" 2>&1 &
pid=$!
drawn=none
while :; do
    now=$(date +%s.%N)
    [ "$(echo "$now - $start > $limit" | bc)" = 1 ] && break
    if import -window root "$shot" 2>/dev/null; then
        red=$(convert "$shot" -gravity east -crop 50%x100%+0+0 +repage -fuzz 25% -fill black \
            +opaque '#FF0000' -fill white -opaque '#FF0000' -format '%[fx:int(mean*w*h)]' info: \
            2>/dev/null)
        if [ "${red:-0}" -gt 2000 ] 2>/dev/null; then
            drawn=$(echo "$now - $start" | bc)
            break
        fi
    fi
    sleep 0.05
done
echo "drawn_s=$drawn"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -rf "$HOME"
