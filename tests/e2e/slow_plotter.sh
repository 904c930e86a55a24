#!/usr/bin/env bash
# Jobs to plotters that take their time: a line at 960 B/s that pauses while the plotter cuts
# a long line, a large job on a slow line against a fast one, a plotter that goes away (and one
# whose port comes back at once), one that stops taking data for good, a job stopped mid-way
# by Ctrl+C or `shutdown`, and runs whose save or load fails.
# Usage: slow_plotter.sh <vantrel> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
peer="$(dirname "${BASH_SOURCE[0]}")/slow_peer.py"

# write_job <settings>: the settings file and the batch (load, plan default, plan fulfill);
# run_job <settings> runs it and sets status and took.
write_job() {
    printf '[1]\ncom=%s\ntype=HPGL\n%s' "$scratch/host" "$1" >"$HOME/.Vantrel3"
    printf 'load design.svg\nplan default\nplan fulfill\n' >job.txt
}
run_job() {
    write_job "$1"
    local t0=$SECONDS
    timeout 90 "$program" -z -b job.txt >out.txt 2>err.txt
    status=$?
    took=$((SECONDS - t0))
}
now() { date +%s.%N; }
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }

# reference_bytes: the job's bytes as a plotter that reads at once receives them.
reference_bytes() {
    start_line
    timeout 30 cat "$scratch/plotter" >reference.bin &
    local reader=$!
    run_job ""
    [ "$status" -eq 0 ] || fail "reference run: exit status $status: $(tail -n 3 err.txt)"
    wait_for 10 grep -q -F '!PG;' reference.bin || fail "reference run: no end of job"
    stop_line "$reader"
}

# job_to_slow_peer <points> <bytes per second> <n> <seconds>: a zigzag job of that many points
# to slow_peer.py, which pauses that long after the first n-th of the bytes; sets total (the
# job's size, as a plotter that reads at once receives it) and reader, and waits until the
# peer has read every byte.
job_to_slow_peer() {
    zigzag_design design.svg "$1"
    reference_bytes
    total=$(size_of reference.bin)
    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin "$2" \
        --pause-after $((total / $3)) --pause "$4" --limit 60 &
    reader=$!
    run_job ""
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
    wait_for 30 has_size received.bin "$total" || fail "received $(size_of received.bin) of $total bytes"
}

# with_default_interrupt <command>...: becomes the command with Ctrl+C at its default, as from
# a terminal (a script's background job starts with it ignored).
with_default_interrupt() {
    exec /usr/bin/python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

# job_stopped_midway <how>: a large job to a plotter reading 11,520 B/s, stopped once the
# plotter has read 15,000 bytes (less than a fifth): by Ctrl+C on the headless run, or by the
# console's `shutdown`.
job_stopped_midway() {
    zigzag_design design.svg 4000
    reference_bytes
    total=$(size_of reference.bin)
    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 11520 --limit 60 &
    reader=$!
    write_job ""
    if [ "$1" = interrupt ]; then
        with_default_interrupt timeout 90 "$program" -z -b job.txt >out.txt 2>err.txt &
    else
        mkfifo in.fifo
        timeout 90 "$program" -z -c <in.fifo >out.txt 2>err.txt &
        exec 3>in.fifo
        printf 'load design.svg\nplan default\nplan start\n' >&3
    fi
    run=$!
    wait_for 60 has_size received.bin 15000 || fail "the plotter received $(size_of received.bin) bytes"
    if [ "$1" = interrupt ]; then
        kill -INT "$run"
    else
        printf 'shutdown\n' >&3
        exec 3>&-
    fi
    wait "$run"
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status (expected 1)"
}

case "$case_name" in
interrupt_ends_on_a_whole_instruction)
    job_stopped_midway interrupt
    stopped_job "stopped by Ctrl\+C"
    stop_line "$reader"
    ;;
shutdown_ends_on_a_whole_instruction)
    job_stopped_midway shutdown
    stopped_job "the device was shut down"
    stop_line "$reader"
    ;;
slow_line_gets_every_byte)
    # About 3 KB at 960 B/s with a 10 s pause in the middle: far longer than any single wait
    # the sender used to allow, well inside write_timeout.
    job_to_slow_peer 300 960 3 10
    stop_line "$reader"
    cmp -s reference.bin received.bin || fail "the plotter received other bytes than the job's"
    ;;
slow_and_fast_lines_get_the_same_bytes)
    # About 85 KB: more than the system's buffers hold, so at the end of the job the sender
    # still has bytes when the quit sequence comes. A slow line and a fast one get the same
    # bytes, and the last of them are the job's finish tag.
    job_to_slow_peer 4000 11520 2 2
    # Anything sent after the job arrives within the next reads.
    ! wait_for 2 has_size received.bin $((total + 1)) ||
        fail "the slow line received $(size_of received.bin) bytes, the fast one $total"
    stop_line "$reader"
    cmp -s reference.bin received.bin || fail "the slow line received other bytes than the fast one"
    [ "$(tail -c 4 received.bin)" = '!PG;' ] || fail "the last bytes are $(tail -c 24 received.bin)"
    ;;
lost_line_fails_the_job)
    # The line goes away at two points of a 260 KB job: every run fails with exit status 1 and
    # counts what was not sent. What sat in the buffers between the two ends of the line when it
    # went (up to 48 KiB here, see below) is beyond the program's sight; the rest is counted.
    # The plotter stops reading at the cut, and the job is far larger than the buffers can hold
    # beyond it (a pty pair holds at most about 144 KB), so the line always goes while the
    # program still has bytes to send.
    zigzag_design design.svg 12000
    reference_bytes
    total=$(size_of reference.bin)
    for cut in 1500 30000; do
        start_line
        /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 96000 --stop-after "$cut" --limit 60 &
        reader=$!
        (wait_for 60 has_size received.bin "$cut"; kill -9 "$line_socat") 2>/dev/null &
        killer=$!
        run_job $'write_timeout=3\n'
        wait "$killer" 2>/dev/null
        stop_line "$reader"
        [ "$status" -eq 1 ] || { fail "cut at $cut: exit status $status: $(tail -n 3 err.txt)"; continue; }
        line=$(grep -E "Job failed: .*; [0-9]+ bytes were not sent\.$" err.txt)
        [ -n "$line" ] || { fail "cut at $cut: no failure line with a count: $(cat err.txt)"; continue; }
        claimed=$(sed -E 's/.*; ([0-9]+) bytes were not sent.*/\1/' <<<"$line")
        missed=$((total - $(size_of received.bin)))
        echo "cut at $cut: missed $missed, claimed $claimed"
        # At most a few chunks are counted twice: the system's queue is read after each one.
        in_buffers=$((missed - claimed))
        [ "$in_buffers" -ge -512 ] && [ "$in_buffers" -le 49152 ] ||
            fail "cut at $cut: claimed $claimed bytes not sent, $missed did not arrive"
    done
    ;;
replugged_line_takes_none_of_the_rest)
    # The plotter goes away mid-job and a port comes back at once at the same path, as a
    # replugged adapter does, or the next pty the system makes with the number just freed. The
    # bytes the old line held are gone, so the rest of the job must never go to the new one.
    zigzag_design design.svg 4000
    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 96000 --stop-after 1500 --limit 60 &
    reader=$!
    write_job $'write_timeout=10\n'
    timeout 90 "$program" -z -b job.txt >out.txt 2>err.txt &
    run=$!
    wait_for 60 has_size received.bin 1500 || fail "the plotter received $(size_of received.bin) bytes"
    kill -9 "$line_socat"
    wait "$line_socat" 2>/dev/null
    # A killed socat leaves its links behind, and the old plotter end still lives while the
    # stalled peer holds it, with the bytes it never read: the waits below must see the new
    # line's links, not open the old end through a stale one.
    rm -f "$scratch/plotter" "$scratch/host"
    socat pty,raw,echo=0,link="$scratch/plotter" pty,raw,echo=0,ignoreeof,link="$scratch/host" \
        2>socat2.log &
    line_socat=$!
    wait_for 5 test -e "$scratch/plotter" -a -e "$scratch/host" || fail "socat made no new ptys"
    # Never killed: a job killed just after it started can still be this shell, which would run
    # its exit trap. It ends by itself when the line goes.
    timeout 60 cat "$scratch/plotter" >second.bin 2>/dev/null &
    wait "$run"
    status=$?
    stop_line "$reader"
    [ "$status" -eq 1 ] || fail "exit status $status (expected 1): $(tail -n 3 err.txt)"
    grep -q -E "Job failed: .*$scratch/host.* went away during the job; [0-9]+ bytes were not sent\.$" \
        err.txt || fail "no failure line says the plotter went away: $(cat err.txt)"
    [ "$(size_of second.bin)" -eq 0 ] || fail "the new port received $(size_of second.bin) bytes"
    ;;
stalled_line_fails_within_write_timeout)
    # About 85 KB of HPGL, far more than the system's buffers between the program and the
    # plotter; the plotter takes 1,500 bytes and then nothing.
    zigzag_design design.svg 4000
    before=$(sha256sum design.svg)
    reference_bytes
    total=$(size_of reference.bin)
    start_line
    /usr/bin/python3 "$peer" "$scratch/plotter" received.bin 960 --stop-after 1500 --limit 60 &
    reader=$!
    # When the plotter stopped reading; how long the program takes to start is not the point.
    (wait_for 60 has_size received.bin 1500 && now >stalled_at.txt) &
    watcher=$!
    run_job $'write_timeout=3\n'
    ended=$(now)
    wait "$watcher"
    stop_line "$reader"
    [ "$status" -eq 1 ] || fail "exit status $status (expected 1): $(tail -n 3 err.txt)"
    # write_timeout after the plotter stopped, then at most 5 s more.
    if [ -s stalled_at.txt ]; then
        after=$(seconds_between "$(cat stalled_at.txt)" "$ended")
        awk -v t="$after" 'BEGIN { exit !(t <= 8) }' ||
            fail "the job failed $after s after the plotter stopped reading"
    else
        fail "the plotter never read 1,500 bytes"
    fi
    line=$(grep "Job failed: .*$scratch/host.* took no data for 3 s; [0-9]* bytes were not sent." err.txt)
    [ -n "$line" ] || fail "no failure line naming the port and the loss: $(cat err.txt)"
    # What the line counts as not sent is what the plotter did not get, less what sits in the
    # buffers between them: the host pty's, socat's and the plotter pty's hold 32 to 36 KiB
    # here (measured with nobody reading), so at most 48 KiB is allowed for them. A count of
    # the controller's buffer alone (under 1 KiB) would be far off.
    not_sent=$(sed -E 's/.*; ([0-9]+) bytes were not sent.*/\1/' <<<"$line")
    missed=$((total - $(size_of received.bin)))
    in_buffers=$((missed - not_sent))
    [ "$in_buffers" -ge 0 ] && [ "$in_buffers" -le 49152 ] ||
        fail "counted $not_sent bytes not sent, the plotter missed $missed"
    echo "missed $missed, counted $not_sent, in the buffers $in_buffers"
    [ "$(sha256sum design.svg)" = "$before" ] || fail "the design file changed"
    ;;
save_to_a_full_disk_fails)
    zigzag_design design.svg 400
    # A file-size limit of 1 KB stands in for a full disk; the signal it raises is ignored so
    # the write itself fails, as it does on a full filesystem.
    printf 'shutdown\n' >stop.txt
    (trap '' XFSZ; ulimit -f 1; exec timeout 30 "$program" -z -o big.svg -b stop.txt \
        -p "$(grep -o 'M[^"]*' design.svg)") </dev/null >out.txt 2>err.txt
    status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "exit status $status: $(cat err.txt)"
    grep -q "writing the file failed" err.txt || fail "no line says the save failed: $(cat err.txt)"
    ;;
failed_load_fails_the_batch)
    printf '<svg xmlns="http://www.w3.org/2000/svg"><path d="M0,0 L10,10"' >broken.svg
    printf 'load broken.svg\nplan default\nplan fulfill\n' >job.txt
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 1 ] || fail "exit status $status (expected 1)"
    grep -q "broken.svg" out.txt err.txt || fail "no line names the file"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
if [ "$failures" -gt 0 ]; then
    echo "--- stdout" >&2; tail -n 20 out.txt >&2 2>/dev/null
    echo "--- stderr" >&2; tail -n 20 err.txt >&2 2>/dev/null
fi
exit $((failures > 0))
