#!/usr/bin/env bash
# The window's mouse as a finger held down and moved: under a virtual X display the
# demo parent holds the button down on a text bubble until "选择操作" opens (the
# script copies the text with it), then drags a friend's row to the left with the
# button held (the row slides and shows "删除"), clicks "删除", and the friend is gone.
#   window_gestures_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
need_window_tools

start_virtual_display 640x800

start_standin "$standin"

start_window_app "$app" "$source/tests/window-gestures-parent.script"

find_app_window
# Points are pixels in the window. The sent bubble is the first one, at the right
# below the time: held for two seconds, then released where it was pressed.
wait_for_step "expect 选择操作 60"
xdotool mousemove --window "$window" 229 108 mousedown 1
sleep 2
xdotool mouseup 1
# The row of 王老师 is at y 226: press at its
# right, move left in steps with the button held, release.
wait_for_step "expect 删除 60"
xdotool mousemove --window "$window" 250 226 mousedown 1
for x in 235 220 200 180 160 140 130; do
  sleep 0.05
  xdotool mousemove --window "$window" "$x" 226
done
xdotool mouseup 1
# "删除" fills the row's right end (its least width is 74 points).
wait_for_step "expect-not 王老师 60"
xdotool mousemove --window "$window" 283 226 click 1

status=0
wait "$app_pid" || status=$?
if [ "$status" -ne 0 ]; then
  grep -v "^操作数据成功" "$work/app.log" | tail -30
  echo "FAILED: the held mouse did not open the bubble's choices, or its drag did not delete the friend"
  exit 1
fi
test -s "$work/shots/window-bubble-held.png"
test -s "$work/shots/window-friend-deleted.png"
echo "a bubble held and a friend swiped and deleted with the mouse"
