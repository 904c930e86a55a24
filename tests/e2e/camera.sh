#!/usr/bin/env bash
# The camera, about and advertisement windows of the real program under a display of its own
# (Xvfb), driven with xdotool as a user would. There is no camera on these machines: a
# generated video file stands in for one, and the maker's web server is a port on 127.0.0.1.
# Screenshots land under build/screens/. Usage: camera.sh <vantrel> <case> <screens folder>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
screens=$3
mkdir -p "$screens"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

source "$(dirname "${BASH_SOURCE[0]}")/window.sh"
on_own_display "$@"
require_tools xdotool import convert

# red_in <png>: the picture holds the video's red disc (red well above green and blue).
red_in() {
    convert "$1" -fx 'r > 0.6 && g < 0.3 && b < 0.3 ? 1 : 0' -format '%[fx:mean]' info: |
        awk '{ exit !($1 > 0.002) }'
}

# silent_port: a loopback port that takes connections and never answers; its number in $port,
# the listener's pid in $silent.
silent_port() {
    /usr/bin/python3 -c '
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
time.sleep(600)' >port.txt &
    silent=$!
    wait_for 10 test -s port.txt || fail "no silent port"
    port=$(cat port.txt)
}

# exit_ms <settings>: starts the program with that settings file, closes it with Ctrl+W once
# its main window shows, and prints how long it took to end after the key.
exit_ms() {
    printf '%s' "$1" >"$HOME/.Vantrel3"
    local start end
    "$program" >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "Vantrel V3.0")
    [ -n "$id" ] || { fail "no main window"; kill $pid; return 1; }
    shown=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)
    start=$(date +%s%N)
    close_with_ctrl_w "$id" $pid
    end=$(date +%s%N)
    echo "$shown" >shown.txt
    echo $(((end - start) / 1000000))
}

case "$case_name" in
video_camera)
    require_tools /usr/bin/python3
    /usr/bin/python3 -c 'import cv2' 2>/dev/null || { echo "SKIP: python3-opencv is missing"; exit 0; }
    /usr/bin/python3 "$here/make_camera_video.py" bed.avi || fail "no video"
    printf '[1]\ncamera_index=-1\ncamera_uri1=%s\ncamera_correction_perspective=1\ncamera_fps=10\n' \
        "$PWD/bed.avi" >"$HOME/.Vantrel3"
    # The console is recorded, so what a key bound to `element` answers can be read back.
    printf 'channel save console\nbind f9 element\n' >setup.txt
    start_window main "Vantrel V3.0" -b setup.txt
    open_by_key cam "$main" F4 "CameraInterface"
    screenshot_when "$cam" camera_window 15 "the camera window shows no frame" red_in
    # Update Image, the first button of the row under the menu.
    xdotool mousemove --window "$cam" 30 60 click 1
    screenshot_when "$main" camera_on_bed 15 "the bed shows no camera picture" red_in
    # Export Snapshot, the second button. The snapshot joins the design when the camera's next
    # frame is in, so the listing is asked for again until it shows the picture.
    xdotool mousemove --window "$cam" 90 60 click 1
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        point_at "$main" 600 400
        xdotool key F9
        wait_for 2 grep -q "Image(width=620, height=420" Vantrel-channel-*.txt && break
    done
    grep -q "Image(width=620, height=420" Vantrel-channel-*.txt ||
        fail "element lists no 620 x 420 picture: $(cat Vantrel-channel-*.txt)"
    screenshot "$main" camera_snapshot_in_design
    # The camera window floats over the main window's corner: it closes first, by its own
    # Ctrl+W.
    point_at "$cam" 300 300
    xdotool key ctrl+w
    wait_for 10 bash -c "! xdotool search --onlyvisible --name CameraInterface >/dev/null" ||
        fail "Ctrl+W left the camera window open"
    close_with_ctrl_w "$main" $pid
    ;;
about_title)
    # Opened from the running main window (a key bound to the console line), so it floats on it.
    printf 'bind f9 window open About\n' >about.txt
    start_window main "Vantrel V3.0" -b about.txt
    open_by_key about "$main" F9 "About Vantrel v3.0"
    screenshot_when "$about" about_window 10 "the about window shows nothing" true
    point_at "$about" 300 100
    xdotool key ctrl+w
    wait_for 10 bash -c "! xdotool search --onlyvisible --name 'About Vantrel' >/dev/null" ||
        fail "Ctrl+W left the about window open"
    close_with_ctrl_w "$main" $pid
    ;;
no_web_address)
    # With no address set there is nothing to show: the start-up opens no advertisement.
    start_window main "Vantrel V3.0"
    sleep 0.5
    shown=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | wc -l)
    [ "$shown" -eq 1 ] || fail "$shown windows are shown, not the main window alone"
    close_with_ctrl_w "$main" $pid
    ;;
unanswering_web_server)
    # A web address whose server never answers: the advertisement window opens with its logo,
    # and closing the program does not wait for the fetch. Were it to wait, the end would come
    # only with the fetch's own time limit, seconds later; the margin is that wide so a busy
    # machine never makes it fail.
    silent_port
    plain=() served=()
    for round in 1 2 3; do
        plain+=("$(exit_ms '')")
        served+=("$(exit_ms "web_url=http://127.0.0.1:$port
")")
        [ "$(cat shown.txt)" -ge 2 ] || fail "no advertisement window beside the main window"
    done
    kill "$silent"
    # The quickest of each: a machine busy with other work only ever adds time.
    quickest() { printf '%s\n' "$@" | sort -n | head -1; }
    without=$(quickest "${plain[@]}") with=$(quickest "${served[@]}")
    echo "end after Ctrl+W: ${without} ms without the advertisement, ${with} ms with a server that never answers"
    [ $((with - without)) -le 3000 ] || fail "the advertisement's fetch held the program's end up by $((with - without)) ms"
    ;;
retry_camera)
    # A network camera that refuses: "No Webcam found.". The same menu entry, chosen again,
    # asks for the address once more; the address of a video then shows its frames.
    require_tools /usr/bin/python3
    /usr/bin/python3 -c 'import cv2' 2>/dev/null || { echo "SKIP: python3-opencv is missing"; exit 0; }
    /usr/bin/python3 "$here/make_camera_video.py" bed.avi || fail "no video"
    printf '[1]\ncamera_index=-1\ncamera_uri1=http://127.0.0.1:1/video\ncamera_fps=10\n' >"$HOME/.Vantrel3"
    start_window main "Vantrel V3.0"
    open_by_key cam "$main" F4 "CameraInterface"
    box=$(find_window "Error")
    [ -n "$box" ] || fail "no \"No Webcam found.\" box"
    screenshot "$box" camera_no_webcam
    point_at "$box" 20 20
    xdotool key Return
    wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Error$' >/dev/null" ||
        fail "the box did not close"
    # The Camera menu from the keyboard: its third entry (after a separator) is IP camera 1,
    # the one already chosen. Without a window manager the frames overlap: the main frame goes
    # to the right, so the keys reach the camera window.
    xdotool windowmove "$main" 640 0
    xdotool windowraise "$cam"
    point_at "$cam" 300 150
    xdotool key F10
    sleep 0.5
    xdotool key Down Down Down Return
    ask=$(find_window "Webcam URI Update")
    [ -n "$ask" ] || { fail "choosing the same camera again asked nothing"; kill $pid; exit 1; }
    # Typed again while the dialog stays (a busy machine may drop keys sent as it opens).
    for _ in 1 2 3; do
        [ -n "$(xdotool search --onlyvisible --name 'Webcam URI Update' 2>/dev/null)" ] || break
        point_at "$ask" 100 60
        sleep 0.3
        xdotool key ctrl+a
        xdotool type --delay 20 "$PWD/bed.avi"
        xdotool key Return
        wait_for 5 bash -c "! xdotool search --onlyvisible --name 'Webcam URI Update' >/dev/null"
    done
    screenshot_when "$cam" camera_retried 15 "the camera chosen again shows no frame" red_in
    close_with_ctrl_w "$main" $pid
    ;;
connecting_camera)
    # A network camera that takes the connection and never answers: closing the program while
    # the camera window still waits for it does not wait out the capture's time limit (5 s).
    silent_port
    plain=() camera=()
    for round in 1 2; do
        plain+=("$(exit_ms '')")
        printf '[1]\ncamera_index=-1\ncamera_uri1=http://127.0.0.1:%s/video\n' "$port" >"$HOME/.Vantrel3"
        "$program" >out.txt 2>err.txt &
        pid=$!
        main=$(find_window "Vantrel V3.0")
        open_by_key cam "$main" F4 "CameraInterface"
        # Off the main window's corner, where Ctrl+W goes.
        xdotool windowmove "$cam" 700 500
        sleep 1
        start=$(date +%s%N)
        close_with_ctrl_w "$main" $pid
        camera+=($((($(date +%s%N) - start) / 1000000)))
    done
    kill "$silent"
    quickest() { printf '%s\n' "$@" | sort -n | head -1; }
    without=$(quickest "${plain[@]}") with=$(quickest "${camera[@]}")
    echo "end after Ctrl+W: ${without} ms without a camera, ${with} ms with one still connecting"
    [ $((with - without)) -le 2500 ] || fail "the connecting camera held the program's end up by $((with - without)) ms"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
