#!/usr/bin/env bash
# vantrel-convert as a user runs it: the SVG it writes is accepted by xmllint, rendered by
# rsvg-convert with the lines where the drawing has them, and usage errors exit with 2.
# Usage: convert.sh <vantrel-convert> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# pixel <png> <x,y>: "r,g,b,a" of one pixel as ImageMagick reads it.
pixel() {
    /usr/bin/convert "$1" -format "%[pixel:p{$2}]" info: | sed -E 's/^srgba?\(//; s/\)$//'
}
# is_red <png> <x,y>: mostly opaque red.
is_red() {
    IFS=, read -r r g b a <<<"$(pixel "$1" "$2")"
    [ "$r" = 255 ] && [ "$g" = 0 ] && awk -v a="${a:-1}" 'BEGIN { exit !(a > 0.5) }'
}

case "$case_name" in
dxf_renders)
    # A closed 10 x 10 square in colour 1: in the 300-pixel SVG its sides lie 5 % of the box in
    # from each edge, at about 13.6 and 286.4 pixels.
    printf '0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n62\n1\n90\n4\n70\n1\n10\n0\n20\n0\n10\n10\n20\n0\n10\n10\n20\n10\n10\n0\n20\n10\n0\nENDSEC\n0\nEOF\n' >square.dxf
    "$program" dxf2svg square.dxf out.svg >log.txt 2>&1 || fail "exit status $?: $(cat log.txt)"
    grep -qx "making svg for square.dxf ..." log.txt || fail "no progress line: $(cat log.txt)"
    grep -qx "      .. saved as out.svg" log.txt || fail "no saved line: $(cat log.txt)"
    if command -v xmllint >/dev/null; then
        xmllint --noout out.svg 2>xmllint.txt || fail "xmllint: $(cat xmllint.txt)"
    fi
    if command -v rsvg-convert >/dev/null && [ -x /usr/bin/convert ]; then
        rsvg-convert out.svg -o out.png || fail "rsvg-convert failed"
        for p in 150,286 13,150 286,150 150,13; do
            is_red out.png "$p" || fail "no red line at $p: $(pixel out.png "$p")"
        done
        IFS=, read -r _ _ _ a <<<"$(pixel out.png 150,150)"
        [ "${a:-1}" = 0 ] || fail "the middle is drawn on: $(pixel out.png 150,150)"
    fi
    ;;
plt_lines)
    printf 'PU0,0;PD100,0,100,100;' >t.plt
    "$program" plt2svg t.plt >log.txt 2>&1 || fail "exit status $?: $(cat log.txt)"
    [ -f t.svg ] || fail "no t.svg"
    if command -v xmllint >/dev/null; then
        n=$(xmllint --xpath 'count(//*[local-name()="line"])' t.svg)
        [ "$n" = 2 ] || fail "$n lines"
    fi
    if command -v rsvg-convert >/dev/null; then
        rsvg-convert t.svg -o t.png || fail "rsvg-convert failed"
    fi
    ;;
arcs_only)
    printf '0\nSECTION\n2\nENTITIES\n0\nARC\n8\n0\n10\n0\n20\n0\n40\n5\n50\n0\n51\n90\n0\nENDSEC\n0\nEOF\n' >arcs.dxf
    "$program" dxf2svg arcs.dxf >log.txt 2>&1 || fail "exit status $?: $(cat log.txt)"
    grep -q "! nothing to display !" arcs.svg || fail "$(cat arcs.svg)"
    ;;
usage)
    "$program" --help >help.txt 2>&1 || fail "--help exit status $?"
    grep -q "^usage: vantrel-convert dxf2svg" help.txt || fail "$(cat help.txt)"
    for args in "" "svg2dxf a b" "dxf2svg" "dxf2svg a.dxf --size x" "plt2svg a.plt --frame A"; do
        # shellcheck disable=SC2086
        "$program" $args >out.txt 2>&1
        status=$?
        [ "$status" -eq 2 ] || fail "'$args' exit status $status"
    done
    # An unknown frame is a usage error that lists the frames the drawing has.
    printf '0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\nsvgframe\n10\n0\n20\n0\n40\n5\n1\nA\n0\nENDSEC\n0\nEOF\n' >framed.dxf
    "$program" dxf2svg framed.dxf --frame Z >out.txt 2>&1
    [ $? -eq 2 ] && grep -q 'the frames are: "A"' out.txt || fail "an unknown frame: $(cat out.txt)"
    "$program" dxf2svg missing.dxf >out.txt 2>&1
    [ $? -eq 1 ] && grep -q "missing.dxf" out.txt || fail "a missing file: $(cat out.txt)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
