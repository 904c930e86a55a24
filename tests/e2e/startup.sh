#!/usr/bin/env bash
# Runs the program headless as a batch caller does and checks its output, its threads, its end
# and the settings file it leaves. Each case gets its own HOME. Usage: startup.sh <vantrel> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case "$case_name" in
console_shutdown)
    printf 'shutdown\n\n' | timeout 20 "$program" -z -c >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    grep -q '^>' out.txt || fail "no prompt"
    sed -i 's/^>//' out.txt
    expect_in_order out.txt "shutdown" "Shutting down." "Saving Device State: 'halvorn:1'" \
        "Shutdown." "All Devices are shutdown. Stopping Kernel." \
        "Saving Device State: 'Project'" "Shutdown."
    ;;
console_ends_with_its_input)
    # A console fed from a pipe, an empty file or a closed stdin ends by itself once the lines
    # have done their work (the queued jog of `right` answers first), with the run's status.
    run_piped() {
        local input=$1 want=$2
        shift 2
        printf '%b' "$input" | timeout 20 "$program" -z -c >out.txt 2>err.txt
        local status=$?
        sed -i 's/^>//' out.txt
        [ "$status" -eq "$want" ] || fail "input '$input': exit status $status (124 is a hang)"
        [ $# -eq 0 ] || expect_in_order out.txt "$@" "All Devices are shutdown. Stopping Kernel."
    }
    run_piped 'beep\n' 0 "beep" "Error. Command Unrecognized: beep"
    run_piped 'right 1in\n' 0 "Position moved: 1000 0" "Shutting down."
    run_piped 'load nosuch.svg\n' 1 "No such file."
    run_piped 'quit\nbeep\n' 0 "Shutting down."
    grep -q "beep" out.txt && fail "a line after quit ran"
    timeout 20 "$program" -z -c </dev/null >out.txt 2>err.txt || fail "empty input: exit status $?"
    timeout 20 "$program" -z -c <&- >out.txt 2>err.txt || fail "closed stdin: exit status $?"
    ;;
console_job_ends_with_its_input)
    # The job the piped lines spool reaches the plotter whole before the run ends.
    two_designs
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf 'load first.svg\nplan default\nplan start\n' | timeout 30 "$program" -z -c >out.txt 2>err.txt
    status=$?
    stop_plotter '!PG;'
    [ "$status" -eq 0 ] || fail "exit status $status (124 is a hang): $(tail -n 3 err.txt)"
    ;;
auto_ends_itself)
    timeout 30 "$program" -z -a >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status (124 means it hung)"
    ;;
scheduler_threads)
    mkfifo in.fifo
    "$program" -z -c <in.fifo >out.txt 2>err.txt &
    pid=$!
    (for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || exit 0; sleep 0.1; done
     kill "$pid") >/dev/null 2>&1 &
    watchdog=$!
    exec 3>in.fifo
    for _ in $(seq 100); do
        grep -q '>' out.txt 2>/dev/null && break
        sleep 0.1
    done
    names=$(cat /proc/$pid/task/*/comm 2>/dev/null | sort)
    [ "$(grep -c -x Device0 <<<"$names")" -eq 1 ] || fail "threads: $names"
    [ "$(grep -c -x Device1 <<<"$names")" -eq 1 ] || fail "threads: $names"
    echo shutdown >&3
    exec 3>&-
    wait $pid || fail "exit status $?"
    kill "$watchdog" 2>/dev/null
    ;;
keymap_persists)
    printf 'shutdown\n' >stop.txt
    timeout 20 "$program" -z -b stop.txt >out.txt 2>err.txt || fail "first run failed"
    settings="$HOME/.Vantrel3"
    [ -f "$settings" ] || fail "no settings file"
    count() { awk -v g="[$1]" '$0==g{on=1;next} /^\[/{on=0} on&&/=/{n++} END{print n+0}' "$settings"; }
    [ "$(count keymap)" -eq 53 ] || fail "keymap has $(count keymap) entries"
    [ "$(count alias)" -eq 27 ] || fail "alias has $(count alias) entries"
    grep -q '=element \*$' "$settings" || fail "control+a binding not stored"
    sed -i 's/=element \*$/=element ~/' "$settings"
    timeout 20 "$program" -z -b stop.txt >out2.txt 2>err2.txt || fail "second run failed"
    grep -q '=element ~$' "$settings" || fail "the edited binding was not kept"
    [ "$(count keymap)" -eq 53 ] || fail "keymap changed size on the second run"
    ;;
options_hold_for_their_run)
    # -m and -s change the run they are given to, never the settings file.
    printf 'shutdown\n' >stop.txt
    timeout 20 "$program" -z -b stop.txt >out.txt 2>err.txt || fail "first run failed"
    settings="$HOME/.Vantrel3"
    stored() { grep -E '^(mock|write_timeout)=' "$settings" | sort; }
    before=$(stored)
    printf 'set\nshutdown\n' >show.txt
    timeout 20 "$program" -z -m -s write_timeout=3 -b show.txt >out2.txt 2>err2.txt ||
        fail "run with options failed: $(cat err2.txt)"
    grep -q '"write_timeout" := 3.0' out2.txt || fail "-s did not reach the run: $(cat out2.txt)"
    grep -q '"mock" := True' out2.txt || fail "-m did not reach the run: $(cat out2.txt)"
    [ "$(stored)" = "$before" ] || fail "the settings file changed from '$before' to '$(stored)'"
    ;;
valgrind_auto)
    # No thread outlives main and nothing touches freed memory on the way out.
    timeout 120 valgrind -q --error-exitcode=1 --suppressions="$(dirname "$0")/valgrind.supp" "$program" -z -a >out.txt 2>err.txt
    status=$?
    # valgrind stops at instructions it does not know in a system codec library's start-up
    # (libhwy, pulled in by the camera's video input): that says nothing about our code.
    if [ "$status" -eq 132 ] && grep -q 'Illegal opcode' err.txt && grep -q '/usr/lib/' err.txt; then
        echo "SKIP: valgrind cannot run a system library the program loads"
        exit 0
    fi
    [ "$status" -eq 0 ] || fail "valgrind exit status $status"
    ;;
codecs_load_on_first_use)
    # An empty run maps none of the picture codecs' or the camera capture's libraries; a run
    # that reads and writes pictures opens the codecs then.
    LD_TRACE_LOADED_OBJECTS=1 "$program" >libraries.txt 2>&1 || fail "no library list"
    grep -q 'libwx_baseu' libraries.txt || fail "the library list is not the loader's: $(head -3 libraries.txt)"
    for heavy in libopencv_imgcodecs libopencv_videoio libgdal; do
        grep -q "$heavy" libraries.txt && fail "an empty run loads $heavy"
    done
    cp "$(dirname "$0")/testdata/picture.svg" picture.svg
    printf 'load picture.svg\nelement *\nimage save out.jpg\nimage save out.bmp\nshutdown\n' |
        timeout 30 "$program" -z -c >out.txt 2>err.txt || fail "exit status $?"
    expect_in_order out.txt 'Saved: out.jpg' 'Saved: out.bmp'
    [ "$(head -c 3 out.jpg | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "out.jpg is no JPEG"
    [ "$(head -c 2 out.bmp)" = BM ] || fail "out.bmp is no BMP"
    ;;
batch_goes_on)
    printf 'nosuchcommand\n  shutdown  \n' >batch.txt
    timeout 20 "$program" -z -b batch.txt >out.txt 2>err.txt || fail "exit status $?"
    expect_in_order out.txt "nosuchcommand" "Error. Command Unrecognized: nosuchcommand" "shutdown"
    ;;
line_ends)
    # A carriage return, a line feed or both end a console line, piped or in a batch file.
    printf 'beep' | timeout 20 "$program" -z -c >out.txt 2>err.txt || fail "exit status $?"
    sed -i 's/^>//' out.txt
    expect_in_order out.txt "beep" "Error. Command Unrecognized: beep"
    printf 'beep\r' | timeout 20 "$program" -z -c >out.txt 2>err.txt || fail "exit status $?"
    sed -i 's/^>//' out.txt
    expect_in_order out.txt "beep" "Error. Command Unrecognized: beep"
    printf 'note one\rnote two\r\nnote three\nnote\r' |
        timeout 20 "$program" -z -c >out.txt 2>err.txt || fail "exit status $?"
    sed -i 's/^>//' out.txt
    expect_in_order out.txt "note one" "Note Set." "note two" "Note Set." "note three" "Note Set." \
        "note" "three"
    printf 'beep\rshutdown\r' >batch.txt
    timeout 20 "$program" -z -b batch.txt >out.txt 2>err.txt || fail "batch: exit status $?"
    expect_in_order out.txt "beep" "Error. Command Unrecognized: beep" "shutdown"
    ;;
headless_runs_end)
    # The input stays open and nothing more comes: `shutdown` ends the run at once all the same.
    mkfifo in.fifo
    timeout 20 "$program" -z -c <in.fifo >out.txt 2>err.txt &
    pid=$!
    exec 3>in.fifo
    printf 'shutdown\n' >&3
    wait "$pid"
    status=$?
    exec 3>&-
    [ "$status" -eq 0 ] || fail "-z -c with shutdown: exit status $status (124 is a hang)"
    expect_in_order out.txt ">shutdown" "Shutting down."
    # With nothing to do and nothing that could reach it, a headless run ends by itself.
    timeout 20 "$program" -z >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "-z alone: exit status $status (124 is a hang)"
    printf 'note done\n' >batch.txt
    timeout 20 "$program" -z -b batch.txt >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 0 ] || fail "-z -b without shutdown: exit status $status (124 is a hang)"
    expect_in_order out.txt "note done" "Note Set."
    ;;
input_file_not_loaded)
    # Without the window the file of the command line is not loaded: the run says so and
    # ends as failed.
    cp "$(dirname "$0")/testdata/picture.svg" design.svg
    timeout 20 "$program" -z design.svg >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status, not 1"
    grep -q '^design.svg was not loaded' out.txt || fail "no word that the file was not loaded"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
