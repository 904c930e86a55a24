#!/usr/bin/env bash
# The device manager, job and spooler windows under a display of their own (Xvfb), driven
# with xdotool from the main frame as a user would, with a pretend plotter on a pty pair: the
# device manager stores a port and a bed, a job started from the job window reaches the
# plotter as the headless run sends it, and its step and repeat cuts each copy at its place.
# Screenshots land under build/screens/.
# Usage: windows.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert compare python3 socat

# Places in the windows' own pixels: the main frame's ribbon (a 1200 x 600 frame), the device
# manager's first row and OK, the change dialog's fields, the job window's button and its Add
# menu (a popup window of its own).
start_job_button=(152 115)
devices_button=(280 115)
first_device_row=(100 39)
manager_ok=(765 315)
port_field=(170 42)
bed_width_field=(150 118)
bed_height_field=(150 157)
dialog_ok=(210 278)
dialog_ok_from_right=132
angle_field=(150 196)
angle_change_from_right=40
job_button=(330 585)
add_menu=(103 12)
add_beep=(50 87)
add_interrupt=(50 112)

# click_at <window> <x> <y> [count]
click_at() {
    point_at "$1" "$2" "$3" && xdotool click --repeat "${4:-1}" --delay 80 1
}

# type_into <window> <x> <y> <text>: replaces a field's text.
type_into() {
    click_at "$1" "$2" "$3" 3
    xdotool key ctrl+a
    xdotool type --delay 20 "$4"
    xdotool key Tab
}

# add_step <job window> <item>: one item of the job window's Add menu.
add_step() {
    click_at "$1" "${add_menu[@]}"
    local menu
    menu=$(find_window "^vantrel$")
    [ -n "$menu" ] || { fail "the Add menu did not open"; return 1; }
    click_at "$menu" "$2" "$3"
    wait_for 5 closed "$menu" || fail "the Add menu stayed open"
}

# button_is <colour> <png>: the job window's button shows that colour (yellow: the preparation
# is pending, green: the job starts).
button_is() {
    local rgb
    rgb=$(convert "$2" -crop 1x1+60+570 +repage -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info: 2>/dev/null)
    case "$1" in
    yellow) [ "$rgb" = "255,255,102" ] ;;
    green) [ "$rgb" = "102,255,102" ] ;;
    *) return 1 ;;
    esac
}

# step_and_repeat_menu <job window>: Tools > Step and Repeat from the keyboard (F10 opens the
# menu bar's first menu, Automatic; Tools is the fourth) and its first question waited for.
step_and_repeat_menu() {
    point_at "$1" 200 300
    xdotool key F10
    sleep 0.5
    xdotool key Right Right Right Down Return
    [ -n "$(find_window "^Enter Columns$")" ] || { fail "Tools > Step and Repeat asked nothing"; return 1; }
}

# answer_entry <title> <text>: the question box of that title answered with the text and
# Return; typed again while the box stays (a busy machine may drop keys sent as it opens).
answer_entry() {
    local box
    box=$(find_window "^$1\$")
    [ -n "$box" ] || { fail "no question $1"; return 1; }
    for _ in 1 2 3; do
        gone "^$1\$" && return 0
        point_at "$box" 100 60
        xdotool key ctrl+a
        xdotool type --delay 20 "$2"
        xdotool key Return
        wait_for 5 gone "^$1\$"
    done
    gone "^$1\$" || { fail "the question $1 did not take '$2'"; return 1; }
}

# start_job <job window> <screenshot name>: the button pressed twice, to prepare and to start;
# the job window closes as the spooler opens.
start_job() {
    click_at "$1" "${job_button[@]}"
    screenshot_when "$1" "$2_prepared" 10 "the button does not start the job" button_is green
    click_at "$1" "${job_button[@]}"
    wait_for 10 closed "$1" || fail "the job window stayed open after the job started"
}

# spooler_rows <png>: the spooler window's list shows rows (pixels other than white below the
# column titles).
spooler_rows() {
    [ "$(convert "$1" -crop 600x60+0+30 +repage -fill black +opaque white -format '%[fx:mean<0.999]' info: 2>/dev/null)" = 1 ]
}
spooler_empty() { ! spooler_rows "$1"; }

# bed_reaches <x> <png>: the white bed of the scene reaches that column of the main frame (six
# columns looked at, so a grid line there does not hide it).
bed_reaches() {
    [ "$(convert "$2" -crop 6x1+"$1"+400 +repage -colorspace gray -format '%[fx:maxima>0.95]' info: 2>/dev/null)" = 1 ]
}

# new_window <ids>: a visible window that is not among the ids (a sorted list, one a line),
# waited for: the password box has no title to find it by.
new_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort | comm -13 <(echo "$1") - | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# ini_value <group> <key>: the value read back from the settings file by an INI reader; the
# group "root" holds the entries before the first group.
ini_value() {
    python3 - "$HOME/.Vantrel3" "$1" "$2" <<'EOF'
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
# The kernel's own entries stand before the first group.
ini.read_string("[root]\n" + open(sys.argv[1]).read())
print(ini.get(sys.argv[2], sys.argv[3], fallback=""))
EOF
}

# cut_rectangle_headless <file>: writes design.svg, a blue 30 x 20 mm rectangle, and keeps in
# <file> what a headless run of it sends to the pretend plotter: the bytes a window's job of
# the same design must send.
cut_rectangle_headless() {
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">' \
        '<rect x="10" y="10" width="30" height="20" fill="none" stroke="#0000ff"/></svg>' >design.svg
    printf 'load design.svg\nplan default\nplan fulfill\n' >job.txt
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    timeout 30 "$program" -z -b job.txt >headless.txt 2>&1 || fail "the headless run failed: $(tail -3 headless.txt)"
    stop_plotter '!PG;'
    mv received.bin "$1"
    [ -s "$1" ] || fail "the headless run sent nothing"
}

# answer_password <box>: the case's password typed into the box, then Return.
answer_password() {
    point_at "$1" 20 20
    xdotool type --delay 20 knife
    xdotool key Return
}

case "$case_name" in
device_manager_port_and_bed)
    # From the main frame's Devices button: the device manager lists device 1; its change
    # dialog takes a pty as the port and a bed of 400 x 300; OK stores them, and the scene's
    # bed grows to the new width at once.
    start_plotter
    start_window id "Vantrel V3.0"
    screenshot "$id" windows_bed_before
    bed_reaches 1000 "$screens/windows_bed_before.png" && fail "the bed is wider than 310 mm at the start"
    click_at "$id" "${devices_button[@]}"
    manager=$(find_window "Device Manager")
    [ -n "$manager" ] || { fail "Devices opened no device manager"; kill $pid; exit 1; }
    screenshot "$manager" windows_device_manager
    click_at "$manager" "${first_device_row[@]}" 2
    dialog=$(other_window "Device Manager" "$manager")
    [ -n "$dialog" ] || { fail "activating device 1 opened no change dialog"; kill $pid; exit 1; }
    screenshot "$dialog" windows_change_dialog
    type_into "$dialog" "${port_field[@]}" "$scratch/host"
    type_into "$dialog" "${bed_width_field[@]}" 400
    type_into "$dialog" "${bed_height_field[@]}" 300
    screenshot "$dialog" windows_change_dialog_filled
    # The dialog is as wide as its port field needs: Ok stands at a place from its right edge.
    eval "$(xdotool getwindowgeometry --shell "$dialog" | grep '^WIDTH=')"
    click_at "$dialog" $((WIDTH - dialog_ok_from_right)) "${dialog_ok[1]}"
    wait_for 10 closed "$dialog" || fail "Ok did not close the change dialog"
    screenshot "$manager" windows_device_manager_changed
    click_at "$manager" "${manager_ok[@]}"
    wait_for 10 closed "$manager" || fail "OK did not close the device manager"
    [ "$(ini_value 1 com)" = "$scratch/host" ] || fail "com is '$(ini_value 1 com)', not the pty"
    [ "$(ini_value 1 bed_width)" = 400 ] || fail "bed_width is '$(ini_value 1 bed_width)'"
    [ "$(ini_value 1 bed_height)" = 300 ] || fail "bed_height is '$(ini_value 1 bed_height)'"
    # 400 mm of bed reach past where 310 ended.
    screenshot_when "$id" windows_bed_after 10 "the grid did not take the new bed" bed_reaches 1080
    close_with_ctrl_w "$id" $pid
    plotter_down
    ;;
device_manager_new_install_overcuts | device_manager_console_password)
    # A new install has no unlock password: "Change" beside Angle lets the user choose one
    # (typed twice, masked), which unlocks that field; OK stores the new overcut, and the
    # settings file keeps the password for its owner alone. A password set on the console
    # before the window opened is the one asked for instead.
    printf 'channel save console\n' >batch.txt
    [ "$case_name" = device_manager_console_password ] &&
        printf 'device 0\nset unlock_password knife\n' >>batch.txt
    printf 'device\n' >>batch.txt
    start_window id "Vantrel V3.0" -b batch.txt
    wait_for 15 console_says "Devices Instances:" || fail "the batch did not run"
    click_at "$id" "${devices_button[@]}"
    manager=$(find_window "Device Manager")
    [ -n "$manager" ] || { fail "Devices opened no device manager"; kill $pid; exit 1; }
    click_at "$manager" "${first_device_row[@]}" 2
    dialog=$(other_window "Device Manager" "$manager")
    [ -n "$dialog" ] || { fail "activating device 1 opened no change dialog"; kill $pid; exit 1; }
    screenshot "$dialog" "${case_name}_locked"
    eval "$(xdotool getwindowgeometry --shell "$dialog" | grep '^WIDTH=')"
    before=$(xdotool search --onlyvisible --name '' 2>/dev/null | sort)
    click_at "$dialog" $((WIDTH - angle_change_from_right)) "${angle_field[1]}"
    if [ "$case_name" = device_manager_new_install_overcuts ]; then
        ask=$(find_window "^Unlock Password$")
        [ -n "$ask" ] || { fail "Change did not offer to choose a password"; kill $pid; exit 1; }
        screenshot "$ask" windows_choose_password
        answer_password "$ask"
        wait_for 10 closed "$ask" || fail "the first password box stayed open"
        ask=$(find_window "^Unlock Password$")
        [ -n "$ask" ] || { fail "the password was not asked for again"; kill $pid; exit 1; }
        answer_password "$ask"
    else
        ask=$(new_window "$before")
        [ -n "$ask" ] || { fail "Change did not ask for the password"; kill $pid; exit 1; }
        screenshot "$ask" windows_ask_password
        answer_password "$ask"
    fi
    wait_for 10 closed "$ask" || fail "the password box stayed open"
    screenshot "$dialog" "${case_name}_unlocked"
    type_into "$dialog" "${angle_field[@]}" 0.55
    screenshot "$dialog" "${case_name}_typed"
    click_at "$dialog" $((WIDTH - dialog_ok_from_right)) "${dialog_ok[1]}"
    wait_for 10 closed "$dialog" || fail "Ok did not close the change dialog"
    click_at "$manager" "${manager_ok[@]}"
    wait_for 10 closed "$manager" || fail "OK did not close the device manager"
    close_with_ctrl_w "$id" $pid
    [ "$(ini_value 1 angle_value)" = 0.55 ] || fail "angle_value is '$(ini_value 1 angle_value)'"
    [ "$(ini_value 1 close_value)" = 0.97 ] || fail "the locked close_value is $(ini_value 1 close_value)"
    [ "$(ini_value root unlock_password)" = knife ] || fail "the password is not stored"
    [ "$(stat -c %a "$HOME/.Vantrel3")" = 600 ] ||
        fail "the settings file is mode $(stat -c %a "$HOME/.Vantrel3")"
    ! grep -q knife out.txt err.txt Vantrel-channel-*.txt ||
        fail "the password was printed: $(grep knife out.txt err.txt Vantrel-channel-*.txt)"
    ;;
job_window_cuts_on_the_plotter)
    # The same design cut headless, then from the ribbon's Start Job through the job window:
    # the plotter receives the same bytes. An interrupt step between two beeps holds the
    # spooling, so the spooler window shows the rest of the job, then an empty queue.
    cut_rectangle_headless headless.bin

    start_plotter
    start_window id "design.svg" design.svg
    screenshot_when "$id" windows_design_loaded 15 "the window stayed blank" true
    click_at "$id" "${start_job_button[@]}"
    job=$(find_window "^Job$")
    [ -n "$job" ] || { fail "Start Job opened no job window"; kill $pid; exit 1; }
    screenshot_when "$job" windows_job_pending 10 "the button does not ask to prepare" button_is yellow
    add_step "$job" "${add_interrupt[@]}"
    add_step "$job" "${add_beep[@]}"
    screenshot "$job" windows_job_with_interrupt
    click_at "$job" "${job_button[@]}"
    screenshot_when "$job" windows_job_prepared 10 "the button does not start the job" button_is green
    click_at "$job" "${job_button[@]}"
    spooler=$(find_window "Spooler")
    [ -n "$spooler" ] || { fail "starting the job opened no spooler window"; kill $pid; exit 1; }
    wait_for 10 closed "$job" || fail "the job window stayed open after the job started"
    # Without a window manager nothing keeps it floating on the main frame.
    xdotool windowraise "$spooler"
    # The interrupt's box holds the spooling with the last beep queued.
    box=$(find_window "Interrupt")
    [ -n "$box" ] || fail "the interrupt step showed no box"
    screenshot_when "$spooler" windows_spooler_holding 10 "the spooler shows no queued step" spooler_rows
    [ -n "$box" ] && { point_at "$box" 20 20; xdotool key Return; }
    screenshot_when "$spooler" windows_spooler_empty 10 "the queue did not empty" spooler_empty
    stop_plotter '!PG;'
    cmp -s headless.bin received.bin ||
        fail "the plotter received '$(cat received.bin)', the headless run sent '$(cat headless.bin)'"
    point_at "$id" 600 400
    close_with_ctrl_w "$id" $pid
    ;;
job_window_says_why_nothing_is_cut)
    # A design of texts alone: the console answers why nothing is cut, and the job window says
    # so in a box before it spools the rest of the job, then opens the spooler and closes.
    printf '%s\n' '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">' \
        '<text x="10" y="30" font-size="12">one</text><text x="10" y="60" font-size="12">two</text></svg>' >texts.svg
    printf 'load texts.svg\nplan default\nplan fulfill\n' >job.txt
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    timeout 30 "$program" -z -b job.txt >headless.txt 2>&1
    plotter_down
    grep -q -F 'Nothing to cut: the operations hold 2 shapes with no segments (texts are not cut).' headless.txt ||
        fail "the console does not say why: $(cat headless.txt)"

    start_plotter
    start_window id "texts.svg" texts.svg
    screenshot_when "$id" windows_texts_loaded 15 "the window stayed blank" true
    click_at "$id" "${start_job_button[@]}"
    job=$(find_window "^Job$")
    [ -n "$job" ] || { fail "Start Job opened no job window"; kill $pid; exit 1; }
    screenshot_when "$job" windows_texts_job_pending 10 "the button does not ask to prepare" button_is yellow
    click_at "$job" "${job_button[@]}"
    screenshot_when "$job" windows_texts_job_prepared 10 "the button does not start the job" button_is green
    click_at "$job" "${job_button[@]}"
    box=$(find_window "^Nothing to cut$")
    [ -n "$box" ] || { fail "the job window said nothing"; kill $pid; exit 1; }
    screenshot "$box" windows_nothing_to_cut
    point_at "$box" 20 20
    xdotool key Return
    wait_for 10 closed "$box" || fail "the box stayed open"
    spooler=$(find_window "Spooler")
    [ -n "$spooler" ] || fail "the job was not spooled after the box"
    wait_for 10 closed "$job" || fail "the job window stayed open after the job started"
    plotter_down
    point_at "$id" 600 400
    close_with_ctrl_w "$id" $pid
    ;;
step_and_repeat_cuts_each_copy_at_its_place)
    # The job window's Tools > Step and Repeat, 2 columns by 2 rows 10 mm and 5 mm apart, then
    # an ordinary job from a new job window: the plotter receives four blocks, each the first
    # one shifted by its place in the grid, then the bytes a job without copies sends. The
    # rectangle's corner and closing spurs reach left of and above the origin.
    cut_rectangle_headless single.bin

    start_plotter
    start_window id "design.svg" design.svg
    screenshot_when "$id" windows_repeat_design 15 "the window stayed blank" true
    click_at "$id" "${start_job_button[@]}"
    job=$(find_window "^Job$")
    [ -n "$job" ] || { fail "Start Job opened no job window"; kill $pid; exit 1; }
    screenshot_when "$job" windows_repeat_pending 10 "the button does not ask to prepare" button_is yellow
    step_and_repeat_menu "$job" || { kill $pid; exit 1; }
    { answer_entry "Enter Columns" 2 && answer_entry "Enter Rows" 2 &&
        answer_entry "Enter X Gap" 10mm && answer_entry "Enter Y Gap" 5mm; } || { kill $pid; exit 1; }
    # The pointer on the menu bar, where no tooltip covers the list.
    point_at "$job" 500 12
    screenshot "$job" windows_repeat_copies
    start_job "$job" windows_repeat
    wait_for 60 jobs_received 4 || fail "four copies did not arrive: $(cat received.bin)"
    # An ordinary job from a new job window, once the copies are all cut. Without a window
    # manager the spooler stays over the ribbon until the main frame is raised.
    xdotool windowraise "$id"
    click_at "$id" "${start_job_button[@]}"
    job=$(find_window "^Job$")
    [ -n "$job" ] || { fail "the second Start Job opened no job window"; kill $pid; exit 1; }
    screenshot_when "$job" windows_repeat_next_pending 10 "the button does not ask to prepare" button_is yellow
    start_job "$job" windows_repeat_next
    wait_for 30 jobs_received 5 || fail "the job after the copies did not arrive: $(cat received.bin)"
    # The plotter is taken away only once the program has ended the job too: its queue empty,
    # no job left on the line. Sooner, the job fails as a plotter lost while it ran.
    spooler=$(find_window "Spooler")
    [ -n "$spooler" ] && xdotool windowraise "$spooler"
    [ -n "$spooler" ] && screenshot_when "$spooler" windows_repeat_spooler_empty 20 "the queue did not empty" spooler_empty
    plotter_down
    xdotool windowraise "$id"
    point_at "$id" 600 400
    close_with_ctrl_w "$id" $pid
    # 10 mm and 5 mm in the plotter's whole units (39.3701 a millimetre).
    python3 - received.bin single.bin 393 196 <<'EOF' || fail "the copies are not at their places"
import re, sys
received, single = (open(name).read() for name in sys.argv[1:3])
dx, dy = int(sys.argv[3]), int(sys.argv[4])
blocks = [block + "!PG;" for block in received.split("!PG;")[:-1]]
def pairs(text):
    # HPGL gives y before x.
    return [(int(y), int(x)) for y, x in re.findall(r"(-?\d+),(-?\d+)", text)]
if len(blocks) != 5 or not all(block.startswith("IN;") for block in blocks):
    sys.exit(f"not five blocks IN;...!PG;: {received}")
bad = []
first = pairs(blocks[0])
if blocks[0] != single:
    bad.append(f"the first copy {blocks[0]} is not the job without copies {single}")
if not any(y < 0 or x < 0 for y, x in first):
    bad.append(f"no spur below the origin in {blocks[0]}")
# Along the rows, a row at a time; the finish's return to 0,0 is the plotter's own.
for k, (py, px) in enumerate([(0, 0), (0, dx), (dy, 0), (dy, dx)]):
    copy = pairs(blocks[k])
    wanted = [(y + py, x + px) for y, x in first[:-1]] + first[-1:]
    if copy != wanted:
        bad.append(f"copy {k} at ({py}, {px}): {blocks[k]}, wanted the pairs {wanted}")
    else:
        print(f"copy {k}: {len(copy)} pairs, the first one's shifted by ({py}, {px})")
if blocks[4] != single:
    bad.append(f"the job after the copies sent {blocks[4]}, a job without copies {single}")
for line in bad:
    print(line, file=sys.stderr)
sys.exit(1 if bad else 0)
EOF
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
