#!/usr/bin/env bash
# Help in the real window: F1 with no help address opens the user guide that ships beside the
# program, in whatever the desktop calls its browser (here a recorder on PATH).
# Usage: help.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import

# The desktop's ways of starting a browser, each writing what it was asked to open.
browser_that_records() {
    mkdir -p bin
    local name
    for name in xdg-open x-www-browser sensible-browser www-browser firefox; do
        printf '#!/bin/sh\necho "$@" >>"%s/opened.txt"\n' "$scratch" >"bin/$name"
        chmod +x "bin/$name"
    done
    export PATH="$scratch/bin:$PATH" BROWSER="$scratch/bin/xdg-open"
}

case "$case_name" in
f1_opens_the_user_guide)
    browser_that_records
    start_window id "Vantrel V3.0"
    point_at "$id" 600 400
    xdotool key F1
    wait_for 20 test -s opened.txt || fail "F1 opened nothing"
    # The toolkit hands a file's address to the browser as the file's path.
    grep -q '/doc/index.html$' opened.txt || fail "F1 opened $(cat opened.txt)"
    guide=$(sed -e 's|^file://||' -e 's|%20| |g' opened.txt | head -1)
    grep -q "A first cut" "$guide" 2>/dev/null || fail "the page F1 opened is not the guide"
    screenshot "$id" help_opened
    close_with_ctrl_w "$id" $pid
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
