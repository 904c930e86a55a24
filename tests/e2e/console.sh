#!/usr/bin/env bash
# Runs console lines through the built program, from standard input and from batch files, and
# checks their answers. Each case gets its own HOME and scratch folder.
# Usage: console.sh <vantrel> <case>.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# console <input> [status]: the lines through -z -c, prompts removed, into out.txt; the exit
# status is checked (0 unless given).
console() {
    printf '%s' "$1" | timeout 30 "$program" -z -c >out.txt 2>err.txt
    local status=$?
    [ "$status" -eq "${2:-0}" ] || fail "exit status $status"
    sed -i 's/^>//' out.txt
}

case "$case_name" in
help_and_errors)
    console $'HELP\nnope\n\nshutdown\n'
    expect_in_order out.txt "HELP" "(right|left|up|down) <length>" "end <commmand>" "refresh" \
        "nope" "Error. Command Unrecognized: nope" "Error. Command Unrecognized: " \
        "shutdown" "Shutting down." "Shutdown."
    [ "$(grep -c -x -- '-------------------' out.txt)" -eq 8 ] || fail "help separators"
    ;;
batch_in_order)
    # 10,000 lines: each sets the buffer limit (a bed is at most 4000 mm wide), so the listing
    # at the end shows the last one.
    seq 1 9998 | sed 's/^/set buffer_max /' >batch.txt
    printf 'set\nshutdown\n' >>batch.txt
    timeout 60 "$program" -z -b batch.txt >out.txt 2>err.txt || fail "exit status $?"
    [ "$(grep -c '^set buffer_max ' out.txt)" -eq 9998 ] || fail "not every line ran"
    grep -q -x '"buffer_max" := 9998' out.txt || fail "the lines did not run in order"
    ;;
settings_and_aliases)
    console $'set bed_width 12.5\nset bed_width 300\nset\nset pulse_override_word chosen\nset\nchannel open console\nalias Corner move 0 0\nalias\nshutdown\n'
    expect_in_order out.txt "Attempt failed. Produced a value error." '"bed_width" := 300' \
        '"pulse_override_word" := ****' "Infinite Loop Error." "27: corner -> move 0 0"
    grep -q chosen <(grep -v '^set pulse_override_word' out.txt) && fail "the secret was shown"
    ;;
devices)
    console $'device\ndevice 0\ndevice 7\ndevice 1\nshutdown\n'
    expect_in_order out.txt "Backends permitted:" "1: halvorn" "Existing Device:" \
        "Devices Instances:" "0: Vantrel on Kernel" "device 0" "Device set: Vantrel on Kernel" \
        "device 7" "device 1"
    grep -q '^1: halvorn on ' out.txt || fail "no device instance row"
    [ "$(grep -c '^Device set: ' out.txt)" -eq 2 ] || fail "device 7 answered"
    ;;
files)
    mkdir sub
    echo 'not a drawing' >sub/notes.txt
    # The console answers and goes on; the run still ends as failed, for the loads it did not do.
    mkfifo sub/pipe.svg
    console $'cd nofolder\ncd sub\nls\nload nofile.svg\nload notes.txt\nload pipe.svg\nshutdown\n' 1
    expect_in_order out.txt "No such directory." "$scratch/sub" "notes.txt" "No such file." \
        "loading..." "Could not read $scratch/sub/pipe.svg: it is not a regular file"
    grep -q '^No loader accepts the file ' out.txt || fail "an unread file was reported as loaded"
    ;;
channel_record)
    console $'channel save console\nnote hi\nshutdown\n'
    record=$(ls Vantrel-channel-*.txt 2>/dev/null | head -1)
    [ -n "$record" ] || fail "no record file"
    [ -n "$record" ] && expect_in_order "$record" "note hi" "Note Set."
    ;;
settings_out_of_range)
    # A number outside its setting's range is refused where it is set (the console's set, -s),
    # naming it and the range, and the old value stays; one stored outside is replaced by the
    # default at start, with a line. 2,000 stored groups start 16 devices and say the rest.
    console $'set bed_width -5\nset buffer_max 0\nset close_value 1e9\nset write_timeout 9e15\nset\nshutdown\n'
    expect_in_order out.txt "set bed_width -5" "Attempt failed. Produced a value error." \
        "bed_width -5 lies outside 1 to 4000; bed_width stays 310." \
        "buffer_max 0 lies outside 1 to 100000; buffer_max stays 900." \
        "close_value 1e+09 lies outside 0 to 10; close_value stays 0.97." \
        "write_timeout 9e+15 lies outside 0.1 to 86400; write_timeout stays 30." \
        '"bed_width" := 310'
    grep -q -x '"buffer_max" := 900' out.txt || fail "set buffer_max 0 changed the limit"
    printf 'set\nshutdown\n' >show.txt
    timeout 30 "$program" -z -s bed_height=0 -b show.txt >out.txt 2>err.txt || fail "-s: exit status $?"
    grep -q -x -F "bed_height 0 lies outside 1 to 4000; bed_height stays 210." err.txt ||
        fail "-s bed_height=0 was not refused: $(cat err.txt)"
    grep -q -x '"bed_height" := 210' out.txt || fail "-s bed_height=0 changed the bed"
    printf '[1]\nbed_width=0\nwrite_timeout=1e19\n' >"$HOME/.Vantrel3"
    timeout 30 "$program" -z -b show.txt >out.txt 2>err.txt || fail "stored: exit status $?"
    expect_in_order err.txt "Device 1: the stored bed_width 0 lies outside 1 to 4000; the default 310 is used." \
        "Device 1: the stored write_timeout 1e+19 lies outside 0.1 to 86400; the default 30 is used."
    grep -q -x '"bed_width" := 310' out.txt || fail "the stored bed of 0 was used"
    # 2,000 stored groups start 16 devices; the console's `shutdown` ends the run, the other
    # fifteen devices with it.
    for uid in $(seq 1 2000); do printf '[%d]\nautoboot=1\n' "$uid"; done >"$HOME/.Vantrel3"
    mkfifo lines.fifo
    "$program" -z -c <lines.fifo >out.txt 2>err.txt &
    pid=$!
    exec 3>lines.fifo
    printf 'device\n' >&3
    wait_for 20 grep -q -x -F "At most 16 devices start: the 1984 device groups 17-2000 were left as stored." err.txt ||
        fail "the groups left were not said: $(tail -n 3 err.txt)"
    wait_for 20 grep -q '^Devices Instances:' out.txt || fail "no device listing"
    wait_for 5 test "$(grep -c '^[0-9]*: halvorn on ' out.txt)" -eq 16 ||
        fail "$(grep -c '^[0-9]*: halvorn on ' out.txt) devices started"
    threads=$(ls "/proc/$pid/task" | wc -l)
    [ "$threads" -lt 100 ] || fail "$threads threads run"
    printf 'shutdown\n' >&3
    wait_for 10 sh -c "! kill -0 $pid 2>/dev/null" || { kill "$pid"; fail "shutdown left the run going"; }
    exec 3>&-
    wait "$pid" || fail "the run ended with exit status $?"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
