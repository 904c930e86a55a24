#!/usr/bin/env bash
# The windows a user steers a running cut with, driven from outside with xdotool on the real
# program: the terminal and its history, the controller's pause with the buffer view, a job's
# progress while a slow plotter receives it, the navigation pad, the adjustments window's hold, the notes following the store, and a key
# binding made in the keymap window.
# Screenshots land in the screens folder. Usage: machine_windows.sh <vantrel> <case> <screens>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"
peer="$(dirname "${BASH_SOURCE[0]}")/slow_peer.py"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
# These windows are larger than the default screen.
display_screen=1400x1000x24
on_own_display "$@"
require_tools xdotool import socat
# A caret that blinks would make two pictures of the same entry line differ.
mkdir -p "$HOME/.config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"

# start_gui <batch lines>: the program with its window, running the lines first; sets pid and
# main (the main frame, moved out of the way of the tool windows, which open at the top left).
start_gui() {
    printf '%b' "$1" >batch.txt
    "$program" -b batch.txt >out.txt 2>err.txt &
    pid=$!
    main=$(find_window "Vantrel V3.0")
    [ -n "$main" ] || { fail "no main window"; kill "$pid"; exit 1; }
    xdotool windowmove "$main" 720 600
}

# window_of <title>: the tool window of that title (exactly), or fails the case.
window_of() {
    local id
    id=$(find_window "^$1\$")
    [ -n "$id" ] || { fail "no window titled $1"; stop_gui; exit 1; }
    echo "$id"
}

# click <window> <x> <y>: a left click there.
click() {
    point_at "$1" "$2" "$3"
    xdotool click 1
}

# The first line of the Notes window's text, as a crop (WxH+X+Y).
note_line=700x18+2+29
# ink_in <geometry> <png>: the crop holds more than its background, as a line of text does.
ink_in() {
    convert "$2" -crop "$1" +repage "$screens/.ink.$$.png" || return 1
    local colours
    colours=$(colours_in "$screens/.ink.$$.png")
    rm -f "$screens/.ink.$$.png"
    [ "${colours:-0}" -gt 4 ]
}

# The controller's sender-state and connection buttons (their colours follow the states), the
# spooler's first row, the controller's field of the main frame's status bar (a 1300 x 440
# frame).
sender_button=8+12
connection_button=8+135
spooler_first_row=600x16+30+28
status_controller_field=400x16+530+418
# pixel_is <rrggbb> <x+y> <png>: the picture has that colour there.
pixel_is() {
    local found
    found=$(convert "$3" -crop "1x1+$2" +repage -format '%[hex:p{0,0}]' info: 2>/dev/null)
    [ "${found:0:6}" = "$1" ]
}
no_ink_in() { ! ink_in "$@"; }

stop_gui() {
    close_with_ctrl_w "$main" "$pid"
}
ends_by_itself() {
    wait_for 30 not_running || { fail "the program still runs after its job"; kill "$pid"; }
    wait "$pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}
not_running() { ! kill -0 "$pid" 2>/dev/null; }

# The console's answers, recorded by "channel save console" in the batch.
record() { cat Vantrel-channel-*.txt 2>/dev/null; }
recorded() { record | grep -q -x -F -- "$1"; }
recorded_twice() { [ "$(record | grep -c -x -F -- "$1")" -ge 2 ]; }

# holds_still <file> <seconds>: the file does not grow for that long.
holds_still() {
    local before
    before=$(size_of "$1")
    sleep "$2"
    [ "$(size_of "$1")" = "$before" ]
}

settings_for_line() {
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
}
# reference_bytes: the job's bytes as a plotter that reads at once receives them, headless.
reference_bytes() {
    start_line
    timeout 60 cat "$scratch/plotter" >reference.bin &
    local reader=$!
    settings_for_line
    printf 'load design.svg\nplan default\nplan fulfill\n' >job.txt
    timeout 90 "$program" -z -b job.txt >ref_out.txt 2>ref_err.txt || fail "reference run failed"
    wait_for 20 grep -q -F '!PG;' reference.bin || fail "reference run: no end of job"
    kill "$reader" "$line_socat" 2>/dev/null
    wait "$reader" "$line_socat" 2>/dev/null
}

case "$case_name" in
terminal_runs_set_and_walks_history)
    start_gui 'channel save console\nwindow open Terminal\n'
    terminal=$(window_of Terminal)
    point_at "$terminal" 200 395
    xdotool type set
    xdotool key Return
    wait_for 10 recorded set || fail "the console did not run set"
    wait_for 10 grep -q '"bed_width" := ' Vantrel-channel-*.txt || fail "set gave no listing"
    screenshot "$terminal" terminal_set # the pane ends with the settings that set lists
    for line in device window; do
        xdotool type "$line"
        xdotool key Return
        wait_for 10 recorded "$line" || fail "the console did not run $line"
    done
    # Up, Up, Down: the newest, the one before, the newest again; Enter runs it once more.
    entry=560x26+0+382
    xdotool key Up
    screenshot "$terminal" terminal_history_up
    xdotool key Up
    screenshot "$terminal" terminal_history_up_up
    xdotool key Down
    screenshot "$terminal" terminal_history_up_up_down
    differs_in "$entry" "$screens/terminal_history_up.png" "$screens/terminal_history_up_up.png" ||
        fail "the second Up showed the same line"
    differs_in "$entry" "$screens/terminal_history_up.png" "$screens/terminal_history_up_up_down.png" &&
        fail "Down did not come back to the newest line"
    xdotool key Return
    wait_for 10 recorded_twice window || fail "Enter after Up, Up, Down did not run 'window'"
    recorded_twice device && fail "the history walk ran 'device' again"
    # Typing over the output pane goes to the entry line, lower-cased: Shift+D then "evice".
    point_at "$terminal" 200 150
    xdotool click 1
    xdotool type Device
    screenshot "$terminal" terminal_typed_in_the_pane
    xdotool key Return
    wait_for 10 recorded_twice device || fail "typing over the pane did not reach the entry line"
    stop_gui
    ;;
controller_pause_holds_the_bytes)
    # About 85 KB at 8 KB/s: long enough to pause in the middle once the system's buffers
    # between the program and the plotter (tens of KB) have drained.
    zigzag_design design.svg 4000
    reference_bytes
    total=$(size_of reference.bin)
    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 8000 --limit 120 &
    reader=$!
    settings_for_line
    start_gui 'load design.svg\nwindow open Controller\nplan default\nplan fulfill\n'
    controller=$(window_of Controller)
    wait_for 30 has_size received.bin 8000 || fail "the job did not start ($(size_of received.bin) bytes)"
    click "$controller" 100 470 # pause
    # What the system had taken before the pause still drains; then nothing comes.
    for ((i = 0; i < 20; i++)); do holds_still received.bin 3 && break; done
    held=$(size_of received.bin)
    [ "$held" -lt "$total" ] || fail "the job ended although paused ($held of $total bytes)"
    holds_still received.bin 3 || fail "bytes still arrive while paused"
    screenshot "$controller" controller_paused
    click "$controller" 470 215 # buffer view
    view=$(window_of BufferView)
    xdotool windowmove "$view" 520 0
    screenshot "$view" buffer_view_paused
    click "$controller" 100 470 # resume
    wait_for 60 has_size received.bin "$total" || fail "received $(size_of received.bin) of $total bytes after resume"
    kill "$reader" 2>/dev/null
    cmp -s reference.bin received.bin || fail "the plotter received other bytes than the job's"
    # A job planned by the start-up's lines ends the program once it is sent.
    ends_by_itself
    kill "$line_socat" 2>/dev/null
    ;;
controller_connects_and_disconnects)
    # The connection button on a plotter at a pty: Connect opens the port (the button green,
    # "Disconnect"), Disconnect closes it (yellow, "Connect" again), and Connect reopens it.
    start_line
    timeout 60 cat "$scratch/plotter" >/dev/null &
    reader=$!
    settings_for_line
    start_gui 'window open Controller
'
    controller=$(window_of Controller)
    for colour in 00FF00 FFFF00 00FF00; do
        click "$controller" 60 155
        screenshot_when "$controller" "controller_connection_$colour" 10 \
            "the connection button is not #$colour" pixel_is "$colour" "$connection_button" || break
    done
    kill "$reader" 2>/dev/null
    stop_gui
    kill "$line_socat" 2>/dev/null
    ;;
job_progress_while_the_knife_cuts)
    # Some 12 KB, which the system's buffers between the program and the plotter take whole,
    # to a plotter reading at a 9600-baud line's pace: the sender has handed the job over
    # within a second, and the plotter is still receiving for ten more. Meanwhile the
    # controller is busy (its button #00dd00, "Busy" in its Process field), and the spooler
    # and the status bar say how much has gone and how long the rest takes.
    zigzag_design design.svg 600
    reference_bytes
    total=$(size_of reference.bin)
    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 960 --limit 120 &
    reader=$!
    settings_for_line
    start_gui 'load design.svg\nwindow open Controller\nwindow open JobSpooler\nplan default\nplan start\n'
    controller=$(window_of Controller)
    spooler=$(window_of Spooler)
    xdotool windowmove "$spooler" 520 0
    xdotool windowsize "$main" 1300 440
    xdotool windowmove "$main" 0 540
    wait_for 30 has_size received.bin 3000 || fail "the job did not start ($(size_of received.bin) bytes)"
    [ "$(size_of received.bin)" -lt $((total * 3 / 4)) ] || fail "the job went by too fast to watch"
    screenshot_when "$controller" progress_controller_mid_job 10 "the controller is not busy" \
        pixel_is 00DD00 "$sender_button"
    screenshot_when "$spooler" progress_spooler_mid_job 10 "the spooler shows no job on the line" \
        ink_in "$spooler_first_row"
    screenshot "$main" progress_main_mid_job
    ink_in "$status_controller_field" "$screens/progress_main_mid_job.png" ||
        fail "the status bar shows nothing of the controller"
    [ "$(size_of received.bin)" -lt "$total" ] || fail "the job was over before the screenshots"
    wait_for 60 has_size received.bin "$total" || fail "received $(size_of received.bin) of $total bytes"
    screenshot_when "$controller" progress_controller_done 15 "the controller is still busy" \
        pixel_is 009900 "$sender_button"
    screenshot_when "$spooler" progress_spooler_done 10 "the job's row stayed" \
        no_ink_in "$spooler_first_row"
    screenshot "$main" progress_main_done
    differs_in "$status_controller_field" "$screens/progress_main_mid_job.png" \
        "$screens/progress_main_done.png" || fail "the status bar did not change at the job's end"
    kill "$reader" 2>/dev/null
    cmp -s reference.bin received.bin || fail "the plotter received other bytes than the job's"
    stop_gui
    kill "$line_socat" 2>/dev/null
    ;;
navigation_jogs_the_head)
    start_line
    timeout 60 cat "$scratch/plotter" >received.bin &
    settings_for_line
    start_gui 'channel save console\nwindow open Navigation\n'
    navigation=$(window_of Navigation)
    screenshot "$navigation" navigation_open
    click "$navigation" 112 146 # right
    wait_for 10 recorded "move_relative 394 0" || fail "the right button wrote no move"
    click "$navigation" 67 100 # up
    wait_for 10 recorded "move_relative 0 -394" || fail "the up button wrote no move"
    screenshot "$navigation" navigation_after_jogs # Move To shows the head at 394, -394
    click "$navigation" 67 146 # home
    wait_for 10 recorded "home" || fail "the home button wrote no home"
    screenshot "$navigation" navigation_after_home # Move To shows the head at 0, 0
    differs_in 180x30+230+284 "$screens/navigation_after_jogs.png" \
        "$screens/navigation_after_home.png" || fail "Move To did not follow the head home"
    stop_gui
    kill "$line_socat" 2>/dev/null
    ;;
escape_holds_the_device)
    zigzag_design design.svg 300
    reference_bytes
    start_line
    timeout 120 cat "$scratch/plotter" >received.bin &
    settings_for_line
    start_gui 'load design.svg\n'
    point_at "$main" 600 300
    xdotool key Escape
    adjustments=$(window_of Adjustments)
    xdotool windowmove "$adjustments" 0 420
    point_at "$main" 600 300
    xdotool key F12
    terminal=$(window_of Terminal)
    point_at "$terminal" 200 395
    xdotool type "plan default"
    xdotool key Return
    xdotool type "plan fulfill"
    xdotool key Return
    holds_still received.bin 3 || fail "bytes reached the plotter while Adjustments was open"
    [ "$(size_of received.bin)" -eq 0 ] || fail "$(size_of received.bin) bytes reached the plotter while held"
    screenshot "$adjustments" adjustments_holding
    point_at "$adjustments" 200 200
    xdotool key Escape
    wait_for 30 has_size received.bin "$(size_of reference.bin)" || fail "the job was not released after closing Adjustments"
    cmp -s reference.bin received.bin || fail "the plotter received other bytes than the job's"
    ends_by_itself
    kill "$line_socat" 2>/dev/null
    ;;
notes_follow_the_store)
    # A note changed while Notes is open (as a file loaded then) is what the next key edits.
    start_gui 'channel save console\nnote first\nwindow open Notes\nwindow open Terminal\n'
    notes=$(window_of Notes)
    terminal=$(window_of Terminal)
    xdotool windowmove "$terminal" 740 0
    point_at "$terminal" 200 395
    # The note's first line, as Notes shows it while the pointer is elsewhere (no caret drawn).
    screenshot_when "$notes" notes_first 10 "Notes did not show the first note" \
        ink_in "$note_line"
    xdotool type "note second"
    xdotool key Return
    wait_for 10 recorded "note second" || fail "the console did not run note second"
    # The console answers before Notes has taken the new note; a person clicks once it shows.
    screenshot_when "$notes" notes_second 10 "Notes did not show the second note" \
        differs_in "$note_line" "$screens/notes_first.png"
    click "$notes" 300 300
    xdotool type "X"
    screenshot "$notes" notes_followed
    point_at "$terminal" 200 395
    xdotool type "note"
    xdotool key Return
    wait_for 10 recorded "secondX" || fail "the note is not the new one edited: $(record | tail -n 3)"
    stop_gui
    ;;
keymap_binding_is_kept)
    start_gui 'window open Keymap\n'
    keymap=$(window_of "Keymap Settings")
    click "$keymap" 175 510 # the key field: a press names its key
    xdotool key F10
    click "$keymap" 370 510
    xdotool type "home"
    click "$keymap" 55 510 # Add Hotkey
    click "$keymap" 250 300 # the list; End picks its last row, the new binding
    xdotool key End
    screenshot "$keymap" keymap_added
    stop_gui
    /usr/bin/python3 - "$HOME/.Vantrel3" <<'EOF' || fail "no f10=home in [keymap] of the settings file"
import configparser, sys
config = configparser.ConfigParser(interpolation=None, strict=False)
# The file's first keys belong to no group.
config.read_string("[top]\n" + open(sys.argv[1], encoding="utf-8").read())
sys.exit(0 if config.get("keymap", "f10", fallback=None) == "home" else 1)
EOF
    printf 'bind\nshutdown\n' >bind.txt
    timeout 30 "$program" -z -b bind.txt >bind_out.txt 2>&1
    grep -q -E '^[0-9]+: key f10 -> home$' bind_out.txt || fail "bind does not list f10: $(cat bind_out.txt)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
