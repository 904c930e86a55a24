# The install puts the program where a desktop finds it, and the uninstall takes it all away.
# Usage: install.sh <program> <case> <build folder> <scripts/run>
source "$(dirname "$0")/common.sh"
build_dir=$3
run_script=$4
prefix=$scratch/prefix

case "$case_name" in
into_a_prefix_and_out_again)
    VANTREL_BUILD_DIR=$build_dir bash "$run_script" --install "$prefix" >out.txt 2>err.txt ||
        fail "the install failed"
    for file in bin/vantrel bin/vantrel-convert share/applications/vantrel.desktop \
        share/icons/hicolor/scalable/apps/vantrel.svg share/doc/vantrel/index.html \
        share/vantrel/locale/zh/LC_MESSAGES/vantrel.mo; do
        [ -f "$prefix/$file" ] || fail "the install left out $file"
    done
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$prefix/share/applications/vantrel.desktop" >>err.txt 2>&1 ||
            fail "the desktop entry is not valid"
    fi
    grep -q '^MimeType=.*image/svg+xml' "$prefix/share/applications/vantrel.desktop" ||
        fail "the desktop entry names no SVG"
    [ "$(HOME=$HOME "$prefix/bin/vantrel" --version)" = "Vantrel 3.0.0" ] ||
        fail "the installed program does not run"
    grep -q "A first cut" "$prefix/share/doc/vantrel/index.html" || fail "the guide is not the README"

    VANTREL_BUILD_DIR=$build_dir bash "$run_script" --uninstall "$prefix" >>out.txt 2>>err.txt ||
        fail "the uninstall failed"
    left=$(cd "$prefix" && find . -mindepth 1 | head)
    [ -z "$left" ] || fail "the uninstall left: $left"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
end_case
