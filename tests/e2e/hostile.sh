#!/usr/bin/env bash
# Hostile input through the real program: oversized geometry and files that must not be
# replaced or widened.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

case $case_name in
huge_circle)
    # A circle of radius 1e9 is refused, named, and the run ends at once and fails.
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><circle id="big" cx="0" cy="0" r="1e9" stroke="red" fill="none"/></svg>\n' >big.svg
    printf 'load big.svg\nplan default\nplan fulfill\n' >job.txt
    memory_file=$scratch/memory.txt
    start=$(date +%s%N)
    if [ -x /usr/bin/time ]; then
        timeout 30 /usr/bin/time -f %M -o "$memory_file" "$program" -z -b job.txt >out.txt 2>err.txt
    else
        timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
    fi
    status=$?
    took_ms=$((($(date +%s%N) - start) / 1000000))
    plotter_down
    [ "$status" -ne 0 ] || fail "exit status 0 for a refused element"
    [ "$status" -ne 124 ] || fail "the run did not end"
    grep -q "Refused element 'big'" out.txt err.txt || fail "no line names the element: $(tail -n 3 err.txt)"
    [ "$took_ms" -lt 5000 ] || fail "the run took $took_ms ms"
    # A sanitizer's shadow memory is not the program's: the figure holds for normal builds.
    if [ -s "$memory_file" ] && [ -z "${VANTREL_SANITIZED:-}" ]; then
        kb=$(tail -n 1 "$memory_file")
        [ "$kb" -lt 204800 ] || fail "the run took $kb kB of memory"
    fi
    ;;
output_modes)
    # -o keeps a private file private, and refuses a pipe instead of replacing it.
    printf 'shutdown\n' >stop.txt
    printf 'old' >private.svg
    chmod 600 private.svg
    timeout 30 "$program" -z -p "M0,0L1000,1000" -o private.svg -b stop.txt </dev/null >out.txt 2>err.txt ||
        fail "saving failed: $(tail -n 3 err.txt)"
    [ "$(stat -c %a private.svg)" = 600 ] || fail "mode became $(stat -c %a private.svg)"
    grep -q '<svg' private.svg || fail "private.svg was not written"
    mkfifo pipe.svg
    timeout 30 "$program" -z -p "M0,0L1000,1000" -o pipe.svg -b stop.txt </dev/null >out.txt 2>err.txt &&
        fail "a pipe was accepted as the output"
    [ -p pipe.svg ] || fail "the pipe was replaced"
    grep -q "not a regular file" err.txt || fail "no reason given: $(tail -n 3 err.txt)"
    ;;
output_limits_and_links)
    # Past the file-size limit (with SIGXFSZ left as the shell leaves it) the save fails with
    # a line and exit 1, the file that was there keeps its content, and no temporary file is
    # left beside it.
    printf 'shutdown\n' >stop.txt
    long_path="M0,0 $(seq -s ' ' 1 4000 | sed -E 's/([0-9]+)/L\1,\1/g')"
    printf 'old' >kept.svg
    for target in new.svg kept.svg; do
        (ulimit -f 1; exec timeout 30 "$program" -z -p "$long_path" -o "$target" -b stop.txt) \
            </dev/null >out.txt 2>err.txt
        status=$?
        [ "$status" -eq 1 ] || fail "$target: exit status $status (expected 1): $(tail -n 3 err.txt)"
        grep -q "$target: writing the file failed" err.txt || fail "$target: no line: $(cat err.txt)"
    done
    [ ! -e new.svg ] || fail "a part of new.svg was left"
    [ "$(cat kept.svg)" = old ] || fail "kept.svg changed: $(head -c 80 kept.svg)"
    left=$(find . -name '.*.tmp')
    [ -z "$left" ] || fail "temporary files left: $left"
    # A file with a second name (a hard link) is written through: both names see the design.
    printf 'old' >first.svg
    ln first.svg second.svg
    timeout 30 "$program" -z -p "M0,0L1000,1000" -o second.svg -b stop.txt </dev/null >out.txt 2>err.txt ||
        fail "saving over a hard link failed: $(tail -n 3 err.txt)"
    [ "$(stat -c %h first.svg)" = 2 ] || fail "the names were split: $(stat -c %h first.svg) links"
    grep -q '<svg' first.svg || fail "the other name kept the old content"
    ;;
floods_are_counted)
    # Small files that repeat one warning per element: a DXF whose inserts double at each of
    # 17 levels (65,536 inserts past the depth limit) and a PLT of 100,000 pen changes. Each
    # says a few lines and a count, not a line per element.
    g() { printf '%s\n%s\n' "$@"; }
    {
        g 0 SECTION 2 BLOCKS
        for i in $(seq 0 16); do
            g 0 BLOCK 8 0 2 "F$i" 70 0 10 0 20 0
            g 0 INSERT 8 0 2 "F$((i + 1))" 10 0 20 0
            g 0 INSERT 8 0 2 "F$((i + 1))" 10 0 20 0
            g 0 ENDBLK
        done
        g 0 BLOCK 8 0 2 F17 70 0 10 0 20 0 0 LINE 8 0 10 0 20 0 11 1 21 0 0 ENDBLK
        g 0 ENDSEC 0 SECTION 2 ENTITIES 0 INSERT 8 0 2 F0 10 0 20 0 0 ENDSEC 0 EOF
    } >fan.dxf
    printf 'load fan.dxf\nshutdown\n' >job.txt
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt || fail "dxf: exit status $?"
    [ "$(grep -c 'deep; skipped' out.txt)" -eq 5 ] || fail "dxf: $(grep -c 'deep; skipped' out.txt) warning lines"
    grep -q 'inserts more than 16 deep … and 65,531 more$' out.txt || fail "dxf: no count"
    [ "$(wc -c <out.txt)" -lt 4000 ] || fail "dxf: $(wc -c <out.txt) bytes of output"
    for _ in $(seq 100000); do printf 'SP1;'; done >pens.plt
    printf 'PU0,0;PD100,100;\n' >>pens.plt
    printf 'load pens.plt\nshutdown\n' >job.txt
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt || fail "plt: exit status $?"
    [ "$(grep -c '^Unsupported instruction : SP1$' out.txt)" -eq 5 ] || fail "plt: not five lines"
    grep -q '^Unsupported instruction … and 99,995 more$' out.txt || fail "plt: no count"
    ;;
settings_file)
    # What is in the settings file's place never stalls or swamps the start: a link to
    # /dev/zero, a pipe with no writer and a 50 MB junk line each end the run promptly with the
    # defaults and a line that names the file. The pipe and the link stay; the junk is set
    # aside beside the new settings, not written back.
    printf 'shutdown\n' >stop.txt
    settings=$HOME/.Vantrel3
    for kind in zero pipe junk; do
        rm -f "$settings" "$settings".refused-*
        case $kind in
        zero) ln -s /dev/zero "$settings" ;;
        pipe) mkfifo "$settings" ;;
        junk) { printf 'language=2\n'; head -c 50000000 /dev/zero | tr '\0' x; printf '\n'; } >"$settings" ;;
        esac
        memory_file=$scratch/memory.txt
        rm -f "$memory_file"
        start=$(date +%s%N)
        if [ -x /usr/bin/time ]; then
            timeout 30 /usr/bin/time -f %M -o "$memory_file" "$program" -z -b stop.txt </dev/null >out.txt 2>err.txt
        else
            timeout 30 "$program" -z -b stop.txt </dev/null >out.txt 2>err.txt
        fi
        status=$?
        took_ms=$((($(date +%s%N) - start) / 1000000))
        [ "$status" -ne 124 ] || fail "$kind: the run did not end"
        [ "$status" -eq 0 ] || fail "$kind: exit status $status"
        grep -q "settings file '$settings'" err.txt || fail "$kind: no line names the file: $(head -c 300 err.txt)"
        [ "$took_ms" -lt 5000 ] || fail "$kind: the run took $took_ms ms"
        if [ -s "$memory_file" ] && [ -z "${VANTREL_SANITIZED:-}" ]; then
            kb=$(tail -n 1 "$memory_file")
            [ "$kb" -lt 102400 ] || fail "$kind: the run took $kb kB of memory"
        fi
    done
    [ "$(stat -c %s "$settings".refused-1)" -gt 50000000 ] || fail "the junk file was not set aside whole"
    [ -f "$settings" ] && [ ! -L "$settings" ] || fail "no new settings file"
    [ "$(stat -c %a "$settings")" = 600 ] || fail "mode $(stat -c %a "$settings")"
    grep -q xxxx "$settings" && fail "the junk was written back"
    left=$(find "$HOME" -name '*.tmp')
    [ -z "$left" ] || fail "temporary files left: $left"
    rm -f "$settings" && mkfifo "$settings"
    timeout 30 "$program" -z -b stop.txt </dev/null >out.txt 2>err.txt
    [ -p "$settings" ] || fail "the pipe was replaced"
    ;;
*) fail "no case $case_name" ;;
esac
[ "$failures" -eq 0 ]
