#!/bin/sh
# Runs a Qt Test program on a virtual X screen of the given size, with the openbox window manager, so
# that window frames, maximising and font widths are real.
# Usage: run_under_wm.sh WIDTHxHEIGHT program [arguments...]
# Exits 77 (CTest's skip) when Xvfb or openbox is not installed.
set -u
size=$1
shift
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not installed: skipped"; exit 77; }
command -v openbox >/dev/null 2>&1 || { echo "openbox not installed: skipped"; exit 77; }

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb picks a free display itself and writes its number to the file descriptor.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
i=0
while [ ! -s "$work/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$work/display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is up once it has claimed the screen's supporting-window property.
i=0
while [ $i -lt 100 ]; do
    if command -v xprop >/dev/null 2>&1; then
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    else
        sleep 1 && break
    fi
    sleep 0.1
    i=$((i + 1))
done

QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work "$@"
