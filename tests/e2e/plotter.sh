#!/usr/bin/env bash
# A design cut from the command line through a pty pair to a pretend plotter, two designs cut
# in one run, a design moved past the origin, the output type's spelling, a shape beyond the
# plotter's reach, filled and currentColor shapes cut by their outline, the answer to a job
# that cuts nothing, and a port that does not exist.
# Usage: plotter.sh <vantrel> <case>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
square="M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z"

# cut_design <type>: runs -z -p square -a with the device's com on a pretend plotter.
cut_design() {
    start_plotter
    printf '[1]\ncom=%s\ntype=%s\n' "$scratch/host" "$1" >"$HOME/.Vantrel3"
    timeout 30 "$program" -z -p "$square" -a >out.txt 2>err.txt
    status=$?
    stop_plotter '!PG;'
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
}

# cut_file <design> [<console lines>]: `load`, the lines, `plan default`, `plan fulfill` of the
# design to the pretend plotter; the exit status in $status, the plotter's bytes in received.bin.
cut_file() {
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf 'load %s\n%bplan default\nplan fulfill\n' "$1" "${2:-}" >job.txt
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
    status=$?
    # A job that cuts nothing may send nothing at all: the end is waited for only where it came.
    if [ "$status" -eq 0 ]; then stop_plotter '!PG;'; else wait_for 2 received_ends_with '!PG;'; plotter_down; fi
}

case "$case_name" in
hpgl_square)
    cut_design HPGL
    expected='IN;PA;PU0,0;PD0,0,0,0,0,2000,0,2014,14,2000,2000,2000,2014,2000,2000,1985,2000,-15,1985,0,0,0,-38,0;PU-38,0;PU0,0;!PG;'
    got=$(head -c ${#expected} received.bin)
    [ "$got" = "$expected" ] || fail "the plotter received '$(cat received.bin)'"
    # Another program reads the text back as a closed square with the knife's corner spurs:
    # the first point comes round again, and there are more points than the four corners.
    if command -v hp2xx >/dev/null; then
        printf '%s' "$got" >square.hpgl
        hp2xx -m svg -f square.svg square.hpgl >hp2xx.log 2>&1 || fail "hp2xx: $(cat hp2xx.log)"
        points=$(grep -oE '[ML] [0-9.]+, [0-9.]+' square.svg | cut -c3-)
        first=$(head -n 1 <<<"$points")
        [ "$(grep -c -x -F "$first" <<<"$points")" -ge 2 ] || fail "not closed: $points"
        [ "$(wc -l <<<"$points")" -gt 5 ] || fail "no corner spurs: $points"
    fi
    ;;
second_load_places_its_own_origin)
    # One run, two designs of different heights, each cut in turn, the scene emptied between
    # them: the second design is placed by its own box, not by the first one's.
    two_designs
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    mkfifo in.fifo
    timeout 60 "$program" -z -c <in.fifo >out.txt 2>err.txt &
    pid=$!
    exec 3>in.fifo
    # plan start: fulfill would end the run once the first job is cut.
    printf 'load first.svg\nplan default\nplan start\n' >&3
    wait_for 20 received_ends_with '!PG;' || fail "the first job did not arrive"
    printf 'element * remove\nload second.svg\nplan default\nplan start\n' >&3
    wait_for 20 jobs_received 2 || fail "the second job did not arrive"
    printf 'shutdown\n' >&3
    exec 3>&-
    wait "$pid"
    status=$?
    stop_plotter '!PG;'
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
    each_job_at_its_own_box
    ;;
refused_shape_leaves_the_origin_alone)
    # A circle far beyond the plotter's reach beside a 10 mm square: the circle is refused by
    # its own name, and the square still arrives on the bed, not where the circle's box would
    # have put the origin.
    for r in 1e6 9e18; do
        printf '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100"><circle id="far" cx="50" cy="50" r="%s" fill="none" stroke="black"/><rect id="square" x="10" y="10" width="10" height="10" fill="none" stroke="black"/></svg>\n' "$r" >design.svg
        start_plotter
        printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
        printf 'load design.svg\nplan default\nplan fulfill\n' >job.txt
        timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
        status=$?
        stop_plotter '!PG;'
        [ "$status" -eq 1 ] || fail "r=$r: exit status $status (a refused shape fails the run)"
        grep -q "Refused element 'far'" err.txt || fail "r=$r: no refusal names the circle: $(cat err.txt)"
        # Every coordinate lies on a bed of a few hundred millimetres (under 20,000 units).
        far=$(grep -oE -- '-?[0-9]+' received.bin | awk '{ v = $1 < 0 ? -$1 : $1; if (v > 20000) print }' | head -n 1)
        [ -z "$far" ] || fail "r=$r: the plotter was sent $far: $(head -c 200 received.bin)"
        grep -q 'PD' received.bin || fail "r=$r: the square was not cut: $(cat received.bin)"
    done
    ;;
emptied_scene_cuts_like_a_fresh_run)
    # Cut one design, empty the scene, load another and cut it: the plotter gets the bytes a
    # fresh run of the second design sends. That design moved 10 mm left of the origin it
    # placed is refused, with the reason, and sends nothing; the run fails.
    two_designs
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf 'load second.svg\nplan default\nplan fulfill\n' >fresh.txt
    timeout 30 "$program" -z -b fresh.txt >out.txt 2>err.txt || fail "the fresh run failed: $(tail -n 3 err.txt)"
    stop_plotter '!PG;'
    mv received.bin fresh.bin

    start_plotter
    mkfifo in.fifo
    timeout 60 "$program" -z -c <in.fifo >out.txt 2>err.txt &
    pid=$!
    exec 3>in.fifo
    printf 'load first.svg\nplan default\nplan start\n' >&3
    wait_for 20 jobs_received 1 || fail "the first job did not arrive"
    printf 'element * delete\nload second.svg\nplan default\nplan start\n' >&3
    wait_for 20 jobs_received 2 || fail "the second job did not arrive"
    printf 'element *\ntranslate -10mm 0\nplan start\n' >&3
    wait_for 20 grep -q "Job refused" err.txt || fail "the moved design was not refused"
    printf 'shutdown\n' >&3
    exec 3>&-
    wait "$pid"
    status=$?
    stop_plotter '!PG;'
    [ "$status" -eq 1 ] || fail "exit status $status (a refused job fails the run)"
    second=$(sed 's/^.*!PG;\(IN;\)/\1/' received.bin)
    [ "$second" = "$(cat fresh.bin)" ] || fail "the second design got '$second', a fresh run '$(cat fresh.bin)'"
    [ "$(grep -o -F '!PG;' received.bin | wc -l)" -eq 2 ] || fail "the refused job sent bytes: $(cat received.bin)"
    grep -q -F "Job refused: the design reaches 10.0 mm to the left past the plotter's origin" err.txt ||
        fail "the refusal does not say how far: $(grep refused err.txt)"
    grep -q -F 'element * delete' err.txt || fail "the refusal does not say how to start afresh"
    # Below the design's box only the knife's corner spurs go (under 1 mm: 40 units).
    low=$(grep -oE -- '-[0-9]+' received.bin | awk '{ if (-$1 > 40) print }' | head -n 1)
    [ -z "$low" ] || fail "a coordinate $low was sent: $(cat received.bin)"
    ;;
type_is_read_without_regard_to_case)
    # "hpgl" cuts as HPGL; an unknown type fails before the first byte, naming the value, and
    # `set` refuses it on the console.
    cut_design hpgl
    [ "$(cat received.bin)" = 'IN;PA;PU0,0;PD0,0,0,0,0,2000,0,2014,14,2000,2000,2000,2014,2000,2000,1985,2000,-15,1985,0,0,0,-38,0;PU-38,0;PU0,0;!PG;' ] ||
        fail "type=hpgl sent '$(cat received.bin)'"
    start_plotter
    printf '[1]\ncom=%s\ntype=BOGUS\n' "$scratch/host" >"$HOME/.Vantrel3"
    timeout 30 "$program" -z -p "$square" -a >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 1 ] || fail "type=BOGUS: exit status $status (expected 1)"
    grep -q -F 'Job refused: the plotter'"'"'s type "BOGUS" is neither HPGL nor DMPL; nothing of it was sent.' err.txt ||
        fail "no line names the type: $(cat err.txt)"
    ! wait_for 1 has_size received.bin 1 || fail "type=BOGUS sent '$(cat received.bin)'"
    plotter_down
    printf 'set type BOGUS\nset type dmpl\nset\nshutdown\n' | timeout 30 "$program" -z -c >out.txt 2>err.txt
    grep -q -F 'the plotter'"'"'s type "BOGUS" is neither HPGL nor DMPL; the type stays BOGUS.' out.txt ||
        fail "set does not refuse BOGUS: $(cat out.txt)"
    grep -q -F '"type" := DMPL' out.txt || fail "set type dmpl was not taken: $(grep type out.txt)"
    ;;
filled_rectangle_cuts_its_outline)
    # One rectangle painted as most artwork is, with a fill and no stroke, sent as loaded: its
    # outline arrives, the bytes a stroked rectangle sends, and the run succeeds.
    rect='<svg xmlns="http://www.w3.org/2000/svg" width="10mm" height="10mm" viewBox="0 0 10 10"><rect x="1" y="1" width="8" height="8"%s/></svg>\n'
    # shellcheck disable=SC2059 # the document is the format
    printf "$rect" '' >filled.svg
    # shellcheck disable=SC2059
    printf "$rect" ' fill="none" stroke="black"' >stroked.svg
    for design in stroked filled; do
        cut_file "$design.svg"
        [ "$status" -eq 0 ] || fail "$design: exit status $status: $(tail -n 3 err.txt)"
        ! grep -q 'Nothing to cut' out.txt err.txt || fail "$design: $(grep -h 'Nothing to cut' out.txt err.txt)"
        mv received.bin "$design.bin"
    done
    grep -q -F 'PD0,0,0,0,0,315,' filled.bin || fail "no outline of 8 mm (315 units): $(cat filled.bin)"
    [ "$(cat filled.bin)" = "$(cat stroked.bin)" ] ||
        fail "the filled rectangle got '$(cat filled.bin)', the stroked one '$(cat stroked.bin)'"
    ;;
current_color_cuts_as_black)
    # An icon painted with currentColor and no color set is painted black: it is cut beside the
    # blue square, as the same icon painted black is.
    icons='<svg xmlns="http://www.w3.org/2000/svg" width="30mm" height="10mm" viewBox="0 0 30 10"><rect x="1" y="1" width="8" height="8" fill="%s"/><rect x="12" y="1" width="8" height="8" fill="blue"/></svg>\n'
    # shellcheck disable=SC2059
    printf "$icons" currentColor >current.svg
    # shellcheck disable=SC2059
    printf "$icons" black >black.svg
    for design in black current; do
        cut_file "$design.svg" 'element\n'
        [ "$status" -eq 0 ] || fail "$design: exit status $status: $(tail -n 3 err.txt)"
        grep -q "^0: Path(stroke='none', fill='#000000'" out.txt || fail "$design: not black: $(grep '^0:' out.txt)"
        [ "$(grep -o 'PD' received.bin | wc -l)" -eq 2 ] || fail "$design: not both squares: $(cat received.bin)"
        mv received.bin "$design.bin"
    done
    [ "$(cat current.bin)" = "$(cat black.bin)" ] ||
        fail "currentColor got '$(cat current.bin)', black '$(cat black.bin)'"
    ;;
empty_job_names_its_cause)
    # A design that leaves the job empty is answered with the cause and the count, and the run
    # fails: texts, which are not cut, and then a shape beyond the plotter's reach.
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="50mm" height="20mm" viewBox="0 0 50 20"><text x="2" y="10">one</text><text x="2" y="18">two</text></svg>\n' >texts.svg
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100"><circle cx="50" cy="50" r="1e9" fill="red"/></svg>\n' >far.svg
    cut_file texts.svg
    [ "$status" -eq 1 ] || fail "texts: exit status $status (a job that cuts nothing fails the run)"
    grep -q -F 'Nothing to cut: the operations hold 2 shapes with no segments (texts are not cut).' out.txt err.txt ||
        fail "texts: $(cat out.txt err.txt)"
    ! grep -q 'PD' received.bin || fail "texts: something was cut: $(cat received.bin)"
    cut_file far.svg
    [ "$status" -eq 1 ] || fail "far: exit status $status"
    grep -q -F "Nothing to cut: the operations hold 1 shape beyond the plotter's reach (plot_reach_factor = 100 times the bed), which it refuses." out.txt err.txt ||
        fail "far: $(cat out.txt err.txt)"
    ! grep -q 'PD' received.bin || fail "far: something was cut: $(cat received.bin)"
    ;;
no_such_port)
    printf '[1]\ncom=/nonexistent/port\n' >"$HOME/.Vantrel3"
    timeout 60 "$program" -z -p "$square" -a >out.txt 2>err.txt
    status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "exit status $status (expected a failure, not a hang)"
    grep -q "/nonexistent/port" err.txt || fail "no line names the port: $(cat err.txt)"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
