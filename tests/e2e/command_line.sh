#!/usr/bin/env bash
# Runs the program with command lines a user might type and checks what it prints, its exit
# status and that no file was created or emptied. Usage: command_line.sh <vantrel> <case>
set -u
program=$1
case_name=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run <args...>: sets status, out and err
run() {
    timeout 10 "$program" "$@" >"$scratch/.out" 2>"$scratch/.err"
    status=$?
    out=$(cat "$scratch/.out")
    err=$(cat "$scratch/.err")
    rm -f "$scratch/.out" "$scratch/.err"
}

expect_version_only() {
    run "$@"
    [ "$status" -eq 0 ] || fail "$* exited $status"
    [ "$out" = "Vantrel 3.0.0" ] || fail "$* printed '$out'"
    [ -z "$err" ] || fail "$* wrote to stderr: $err"
    [ "$(wc -l <<<"$out")" -eq 1 ] || fail "$* printed more than one line"
}

# expect_usage_error <reason> <args...>: usage on stderr, then one error line, status 2.
expect_usage_error() {
    local reason=$1
    shift
    run "$@"
    [ "$status" -eq 2 ] || fail "$* exited $status, expected 2"
    [ -z "$out" ] || fail "$* wrote to stdout: $out"
    case "$err" in
    "usage: Vantrel "*) ;;
    *) fail "$* did not start stderr with the usage: $err" ;;
    esac
    local last
    last=$(tail -n 1 <<<"$err")
    case "$last" in
    "Vantrel: error: "*"$reason"*) ;;
    *) fail "$* gave the reason '$last', expected '$reason'" ;;
    esac
    [ "$(grep -c '^Vantrel: error: ' <<<"$err")" -eq 1 ] || fail "$* reason is not one line: $err"
}

case "$case_name" in
version)
    expect_version_only --version
    expect_version_only -V -z -a
    expect_version_only -zV -s a=b --speed=5 -gs 23
    ;;
help)
    run --help
    [ "$status" -eq 0 ] || fail "--help exited $status"
    [ -z "$err" ] || fail "--help wrote to stderr: $err"
    while IFS='|' read -r names help; do
        for name in $names; do
            grep -q -- "$name\b" <<<"$out" || fail "--help does not list $name"
        done
        grep -qF -- "$help" <<<"$out" || fail "--help lacks '$help'"
    done <<'TABLE'
input|input file
-h --help|show this help message and exit
-V --version|Vantrel version
-z --no_gui|run without gui
-c --console|start as console
-a --auto|start running laser
-p --path|add SVG Path command
-t --transform|adds SVG Transform command
-o --output|output file name
-v --verbose|display verbose debugging
-m --mock|uses mock usb device
-s --set|set a device variable
-H --home|prehome the device
-O --origin|return back to 0,0 on finish
-b --batch|console batch file
-S --speed|set the speed of all operations
-x --execute|direct execute egv file
-gs --grbl|run grbl-emulator on given port.
-gy --flip_y|grbl y-flip
-gx --flip_x|grbl x-flip
-ga --adjust_x|adjust grbl home_x position
-gb --adjust_y|adjust grbl home_y position
-rs --ruida|run ruida-emulator
TABLE
    grep -qF -- "-s [key=value], --set [key=value]" <<<"$out" || fail "--help lacks the key=value form"
    ;;
grbl_short_name)
    # -gs takes the port like --grbl; a bad port is reported under both names.
    expect_version_only -V -gs 5000
    expect_version_only -V --grbl 5000
    expect_usage_error "argument -gs/--grbl: invalid whole number: 'port'" -V -gs port
    expect_usage_error "argument -gs/--grbl: expected one argument" -V -gs
    ;;
usage_errors)
    printf 'precious' >existing.svg
    for prefix in "" "-o existing.svg" "-o new.svg" "-V"; do
        # shellcheck disable=SC2086 # the prefix is meant to split into words
        {
            expect_usage_error "argument -s/--set: invalid key=value pair: 'a=b=c'" $prefix -z -s a=b=c
            expect_usage_error "argument -s/--set: invalid key=value pair: 'novalue'" $prefix -s novalue
            expect_usage_error "argument -S/--speed: invalid real number: 'fast'" $prefix -S fast
            expect_usage_error "argument -b/--batch: can't open '/no/such/file'" $prefix -b /no/such/file
            expect_usage_error "unrecognized arguments: '--bogus'" $prefix --bogus
        }
    done
    expect_usage_error "argument -o/--output: can't create 'no/such/out.svg'" -o no/such/out.svg
    [ "$(cat existing.svg)" = "precious" ] || fail "existing.svg was changed"
    left=$(ls -A)
    [ "$left" = "existing.svg" ] || fail "files left behind: $left"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "ok: $case_name"
