#!/usr/bin/env bash
# Two instances of the app in windows side by side on a virtual X display, against
# one stand-in: the teacher's window writes to the parent, the parent's window
# types an answer, and a synthetic mouse click on its "发送" button (through the X
# server, as a person's would come) sends it; the teacher's window must show it.
# Afterwards no app, stand-in or broker process is left.
#   chat_two_windows_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
need_window_tools

start_virtual_display 700x640

start_standin "$standin"
# The two windows' places (one pixel a point: each is 320 wide).
python3 - "$work/config.json" <<'PY'
import json, sys
path = sys.argv[1]
config = json.load(open(path))
for name, x in (("teacher", 0), ("parent", 340)):
    config["window"] = {"x": x, "y": 0}
    json.dump(config, open(path.replace("config.json", name + ".json"), "w"))
PY

start_app() {  # NAME: in its own sandbox, in a window, with its script
  mkdir -p "$work/$1"
  HOME="$work/$1" XDG_DATA_HOME= "$app" --config "$work/$1.json" --window \
    --script "$source/tests/window-chat-$1.script" --shots "$work/shots" >"$work/$1.log" 2>&1 &
}
start_app teacher
teacher_pid=$!
pids+=($teacher_pid)
start_app parent
parent_pid=$!
pids+=($parent_pid)

# Once the parent's answer is typed, click "发送": (290, 539) in points of the right window.
for _ in $(seq 1800); do
  grep -q "wait 20" "$work/parent.log" && break
  kill -0 "$parent_pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "wait 20" "$work/parent.log" || { tail -n 30 "$work/parent.log"; echo "FAILED: the parent's window"; exit 1; }
xdotool mousemove 630 539 click 1

status=0
wait "$teacher_pid" || status=$?
wait "$parent_pid" || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 20 "$work/teacher.log" "$work/parent.log"
  echo "FAILED: the clicked answer did not reach the teacher's window"
  exit 1
fi
test -s "$work/shots/window-teacher-chat.png"

# Stopping the stand-in stops its broker; nothing of the run is left.
kill "${pids[1]}"
wait "${pids[1]}" 2>/dev/null || true
sleep 0.5
for p in "$teacher_pid" "$parent_pid" "${pids[1]}" "$broker_pid"; do
  if kill -0 "$p" 2>/dev/null; then echo "FAILED: process $p is still running"; exit 1; fi
done
echo "a text sent with a click in one window reached the other"
