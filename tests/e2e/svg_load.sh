#!/usr/bin/env bash
# SVG documents through the console's load: styles set on a shape win over the use that draws
# it, whole inches plot as whole plotter units, and what the reader leaves out is reported on
# the console naming the file. Usage: svg_load.sh <vantrel> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# run_job <console lines>: the lines on standard input of a headless console run whose device
# is an HPGL plotter on the pretend plotter's pty.
run_job() {
    rm -f received.bin
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf '%b' "$1" | timeout 40 "$program" -z -c >out.txt 2>err.txt
    status=$?
    stop_plotter '!PG;'
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
}

case "$case_name" in
own_style_wins)
    # An icon set's shadow: the symbol's first shape says stroke:none, the use says stroke blue.
    cat >icon.svg <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="800" height="800">
<defs><symbol id="S"><path d="M10,10 L100,10 L100,100 Z" style="stroke:none"/>
<path d="M10,150 L100,150 L100,250 Z"/></symbol></defs>
<use x="200" y="0" xlink:href="#S" style="fill:blue;stroke:blue"/>
</svg>
SVG
    run_job 'load icon.svg\nelement\nelement 1 classify\nplan fulfill\n'
    grep -q "^0: Path(stroke='none', fill='#0000ff'" out.txt || fail "the shadow: $(cat out.txt)"
    grep -q "^1: Path(stroke='#0000ff', fill='#0000ff'" out.txt || fail "the outline: $(cat out.txt)"
    [ "$(grep -o 'PD' received.bin | wc -l)" -eq 1 ] || fail "cut: $(cat received.bin)"
    # Classified into the default cut operation with everything else, the shadow, drawn with
    # a fill alone, is cut by its outline too.
    run_job 'load icon.svg\nplan default\nplan fulfill\n'
    [ "$(grep -o 'PD' received.bin | wc -l)" -eq 2 ] || fail "default cut: $(cat received.bin)"
    ;;
whole_units)
    # A mark at the origin and a 96-pixel square one inch in, read at 96 pixels per inch.
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="210mm" height="297mm" viewBox="0 0 210 297">' \
        '<path d="M0,0 L0,1" stroke="red"/>' \
        '<rect x="25.4" y="25.4" width="25.4" height="25.4" stroke="red" fill="none"/></svg>' >mm.svg
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="800" height="800">' \
        '<path d="M0,0 L0,1" stroke="red"/>' \
        '<rect x="96" y="96" width="96" height="96" stroke="red" fill="none"/></svg>' >px.svg
    for design in px mm; do
        run_job "load $design.svg\nplan default\nplan fulfill\n"
        grep -q -F 'PU1000,1000;PD1000,1000,1000,1000,1000,2000,' received.bin ||
            fail "$design: $(cat received.bin)"
        grep -q -F ',2000,2000,' received.bin || fail "$design: $(cat received.bin)"
        ! grep -q '999' received.bin || fail "$design: a unit short: $(cat received.bin)"
    done
    ;;
nesting_warned_once)
    # Two shapes 300 containers deep: both left out, one line on the console says so.
    {
        echo '<svg xmlns="http://www.w3.org/2000/svg">'
        for _ in $(seq 300); do printf '<g>'; done
        echo '<path d="M0,0 L10,0" stroke="red"/><path d="M0,5 L10,5" stroke="red"/>'
        for _ in $(seq 300); do printf '</g>'; done
        echo '<path d="M0,0 L10,10" stroke="red"/></svg>'
    } >deep.svg
    printf 'load deep.svg\nelement\nshutdown\n' | timeout 40 "$program" -z -c >out.txt 2>err.txt
    line="./deep.svg: elements nested more than 256 deep are left out"
    [ "$(grep -c -x -F "$line" out.txt)" -eq 1 ] || fail "no single warning: $(cat out.txt)"
    grep -q '^0: Path' out.txt && ! grep -q '^1: Path' out.txt || fail "loaded: $(cat out.txt)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
