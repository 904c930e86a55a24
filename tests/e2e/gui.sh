#!/usr/bin/env bash
# The real program with its window, under a display of its own (Xvfb): it opens,
# shows a loaded design, saves with Ctrl+S, cuts a design opened after File > New as a fresh
# run does, and ends with Ctrl+W. Screenshots of what the user
# sees are kept under build/screens/. Usage: gui.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import

# large_design <paths>: an SVG of that many small closed red paths over a 600 x 400 mm page;
# 6,000 make a file large enough for the loading dialog.
large_design() {
    awk -v n="$1" 'BEGIN { srand(3); print "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"600mm\" height=\"400mm\" viewBox=\"0 0 600 400\">"
        for (i = 0; i < n; i++) { x = rand() * 580; y = rand() * 380
            printf "<path d=\"M%.2f,%.2f C%.2f,%.2f %.2f,%.2f %.2f,%.2f Z\" fill=\"none\" stroke=\"red\"/>\n", x, y, x + 9, y, x + 9, y + 9, x, y + 9 }
        print "</svg>" }'
}

# shows_red <png> / shows_no_red <png>: the scene of the 1200 x 600 window holds strokes of
# the large design (red), or none.
red_share() {
    convert "$1" -crop 700x300+450+230 +repage -fx "(r>0.7&&g<0.45&&b<0.45)" \
        -format "%[fx:mean>0.002]" info: 2>/dev/null
}
shows_red() { [ "$(red_share "$1")" = 1 ]; }
shows_no_red() { [ "$(red_share "$1")" = 0 ]; }

# new_answered <window>: New has emptied the scene (the title names no file), or it asks
# about unsaved changes first.
new_answered() {
    [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "Vantrel V3.0" ] ||
        xdotool search --onlyvisible --name '^Unsaved Changes$' >/dev/null 2>&1
}

case "$case_name" in
window_opens_and_closes)
    start_window id "Vantrel V3.0"
    screenshot "$id" main_window
    close_with_ctrl_w "$id" $pid
    grep -q '^window_width=1200$' "$HOME/.Vantrel3" || fail "no window_width in the settings file"
    ;;
design_saves_with_ctrl_s)
    printf 'shutdown\n' >stop.txt
    timeout 30 "$program" -z -p "M1000,1000 L5000,1000 L5000,4000 Z" -o design.svg -b stop.txt \
        </dev/null >prep.txt 2>&1 || fail "could not prepare the design"
    grep -o '<path d="[^"]*"' design.svg >before.txt
    [ -s before.txt ] || fail "the prepared design has no path"
    touch -d '2020-01-01' design.svg
    before=$(stat -c %Y design.svg)
    start_window id "design.svg" design.svg
    screenshot_when "$id" design_loaded 15 "the window stayed blank" true
    point_at "$id" 600 400
    xdotool key ctrl+s
    wait_for 15 file_written design.svg "$before" ||
        fail "Ctrl+S did not write design.svg (time $(stat -c %Y design.svg), $(stat -c %s design.svg) bytes)"
    close_with_ctrl_w "$id" $pid
    grep -q "^file0=$PWD/design.svg\$" "$HOME/.Vantrel3" || fail "design.svg is not first in the recent list"
    # Loaded and written back, the design holds the same paths.
    grep -o '<path d="[^"]*"' design.svg >after.txt
    cmp -s before.txt after.txt || fail "the saved paths differ: $(diff before.txt after.txt)"
    ;;
chinese_interface)
    printf 'language zh\n' >lang.txt
    "$program" -b lang.txt >out.txt 2>err.txt &
    pid=$!
    # The switch warns that texts already shown keep their language; the frame comes after.
    dialog=$(find_window "Warning")
    [ -n "$dialog" ] || fail "no warning about the language switch"
    point_at "$dialog" 20 20
    xdotool key Return
    id=$(find_window "Vantrel V3.0")
    [ -n "$id" ] || { fail "no main window"; kill $pid; exit 1; }
    screenshot "$id" chinese_interface
    close_with_ctrl_w "$id" $pid
    grep -q "^language is now: Chinese$" out.txt || fail "the console did not switch: $(cat out.txt)"
    grep -q '^language=1$' "$HOME/.Vantrel3" || fail "language=1 is not stored"
    ;;
settings_language_warns_once)
    # Chinese chosen in the Settings window (from the Tools menu) warns once that texts already
    # shown keep their language; the Languages menu's radio moves to it, and Chinese chosen
    # there again warns no more.
    start_window id "Vantrel V3.0"
    point_at "$id" 600 400
    xdotool key F10
    sleep 0.5
    xdotool key Right Right
    sleep 0.5
    screenshot root language_tools_menu
    xdotool key Down Return
    settings=$(find_window "^Settings$")
    [ -n "$settings" ] || { fail "the Tools menu opened no Settings window"; kill $pid; exit 1; }
    screenshot "$settings" language_settings_opened
    # The wheel over the drop-down moves its choice to the next language, Chinese.
    point_at "$settings" 115 83
    xdotool click 5
    dialog=$(find_window "^Warning$")
    [ -n "$dialog" ] || { fail "choosing Chinese in Settings gave no warning"; kill $pid; exit 1; }
    screenshot "$dialog" language_settings_warning
    point_at "$dialog" 20 20
    xdotool key Return
    wait_for 10 gone "^Warning$" || fail "the warning stayed open"
    screenshot "$settings" language_settings_chinese
    # The Languages menu, the last of the bar, shows its radio on Chinese; choosing Chinese
    # there again warns no more.
    point_at "$id" 600 400
    xdotool key F10
    sleep 0.5
    xdotool key Left
    sleep 0.5
    screenshot root language_menu_after
    xdotool key Down Down Return
    sleep 2
    gone "^Warning$" || fail "Chinese chosen again in the menu warned a second time"
    close_with_ctrl_w "$id" $pid
    grep -qx 'language=1' "$HOME/.Vantrel3" || fail "language=1 is not stored"
    ;;
chinese_context_menu)
    # Started in the language stored by an earlier switch, a square selected with a click and
    # right-clicked in the scene: its context menu opens, in Chinese, beside the pointer.
    printf 'language=1\n' >"$HOME/.Vantrel3"
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100"><rect x="20" y="20" width="40" height="40" fill="none" stroke="blue" stroke-width="2"/></svg>\n' >square.svg
    start_window id "square.svg" square.svg
    screenshot_when "$id" chinese_design 15 "the window stayed blank" true
    # The square's middle, 40 mm in on the bed fitted to the 1200 x 600 window.
    point_at "$id" 513 268
    xdotool click 1
    sleep 0.5
    eval "$(xdotool getmouselocation --shell | grep -E '^[XY]=')"
    import -window root "$screens/chinese_before_menu.png"
    xdotool click 3
    screenshot_when root chinese_context_menu 10 "no menu opened" \
        differs_in "180x150+$((X + 5))+$((Y + 5))" "$screens/chinese_before_menu.png"
    xdotool key Escape
    close_with_ctrl_w "$id" $pid
    ;;
device_manager_alone)
    # A stored device that does not boot: the device manager runs alone and ends the program.
    printf '[1]\ndevice_name=halvorn\nautoboot=0\n' >"$HOME/.Vantrel3"
    start_window id "Device Manager"
    screenshot "$id" device_manager_alone
    # Opened with no parent, it has no Ctrl+W: it closes by its own OK button.
    point_at "$id" 400 150
    xdotool key Tab
    xdotool key space
    for _ in $(seq 100); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && { fail "OK did not close the device manager"; kill $pid; }
    wait $pid
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
job_option_with_a_file)
    # A job option ends the run once its job is done; the window must not load the file of
    # the command line under a device that is shutting down (it crashed one run in two).
    large_design 6000 >big.svg
    for option in -H -a -H -a -H -a; do
        timeout 60 "$program" "$option" big.svg >out.txt 2>err.txt
        status=$?
        [ "$status" -eq 0 ] || fail "vantrel $option big.svg: exit status $status ($(tail -3 err.txt))"
        grep -q "^big.svg was not loaded: the run ends once its jobs are done.$" out.txt ||
            fail "vantrel $option big.svg: no line about the file: $(tail -3 out.txt)"
    done
    ;;
keys_after_the_loading_dialog)
    # The loading dialog of a large file gives the keyboard back to the frame as it closes:
    # Ctrl++ zooms, Ctrl+A and Delete empty the scene, all without a click.
    large_design 8000 >big.svg
    start_window id "big.svg" big.svg
    screenshot_when "$id" large_file_loaded 60 "the design was not drawn" shows_red
    point_at "$id" 700 500
    xdotool key ctrl+plus
    screenshot_when "$id" large_file_zoomed 15 "Ctrl++ did not zoom" \
        differs_in 900x30+240+175 "$screens/large_file_loaded.png"
    xdotool key ctrl+a
    xdotool key Delete
    screenshot_when "$id" large_file_deleted 30 "Ctrl+A and Delete did not empty the scene" \
        shows_no_red
    close_with_ctrl_w "$id" $pid
    ;;
second_design_places_its_own_origin)
    # Two designs of different heights loaded by the window (the command line's file, then
    # Ctrl+O, the scene emptied between), each cut by a key bound to the job: the second job
    # is placed by its own box.
    two_designs
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf 'channel save console\nalias cutall plan default;plan start\nbind f2 cutall\n' >keys.txt
    start_window id "first.svg" -b keys.txt first.svg
    screenshot_when "$id" origin_first_design 15 "the window stayed blank" true
    wait_for 15 console_says "bind f2 cutall" || fail "the batch did not bind F2"
    point_at "$id" 700 400
    xdotool key F2
    wait_for 20 received_ends_with '!PG;' || fail "the first job did not arrive: $(cat received.bin)"
    xdotool key ctrl+a
    xdotool key Delete
    open_through_dialog second.svg || { kill $pid; exit 1; }
    id=$(find_window "second.svg")
    [ -n "$id" ] || { fail "no window showing second.svg"; kill $pid; exit 1; }
    screenshot_when "$id" origin_second_design 15 "the window stayed blank" true
    point_at "$id" 700 400
    xdotool key F2
    wait_for 20 jobs_received 2 ||
        fail "the second job did not arrive: $(cat received.bin)"
    close_with_ctrl_w "$id" $pid
    stop_plotter '!PG;'
    each_job_at_its_own_box
    ;;
new_design_cuts_like_a_fresh_run)
    # A design cut, File > New (Ctrl+N), another design opened and cut: the plotter gets for it
    # the bytes a fresh run of that design sends, not ones placed by the first design's origin.
    two_designs
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf 'load second.svg\nplan default\nplan fulfill\n' >fresh.txt
    timeout 30 "$program" -z -b fresh.txt >fresh_out.txt 2>&1 || fail "the fresh run failed: $(tail -n 3 fresh_out.txt)"
    stop_plotter '!PG;'
    mv received.bin fresh.bin

    start_plotter
    printf 'channel save console\nalias cutall plan default;plan start\nbind f2 cutall\n' >keys.txt
    start_window id "first.svg" -b keys.txt first.svg
    screenshot_when "$id" new_first_design 15 "the window stayed blank" true
    wait_for 15 console_says "bind f2 cutall" || fail "the batch did not bind F2"
    point_at "$id" 700 400
    xdotool key F2
    wait_for 20 jobs_received 1 || fail "the first job did not arrive: $(cat received.bin)"
    point_at "$id" 700 400
    xdotool key ctrl+n
    # The cut classified the design into an operation, a change no file keeps yet: New may ask
    # about it first, and is told to discard.
    wait_for 10 new_answered "$id" || fail "Ctrl+N did not empty the scene: the title is '$(xdotool getwindowname "$id")'"
    question=$(xdotool search --onlyvisible --name '^Unsaved Changes$' 2>/dev/null | head -1)
    if [ -n "$question" ]; then
        echo "New asked about unsaved changes"
        answer_question "$question" alt+d
        wait_for 10 new_answered "$id" || fail "Discard did not empty the scene"
    fi
    screenshot "$id" new_emptied
    point_at "$id" 700 400
    open_through_dialog second.svg || { kill $pid; exit 1; }
    id=$(find_window "second.svg")
    [ -n "$id" ] || { fail "no window showing second.svg"; kill $pid; exit 1; }
    screenshot_when "$id" new_second_design 15 "the window stayed blank" true
    point_at "$id" 700 400
    xdotool key F2
    wait_for 20 jobs_received 2 || fail "the second job did not arrive: $(cat received.bin)"
    close_with_ctrl_w "$id" $pid
    stop_plotter '!PG;'
    second=$(sed 's/^.*!PG;\(IN;\)/\1/' received.bin)
    [ "$second" = "$(cat fresh.bin)" ] || fail "the second design got '$second', a fresh run '$(cat fresh.bin)'"
    ;;
no_display_with_z)
    printf 'shutdown\n' >stop.txt
    env -u DISPLAY timeout 30 "$program" -z -b stop.txt </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status without a display"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
