#!/usr/bin/env bash
# Runs the headless demo scripts against a stand-in on free loopback ports: the demo
# parent and the demo teacher sign in, the tab titles must show, and every
# screenshot must be a PNG of the screen's size (320 × 568 points at 2×).
#   demo_script_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

read -r p1 p2 p3 p4 p5 < <(python3 - <<'PY'
import socket
socks = []
for _ in range(5):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); socks.append(s)
print(*[s.getsockname()[1] for s in socks])
PY
)
cat > "$work/config.json" <<JSON
{
  "servers": {
    "terminal": {"scheme": "http", "host": "127.0.0.1", "port": $p1},
    "classServer": {"scheme": "http", "host": "127.0.0.1", "port": $p2, "secondPort": $p3},
    "content": {"scheme": "http", "host": "127.0.0.1", "port": $p4},
    "onlineChat": {"scheme": "http", "host": "127.0.0.1", "port": $p1}
  },
  "services": {"push": {"channel": {"scheme": "http", "host": "127.0.0.1", "port": $p5, "waitSeconds": 2}}}
}
JSON

"$standin" --config "$work/config.json" --database "$work/standin.db" >"$work/standin.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  grep -q "content server on" "$work/standin.log" && break
  sleep 0.2
done
grep -q "content server on" "$work/standin.log" || { cat "$work/standin.log"; exit 1; }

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
