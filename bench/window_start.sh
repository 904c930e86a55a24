#!/usr/bin/env bash
# Run by bench_window_start under a display of its own (xvfb-run): starts the program with a
# design on its command line and takes screenshots of the right half of the screen (where the
# bed is), counting the reddish pixels there: the design's red strokes, however thin (a stroke
# under a pixel wide is a pale pink, still redder than it is green), where the empty bed is grey
# and white. Once the count has settled (the screenshots of at least a second alike), the
# design is drawn at the first screenshot that held nine tenths of it. Prints "drawn_s=<seconds
# from the start>", or "drawn_s=none" after the limit, then "peak_rss_kb=<the program's peak
# resident memory>". Usage: window_start.sh <vantrel> <design.svg> <limit s>
program=$1 design=$2 limit=$3
HOME=$(mktemp -d)
export HOME
# One thread each: the machine's other cores belong to the program being timed.
export MAGICK_THREAD_LIMIT=1
shot=$HOME/shot.png
start=$(date +%s.%N)
"$program" "$design" >"$HOME/out.txt" 2>&1 &
pid=$!
# The red channel less the green one, above 4 %: pink and red, never grey, white or blue.
reddish() {
    convert "$1" -gravity east -crop 50%x100%+0+0 +repage -separate -delete 2 \
        -compose minus_src -composite -threshold 4% -format '%[fx:int(mean*w*h)]' info: \
        2>/dev/null
}
times=() counts=()
drawn=none
while :; do
    now=$(date +%s.%N)
    [ "$(echo "$now - $start > $limit" | bc)" = 1 ] && break
    if import -window root "$shot" 2>/dev/null; then
        count=$(reddish "$shot")
        times+=("$(echo "$now - $start" | bc)")
        counts+=("${count:-0}")
        n=${#counts[@]}
        c=${counts[n - 1]}
        # Settled: every screenshot of the last second at least holds the last one's count
        # within 1 % (on a quick machine a second takes more than three screenshots).
        settled=0
        if [ "$c" -gt 300 ]; then
            for ((k = n - 2; k >= 0; k--)); do
                [ "$(echo "(${counts[k]} - $c)^2 < ($c / 100)^2" | bc)" = 1 ] || break
                if [ "$(echo "${times[n - 1]} - ${times[k]} >= 1" | bc)" = 1 ]; then
                    settled=1
                    break
                fi
            done
        fi
        if [ "$settled" = 1 ]; then
            for ((i = 0; i < n; i++)); do
                if [ "$(echo "${counts[i]} * 10 >= $c * 9" | bc)" = 1 ]; then
                    drawn=${times[i]}
                    break
                fi
            done
            break
        fi
    fi
    sleep 0.05
done
echo "drawn_s=$drawn"
# The program's peak resident memory so far (the kernel's high-water mark), in kB.
peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
echo "peak_rss_kb=${peak:-none}"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
rm -rf "$HOME"
