# Sourced by the end-to-end scripts that look at the program's windows (after common.sh):
# a display of their own, finding a window, a screenshot of it under $screens, and closing it
# with Ctrl+W.

# on_own_display <script arguments>: runs the calling script again under an X server of its own
# (a screen of $display_screen, 1280x1024x24 unless set) and ends with it; inside, it returns.
# Keys go where the pointer is, so another window must never be there. The server picks a free
# display itself and reports it (-displayfd), so cases that start at once never share one and
# window cases can run side by side.
on_own_display() {
    [ -n "${GUI_E2E_INNER:-}" ] && return 0
    command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed (package xvfb)"; exit 0; }
    local script number server status
    script=$(realpath "${BASH_SOURCE[1]}")
    cd / && rm -rf "$scratch"
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${display_screen:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$number" 2>/dev/null &
    server=$!
    if ! wait_for 30 test -s "$number"; then
        echo "FAIL: Xvfb did not start" >&2
        kill "$server"
        rm -f "$number"
        exit 1
    fi
    DISPLAY=:$(cat "$number") GUI_E2E_INNER=1 bash "$script" "$@"
    status=$?
    kill "$server"
    wait "$server" 2>/dev/null
    rm -f "$number"
    exit "$status"
}

# require_tools <tool>...: skips the test when one is not installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
    done
}

# find_window <title>: the visible window of that title (the toolkit's hidden leader window is
# named after the program and is skipped by --onlyvisible), waited for up to 30 s: a program
# starting on a busy 2-core machine can take ten.
find_window() {
    local id=""
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# start_window <variable> <title> <program argument>...: the program in the background ($pid,
# its output in out.txt and err.txt) and its visible window of that title in <variable>;
# without the window the case ends failed.
start_window() {
    local variable=$1 title=$2 found
    shift 2
    "$program" "$@" >out.txt 2>err.txt &
    pid=$!
    found=$(find_window "$title")
    [ -n "$found" ] || { fail "no window titled $title"; kill "$pid"; exit 1; }
    printf -v "$variable" '%s' "$found"
}

# open_by_key <variable> <window> <key> <title> [<x> <y>]: the key pressed with the pointer at
# x,y (600,400: the scene) of the window, and the window of that title it opened in
# <variable>; without it the case ends failed.
open_by_key() {
    local found
    point_at "$2" "${5:-600}" "${6:-400}"
    xdotool key "$3"
    found=$(find_window "$4")
    [ -n "$found" ] || { fail "$3 opened no window titled $4"; kill "$pid"; exit 1; }
    printf -v "$1" '%s' "$found"
}

# console_says <text>: the console, recorded by a batch line `channel save console`, holds that
# text; the batch runs once the window is up, so a key bound there is heard only after its line.
console_says() {
    grep -q -F -- "$1" Vantrel-channel-*.txt 2>/dev/null
}

# colours_in <png>: how many distinct colours the picture holds.
colours_in() {
    convert "$1" -format '%k' info: 2>/dev/null || /usr/bin/convert "$1" -format '%k' info:
}

# not_blank <png>: the picture is more than a flat colour.
not_blank() {
    [ "$(colours_in "$1")" -gt 8 ] 2>/dev/null
}

# screenshot <window> <name>: a PNG under the screens folder that is not one flat colour.
screenshot() {
    sleep 0.5
    import -window "$1" "$screens/$2.png" || fail "no screenshot $2"
    local colours
    colours=$(colours_in "$screens/$2.png")
    [ "${colours:-0}" -gt 8 ] || fail "screenshot $2 is blank ($colours colours)"
}

# screenshot_when <window> <name> <seconds> <what> <check>...: takes the screenshot again until
# `check... <png>` holds for it (a loaded window, a new page, a colour), so a slow machine waits
# for what the step shows instead of a fixed time. Fails with <what> after the limit, counted on
# the clock: on a loaded machine one screenshot and its check take a second or more, and a count
# of attempts stretched a 30 s wait past the case's own time limit, which ended it unexplained.
screenshot_when() {
    local window=$1 name=$2 limit=$3 what=$4
    shift 4
    local png="$screens/$name.png" end=$((SECONDS + limit))
    while :; do
        if import -window "$window" "$png" 2>/dev/null && not_blank "$png" && "$@" "$png"; then
            return 0
        fi
        ((SECONDS < end)) || break
        sleep 0.2
    done
    fail "screenshot $name: $what after ${limit} s ($(colours_in "$png" 2>/dev/null) colours)"
    return 1
}

# differs_in <geometry> <reference png> <png>: the two pictures differ within that crop
# (WxH+X+Y), as when a page switches or a field takes new text. The crops go through files:
# ImageMagick's security policy here refuses to read /dev/fd pipes, and a refused read would
# count as a difference.
differs_in() {
    convert "$2" -crop "$1" +repage "$screens/.crop_a.$$.png" || return 1
    convert "$3" -crop "$1" +repage "$screens/.crop_b.$$.png" || return 1
    local changed
    changed=$(compare -metric AE "$screens/.crop_a.$$.png" "$screens/.crop_b.$$.png" null: 2>&1 >/dev/null)
    rm -f "$screens/.crop_a.$$.png" "$screens/.crop_b.$$.png"
    [ "${changed%% *}" != "0" ] 2>/dev/null
}

# point_at <window> <x> <y>: puts the pointer there and waits until the server reports it there
# and the window still mapped; without a window manager, keys go where the pointer is.
point_at() {
    local wx wy i
    for ((i = 0; i < 50; i++)); do
        xdotool mousemove --window "$1" "$2" "$3"
        eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^[XY]=' | sed 's/^/w/')"
        eval "$(xdotool getmouselocation --shell 2>/dev/null | grep -E '^[XY]=')"
        wx=${wX:-} wy=${wY:-}
        [ -n "$wx" ] && [ "${X:-}" = $((wx + $2)) ] && [ "${Y:-}" = $((wy + $3)) ] && return 0
        sleep 0.1
    done
    fail "the pointer did not reach $2,$3 in window $1"
    return 1
}

# file_written <file> <old mtime>: the file has a new time and a size that held still
# across a moment, so the writer is done with it.
file_written() {
    [ -s "$1" ] && [ "$(stat -c %Y "$1")" != "$2" ] || return 1
    local size
    size=$(stat -c %s "$1")
    sleep 0.2
    [ "$(stat -c %s "$1")" = "$size" ]
}

# save_through_dialog <window> <x> <y> <name>: Ctrl+S with the pointer at x,y of the window, then
# the save dialog, which opens in the design's folder, takes the file's name and Return. Only the
# name is typed: a leading "/" opens the dialog's location field, which can swallow the keys
# after it on a busy machine; the name is typed again while the dialog stays open.
save_through_dialog() {
    local dialog
    point_at "$1" "$2" "$3"
    xdotool key ctrl+s
    dialog=$(find_window "Save Project")
    [ -n "$dialog" ] || { fail "Ctrl+S opened no save dialog"; return 1; }
    for _ in 1 2 3; do
        [ -n "$(xdotool search --onlyvisible --name 'Save Project' 2>/dev/null)" ] || break
        point_at "$dialog" 600 300
        xdotool key ctrl+a
        xdotool type --delay 20 "$4"
        xdotool key Return
        wait_for 5 file_written "$4" 0 && break
    done
    wait_for 15 file_written "$4" 0 || fail "the save dialog wrote no $4"
}

# open_through_dialog <name>: Ctrl+O in the focused window, then the name typed into the
# dialog's location field (Ctrl+L); the dialog opens in the working folder. The field completes
# a prefix it knows on a timer of its own: on a busy machine that completion can land after the
# whole name was typed ("huge.svge.svg"), and the dialog answers that no such file exists. As a
# person would, the box is dismissed and the name typed again into the field, until the dialog
# closes on it.
open_through_dialog() {
    local dialog refused
    xdotool key ctrl+o
    dialog=$(find_window "^Open$")
    [ -n "$dialog" ] || { fail "Ctrl+O opened no file dialog"; return 1; }
    point_at "$dialog" 400 300
    xdotool key ctrl+l
    for _ in 1 2 3; do
        xdotool key ctrl+a
        xdotool type --delay 20 "$1"
        xdotool key Return
        wait_for 15 open_dialog_answered
        gone "^Open$" && return 0
        refused=$(xdotool search --onlyvisible --name "^Error$" 2>/dev/null | head -1)
        [ -n "$refused" ] || break
        point_at "$refused" 20 20
        xdotool key Return
        wait_for 10 gone "^Error$" || break
        # Back in the dialog, the location field holds the refused name and the focus.
        point_at "$dialog" 400 300
    done
    fail "the file dialog did not open $1"
    return 1
}
# open_dialog_answered: the file dialog closed, or it refused the name with a box.
open_dialog_answered() {
    gone "^Open$" || ! gone "^Error$"
}
# other_window <title> <known id>: a visible window of that title other than the one known.
other_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v -x -F "$2" | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}
# closed <window>: the window is gone or no longer shown.
closed() {
    ! xdotool getwindowname "$1" >/dev/null 2>&1 ||
        ! xdotool search --onlyvisible --name "" 2>/dev/null | grep -q -x -F "$1"
}
# gone <title pattern>: no visible window of that title is left.
gone() {
    ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# close_with_ctrl_w <window> <pid>: focus follows the pointer without a window manager. A design
# the case changed and never saved is asked about first: its changes are discarded.
close_with_ctrl_w() {
    point_at "$1" 60 60
    xdotool key ctrl+w
    local question
    for _ in $(seq 100); do
        kill -0 "$2" 2>/dev/null || break
        question=$(xdotool search --onlyvisible --name '^Unsaved Changes$' 2>/dev/null | head -1)
        if [ -n "$question" ]; then
            echo "the design's changes were discarded on closing"
            answer_question "$question" alt+d
        fi
        sleep 0.1
    done
    if kill -0 "$2" 2>/dev/null; then
        fail "the program still runs after Ctrl+W"
        kill "$2"
        # A program held by an open menu may not end on TERM: the case fails now rather than
        # at its time limit.
        wait_for 5 bash -c "! kill -0 $2 2>/dev/null" || kill -9 "$2"
    fi
    wait "$2"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}

# answer_question <dialog> <key>: a key pressed in a question box (Escape for No or Cancel, the
# underlined letter with Alt for a button), and the box gone.
answer_question() {
    point_at "$1" 20 20
    xdotool key "$2"
    wait_for 10 bash -c "! xdotool getwindowname $1 >/dev/null 2>&1 || ! xdotool search --onlyvisible --name '' 2>/dev/null | grep -q -x $1"
}
