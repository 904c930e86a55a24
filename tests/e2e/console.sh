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
    # 10,000 lines: each sets the bed width, so the listing at the end shows the last one.
    seq 1 9998 | sed 's/^/set bed_width /' >batch.txt
    printf 'set\nshutdown\n' >>batch.txt
    timeout 60 "$program" -z -b batch.txt >out.txt 2>err.txt || fail "exit status $?"
    [ "$(grep -c '^set bed_width ' out.txt)" -eq 9998 ] || fail "not every line ran"
    grep -q -x '"bed_width" := 9998' out.txt || fail "the lines did not run in order"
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
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
