# Sourced by the end-to-end scripts: `program` and `case_name` from the arguments, a scratch
# folder that is also HOME (so no run touches the user's settings), and the checking helpers.
set -u
program=$1
case_name=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
mkdir -p "$HOME"
cd "$scratch" || exit 1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# end_case: the case's verdict as the exit status; a failed case shows what the program printed.
end_case() {
    if [ "$failures" -gt 0 ]; then
        echo "--- stdout" >&2; cat out.txt >&2 2>/dev/null
        echo "--- stderr" >&2; cat err.txt >&2 2>/dev/null
    fi
    exit $((failures > 0))
}

# expect_in_order <file> <line>...: every line appears, in this order.
expect_in_order() {
    local file=$1
    shift
    local from=1 n
    for wanted in "$@"; do
        n=$(tail -n +"$from" "$file" | grep -n -x -F -m1 -- "$wanted" | cut -d: -f1)
        if [ -z "$n" ]; then
            fail "missing or out of order: '$wanted'"
            return
        fi
        from=$((from + n))
    done
}

# wait_for <seconds> <command>...: runs the command until it succeeds, and fails after the
# limit. Every wait here is for a condition, never for a length of time.
wait_for() {
    local limit=$1 i
    shift
    for ((i = 0; i < limit * 20; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    "$@"
}

# start_plotter: a pretend plotter on a socat pty pair. The program's port is $scratch/host;
# what reaches the plotter's end collects in received.bin. The far end is opened here, before
# the program starts, so no byte can arrive before anyone reads. The reader lives as long as the
# case (a loaded machine takes minutes to a job) and the pair goes down with it.
start_plotter() {
    command -v socat >/dev/null || { echo "SKIP: socat is not installed"; exit 0; }
    socat pty,raw,echo=0,link="$scratch/plotter" pty,raw,echo=0,link="$scratch/host" \
        2>socat.log &
    plotter_socat=$!
    wait_for 5 test -e "$scratch/plotter" -a -e "$scratch/host" || fail "socat made no ptys"
    exec 5<"$scratch/plotter"
    cat <&5 >received.bin 2>/dev/null &
    plotter_reader=$!
    trap 'kill "$plotter_socat" "$plotter_reader" 2>/dev/null; rm -rf "$scratch"' EXIT
}

# received_ends_with <text>: the plotter has read everything up to the job's last bytes.
received_ends_with() {
    grep -q -F -- "$1" received.bin 2>/dev/null
}

# jobs_received <count>: the plotter has read that many jobs to their finish tag.
jobs_received() {
    [ "$(grep -o -F '!PG;' received.bin 2>/dev/null | wc -l)" -ge "$1" ]
}

# two_designs: first.svg, 4 x 3 in with a 2 x 1 in box from (1, 1), and second.svg, 4 x 4 in
# with a 1 x 3 in box from (2, 0.5): two designs of different heights.
two_designs() {
    local svg='<svg xmlns="http://www.w3.org/2000/svg" width="%sin" height="%sin" viewBox="0 0 %s %s"><path d="%s" fill="none" stroke="black" stroke-width="0.01"/></svg>\n'
    # shellcheck disable=SC2059 # the document is the format
    printf "$svg" 4 3 4 3 "M1 1 h2 v1 h-2 z" >first.svg
    # shellcheck disable=SC2059
    printf "$svg" 4 4 4 4 "M2 0.5 h1 v3 h-1 z" >second.svg
}

# each_job_at_its_own_box: the plotter read the two designs' jobs, the second cut after the
# scene was emptied: each starts at its own box's corner, the origin taken afresh for the new
# scene. HPGL gives y before x; one inch is 1000 units.
each_job_at_its_own_box() {
    local first second
    first=$(sed 's/!PG;.*/!PG;/' received.bin)
    second=$(sed 's/^.*!PG;\(IN;\)/\1/' received.bin)
    case "$first" in IN\;PA\;PU0,0\;PD0,0,*) ;; *) fail "the first job starts '$first'" ;; esac
    case "$second" in IN\;PA\;PU0,0\;PD0,0,*) ;; *) fail "the second job starts '$second'" ;; esac
}

# stop_plotter <last bytes>: waits until the plotter has read the job's end, then takes the
# pair down (plotter_down, for a run that sends nothing).
stop_plotter() {
    wait_for 10 received_ends_with "$1" || fail "the plotter never read '$1'"
    plotter_down
}
# socat removes its pty links only as it exits, and a loaded machine may take a while to let it
# run: until then the links lead to the dying pair. The next pair, made under the same names,
# would have its reader open the old plotter end through them (and read nothing of the job),
# or lose its own links to the old pair's exit. So the pair is gone, links and all, on return.
plotter_down() {
    kill "$plotter_socat" "$plotter_reader" 2>/dev/null
    wait "$plotter_socat" "$plotter_reader" 2>/dev/null
    exec 5<&-
}

# A plotter that takes its time (slow_peer.py) on a line whose pair outlives the program:
# zigzag_design <file> <points>: one red open path of that many points.
zigzag_design() {
    local d="M1000,1000" i
    for ((i = 1; i < $2; i++)); do
        d+=" L$((1000 + i * 7)),$((1000 + (i % 2) * 900 + (i % 7) * 3))"
    done
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="6000" height="4000"><path d="%s" stroke="red" fill="none"/></svg>\n' "$d" >"$1"
}

# start_line: a pty pair whose host end the program opens. socat keeps the pair up after the
# program closes its end, so bytes still in the system's buffers reach the plotter.
start_line() {
    command -v socat >/dev/null || { echo "SKIP: socat is not installed"; exit 0; }
    socat pty,raw,echo=0,link="$scratch/plotter" pty,raw,echo=0,ignoreeof,link="$scratch/host" \
        2>socat.log &
    line_socat=$!
    wait_for 5 test -e "$scratch/plotter" -a -e "$scratch/host" || fail "socat made no ptys"
}
stop_line() {
    kill "$line_socat" "$@" 2>/dev/null
    wait 2>/dev/null
}
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
has_size() { [ "$(size_of "$1")" -ge "$2" ]; }

# stopped_job <reason> [<seconds>]: the job of reference.bin ($total bytes) was stopped mid-way.
# The plotter got a prefix of the job that ends on a whole instruction, then the knife lifted and
# the finish, within the seconds given (30; a slow plotter still reads what the system's buffers
# held); the run failed saying how many bytes of the job were not sent, and they are exactly the
# rest.
stopped_job() {
    local ending=';PU;PU0,0;!PG;' got kept line not_sent next
    wait_for "${2:-30}" received_ends_with "$ending" || fail "the wire does not end with $ending"
    # Nothing follows the finish.
    ! wait_for 1 has_size received.bin $(($(size_of received.bin) + 1)) || fail "bytes came after the finish"
    got=$(size_of received.bin)
    kept=$((got - ${#ending}))
    [ "$(tail -c ${#ending} received.bin)" = "$ending" ] || fail "the last bytes are $(tail -c 40 received.bin)"
    cmp -s -n "$kept" received.bin reference.bin || fail "what came before the finish is not the job's start"
    # The job went on with a new number or instruction there, never in the middle of one.
    next=$(tail -c +$((kept + 1)) reference.bin | head -c 1)
    case "$next" in [0-9-]) fail "the wire stops inside an instruction: ...$(head -c "$kept" received.bin | tail -c 20) then '$next'" ;; esac
    line=$(grep -E "^Job failed: $1 before the job was done; [0-9]+ bytes were not sent\.$" err.txt)
    [ -n "$line" ] || { fail "no line says how much was not sent: $(tail -n 5 err.txt)"; return; }
    not_sent=$(sed -E 's/.*; ([0-9]+) bytes were not sent.*/\1/' <<<"$line")
    [ $((kept + not_sent)) -eq "$total" ] ||
        fail "sent $kept and counted $not_sent not sent, of $total"
    echo "sent $kept of $total, $not_sent counted as not sent"
}
