#!/usr/bin/env bash
# Runs the headless demo scripts against a stand-in on free loopback ports: the demo
# parent and the demo teacher sign in, the tab titles must show, and every
# screenshot must be a PNG of the screen's size (320 × 568 points at 2×).
#   demo_script_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
start_standin "$standin"

run() {  # run NAME SCRIPT: a fresh sandbox each time
  mkdir -p "$work/$1"
  HOME="$work/$1" "$app" --config "$work/config.json" --script "$2" --shots "$work/shots" \
    >"$work/$1.log" 2>&1 || { grep -v "^操作数据成功" "$work/$1.log" | tail -40; echo "FAILED: $1"; exit 1; }
}
run parent "$source/scripts/demo.script"
run teacher "$source/scripts/demo-teacher.script"

python3 - "$work/shots" <<'PY'
import struct, sys, os
folder = sys.argv[1]
want = ["login", "login-typed", "parent-home", "parent-messages", "teacher-home", "teacher-classes"]
for name in want:
    path = os.path.join(folder, name + ".png")
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG"
    w, h = struct.unpack(">II", head[16:24])
    assert (w, h) == (640, 1136), "%s: %dx%d" % (path, w, h)
print("screenshots ok:", ", ".join(want))
PY
# HL_DEMO_SHOTS=DIR keeps the screenshots.
if [ -n "${HL_DEMO_SHOTS:-}" ]; then mkdir -p "$HL_DEMO_SHOTS" && cp "$work"/shots/*.png "$HL_DEMO_SHOTS"/; fi
