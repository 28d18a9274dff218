#!/usr/bin/env bash
# The web pages that draw the most backgrounds on one screen (the stand-in's drawing
# topics), each shown as a topic's page and one frame of it shot by
# scripts/walk-web-backgrounds.script: the walk must complete and every shot be a PNG
# of the screen's size. How long each shot took (its step's start to its file written,
# from the app's log) is printed, never checked: speed is measured on a quiet machine.
#   web_backgrounds_test.sh HEARTHLINE STANDIN SOURCE_DIR
# HL_DEMO_SHOTS=DIR keeps the screenshots.
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
start_standin "$standin" --drawing-topics

mkdir -p "$work/home"
HOME="$work/home" "$app" --config "$work/config.json" --script "$source/scripts/walk-web-backgrounds.script" \
  --shots "$work/shots" >"$work/app.log" 2>&1 || { tail -40 "$work/app.log"; echo "FAILED: the walk"; exit 1; }

python3 - "$work/shots" "$work/home" "$source/tests" <<'PY'
import datetime, os, re, sys
folder, home = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
import screenshots
# Each shot's time: from the line naming its step to the line naming its file; and each
# page's, from the tap on its topic to the step after the one that found its text.
steps, shots = [], {}
stamp = re.compile(r"^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3})Z? +\S+ +(.*)$")
logs = [os.path.join(d, "hearthline.log") for d, _, files in os.walk(home) if "hearthline.log" in files]
for log in logs:
    for line in open(log, encoding="utf-8", errors="replace"):
        m = stamp.match(line.rstrip("\n"))
        if not m:
            continue
        when = datetime.datetime.fromisoformat(m.group(1))
        step = re.match(r"script: \d+: (.*)$", m.group(2))
        if step:
            steps.append((when, step.group(1)))
        done = re.match(r"script: screenshot .*/([^/]+)\.png$", m.group(2))
        if done and steps and steps[-1][1] == "shoot " + done.group(1):
            shots[done.group(1)] = (when - steps[-1][0]).total_seconds()
for i, (when, text) in enumerate(steps):
    if text.startswith("tap 绘制："):
        shown = next((j for j in range(i + 1, len(steps)) if steps[j][1].startswith("expect ")), None)
        if shown is not None and shown + 1 < len(steps):
            print("page %s: shown %.3f s after its tap" % (text[4:], (steps[shown + 1][0] - when).total_seconds()))
for name, seconds in shots.items():
    print("shot %s: %.3f s" % (name, seconds))
screenshots.check(folder, ["backgrounds-topics", "backgrounds-nested", "backgrounds-nested-scrolled", "backgrounds-stacked",
                           "backgrounds-stacked-tiles", "backgrounds-tall-tiles", "backgrounds-squeezed-tiles"])
print("web backgrounds ok")
PY
# Every picture the walk asked for has a file.
if grep -q 'image: no picture named' "$work/app.log"; then
  grep 'image: no picture named' "$work/app.log" | sort -u
  echo "FAILED: pictures no file provides"
  exit 1
fi
if [ -n "${HL_DEMO_SHOTS:-}" ]; then mkdir -p "$HL_DEMO_SHOTS" && cp "$work"/shots/*.png "$HL_DEMO_SHOTS"/; fi
