#!/usr/bin/env bash
# Saves a design with --output and has real SVG programs read the file: xmllint parses it,
# rsvg-convert renders it, Inkscape measures the path. A check whose program is not installed
# is skipped with a message. Usage: svg_output.sh <vantrel> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
skip_without() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "SKIP: $1 is not installed (package $2)"
        exit 0
    fi
}

# The square of 1000 scene units (one inch) saved; a batch line then ends the run.
save_square() {
    printf 'shutdown\n' >stop.txt
    timeout 30 "$program" -z -p "M0,0 L1000,0 L1000,1000 Z" -o out.svg -b stop.txt </dev/null \
        >out.txt 2>err.txt
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status (124 means it hung)"
    [ -s out.svg ] || { fail "no out.svg written"; cat err.txt >&2; exit 1; }
}

case "$case_name" in
xmllint)
    skip_without xmllint libxml2-utils
    save_square
    xmllint --noout out.svg 2>lint.txt || fail "xmllint rejects the file: $(cat lint.txt)"
    box=$(xmllint --xpath 'string(/*/@viewBox)' out.svg)
    [ "$box" = "0 0 1172 794" ] || fail "viewBox '$box'"
    transform=$(xmllint --xpath 'string(//*[local-name()="path"]/@transform)' out.svg)
    [ "$transform" = "scale(0.096000)" ] || fail "path transform '$transform'"
    LC_ALL=C grep -q -P '[^\x00-\x7F]' out.svg && fail "the file is not pure ASCII"
    ;;
rsvg)
    skip_without rsvg-convert librsvg2-bin
    save_square
    timeout 60 rsvg-convert -o out.png out.svg 2>rsvg.txt || fail "rsvg-convert: $(cat rsvg.txt)"
    [ -s out.png ] || fail "rsvg-convert wrote no picture"
    ;;
inkscape)
    skip_without inkscape inkscape
    save_square
    # id,x,y,width,height in px; the path is the line that is not the root.
    line=$(timeout 120 inkscape --query-all out.svg 2>/dev/null | grep -v '^svg' | head -n 1)
    [ -n "$line" ] || fail "inkscape measured nothing"
    IFS=, read -r id x y w h <<<"$line"
    within() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 1 && d > -1) }'; }
    within "$x" 0 || fail "x $x"
    within "$y" 0 || fail "y $y"
    within "$w" 96 || fail "width $w"
    within "$h" 96 || fail "height $h"
    ;;
unknown_extension_untouched)
    printf 'keep' >design.dxf
    printf 'shutdown\n' >stop.txt
    timeout 30 "$program" -z -o design.dxf -b stop.txt </dev/null >out.txt 2>err.txt
    [ "$(cat design.dxf)" = "keep" ] || fail "the file was changed"
    grep -q 'No saver writes "design.dxf"' err.txt || fail "no message: $(cat err.txt)"
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
[ "$failures" -eq 0 ]
