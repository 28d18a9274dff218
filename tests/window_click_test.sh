#!/usr/bin/env bash
# The simulator window under a virtual X display: a script fills the login form,
# then a synthetic mouse click on the login button (through the X server, as a
# person's would come) must sign the demo parent in.
#   window_click_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
need_window_tools

start_virtual_display 640x800

start_standin "$standin"

start_window_app "$app" "$source/tests/window-login.script"

# Once the form is filled (the script waits for the frame), click the login button:
# (160, 411) in points, the window being one pixel a point.
wait_for_step "expect 家校互动"
find_app_window
xdotool mousemove --window "$window" 160 411 click 1

status=0
wait "$app_pid" || status=$?
if [ "$status" -ne 0 ]; then
  grep -v "^操作数据成功" "$work/app.log" | tail -30
  echo "FAILED: the click did not sign in"
  exit 1
fi
test -s "$work/shots/window-home.png"
grep -q "sim: audio through SDL2" "$work/app.log" || { echo "FAILED: the window's sound is not SDL2's"; exit 1; }
echo "signed in through a click in the window"
