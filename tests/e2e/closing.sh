#!/usr/bin/env bash
# Leaving the main frame under a display of its own (Xvfb), driven with xdotool as a user
# would: closing it while a job is still being cut to a slow pretend plotter asks first, and
# so do quitting and New with changes no file keeps; the operation window shows and edits the
# passes, and the saved design keeps them. Screenshots land under build/screens/.
# Usage: closing.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"
peer="$(dirname "${BASH_SOURCE[0]}")/slow_peer.py"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert compare python3 socat

# strokes_design <file> <count>: that many short separate strokes, each its own path.
strokes_design() {
    local i
    {
        printf '<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="200mm" viewBox="0 0 2000 2000">\n'
        for ((i = 0; i < $2; i++)); do
            printf '<path d="M%d,%d l20,15" fill="none" stroke="red"/>\n' \
                $((20 + (i % 60) * 30)) $((20 + (i / 60) * 25))
        done
        printf '</svg>\n'
    } >"$1"
}

# question <title>: the question box of that title, waited for; empty when none came.
question() { find_window "^$1\$"; }

# running <pid>: the program still runs.
running() { kill -0 "$1" 2>/dev/null; }

# ended <pid> [<seconds>]: the program has ended within the seconds given (30); sets status.
ended() {
    wait_for "${2:-30}" bash -c "! kill -0 $1 2>/dev/null" || { fail "the program still runs"; kill "$1"; }
    wait "$1"
    status=$?
}

# over_scene <window> <key>: the key pressed with the pointer over the scene, right of the bed,
# after a click there that gives the scene the keys.
over_scene() {
    point_at "$1" 1000 450
    xdotool click 1
    xdotool key "$2"
}

design_with_blue_rect() {
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300">' \
        '<rect x="40" y="40" width="200" height="120" stroke="#0000ff" fill="none"/></svg>' \
        >design.svg
}

# paths_in <file>: how many paths (the rectangles Ctrl+R draws among them) a saved design has.
paths_in() { grep -o '<path' "$1" 2>/dev/null | wc -l; }

# key_over_scene <window> <key>: the same without the click, which would change the selection.
key_over_scene() {
    point_at "$1" 1000 450
    xdotool key "$2"
}

case "$case_name" in
running_job_asks_first)
    # 1,200 short strokes (about 50 KB; the interpreter takes about 50 a second) to a plotter
    # reading 1,920 B/s: Ctrl+W mid-job asks first. No leaves the program and the job going on;
    # Yes cuts the job short on a whole instruction with the knife up, and the run fails saying
    # how much was not sent.
    strokes_design design.svg 1200
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    # The job's bytes as a headless run sends them to a plotter that reads at once.
    start_plotter
    printf 'load design.svg\nplan default\nplan fulfill\n' >job.txt
    timeout 90 "$program" -z -b job.txt >headless.txt 2>&1 || fail "the headless run failed: $(grep -v "^[;,]" headless.txt | tail -5)"
    wait_for 10 received_ends_with '!PG;' || fail "the headless job did not reach the plotter whole"
    plotter_down
    mv received.bin reference.bin
    total=$(size_of reference.bin)

    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 1920 --limit 250 &
    reader=$!
    # The job starts from a key once the window has the design.
    printf 'channel save console\nbind f9 plan start\n' >setup.txt
    start_window main "design.svg" -b setup.txt design.svg
    wait_for 30 console_says "bind f9 plan start" || fail "the batch bound no key"
    over_scene "$main" F9
    wait_for 60 has_size received.bin 4000 || fail "the plotter received $(size_of received.bin) bytes"
    point_at "$main" 600 400
    xdotool key ctrl+w
    box=$(question "Job Running")
    [ -n "$box" ] || { fail "Ctrl+W mid-job asked nothing"; kill $pid; exit 1; }
    screenshot "$box" closing_job_question
    answer_question "$box" Escape
    running $pid || fail "the program ended after No"
    before=$(size_of received.bin)
    wait_for 15 has_size received.bin $((before + 2000)) || fail "the job did not go on after No"
    screenshot "$main" closing_job_goes_on
    point_at "$main" 600 400
    xdotool key ctrl+w
    box=$(question "Job Running")
    [ -n "$box" ] || { fail "the second Ctrl+W asked nothing"; kill $pid; exit 1; }
    answer_question "$box" alt+y
    ended $pid 90
    [ "$status" -eq 1 ] || fail "exit status $status after the job was cut short"
    stopped_job "stopped by closing the window" 60
    stop_line "$reader"
    ;;
unsaved_changes_ask_first)
    # A changed design: Ctrl+Q and New ask (save, discard, cancel). Cancel leaves all as it
    # was, Discard goes on, Save writes the design (Save As gives it a file and the title its
    # path) and then goes on.
    design_with_blue_rect
    start_window main "design.svg" design.svg
    screenshot_when "$main" closing_started 15 "the window stayed blank" true
    # A design read into an empty scene is that file's: New asks nothing.
    over_scene "$main" ctrl+r
    screenshot "$main" closing_changed
    key_over_scene "$main" ctrl+q
    box=$(question "Unsaved Changes")
    [ -n "$box" ] || { fail "Ctrl+Q on a changed design asked nothing"; kill $pid; exit 1; }
    screenshot "$box" closing_unsaved_question
    answer_question "$box" Escape
    running $pid || { fail "the program ended after Cancel"; exit 1; }
    screenshot "$main" closing_after_cancel
    differs_in 800x450+300+130 "$screens/closing_changed.png" "$screens/closing_after_cancel.png" &&
        fail "Cancel changed the scene"
    key_over_scene "$main" ctrl+n
    box=$(question "Unsaved Changes")
    [ -n "$box" ] || { fail "New on a changed design asked nothing"; kill $pid; exit 1; }
    answer_question "$box" alt+d
    screenshot "$main" closing_after_discard
    differs_in 800x450+300+130 "$screens/closing_changed.png" "$screens/closing_after_discard.png" ||
        fail "Discard kept the design"
    [ "$(xdotool getwindowname "$main")" = "Vantrel V3.0" ] ||
        fail "after New the title is '$(xdotool getwindowname "$main")'"
    over_scene "$main" ctrl+r
    save_through_dialog "$main" 1000 450 saved.svg
    title=$(xdotool getwindowname "$main")
    [ "$title" = "Vantrel V3.0 - $scratch/saved.svg" ] || fail "after Save As the title is '$title'"
    [ "$(paths_in saved.svg)" -eq 1 ] || fail "saved.svg has $(paths_in saved.svg) paths"
    over_scene "$main" ctrl+r
    over_scene "$main" ctrl+q
    box=$(question "Unsaved Changes")
    [ -n "$box" ] || { fail "Ctrl+Q after a change asked nothing"; kill $pid; exit 1; }
    answer_question "$box" alt+s
    ended $pid
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ "$(paths_in saved.svg)" -eq 2 ] || fail "Save on quitting left $(paths_in saved.svg) paths"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
