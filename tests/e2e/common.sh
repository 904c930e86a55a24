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
