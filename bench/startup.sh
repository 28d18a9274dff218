#!/usr/bin/env bash
# Start-up wall times, five runs each, medians printed:
#   - the stand-in from its start on a fresh database to serving (its "content
#     server on" line), while another process keeps writing to the same disk;
#   - the app from its start to the login screen drawn (a one-step script that
#     expects the login form; the app exits when the script is done), with its peak
#     memory. The sandbox has seen the first-run guide once, as a returning user's has.
#
#   bench/startup.sh [BUILD_DIR]      (default build/bench, a RelWithDebInfo build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/bench}
app="$build/src/hearthline"
standin="$build/standin/hearthline-standin"
for exe in "$app" "$standin"; do
  [ -x "$exe" ] || { echo "startup.sh: $exe is missing (cmake --build $build --target hearthline hearthline-standin)" >&2; exit 1; }
done

# A scratch folder on the build's disk (not /tmp, which may be memory).
work=$(mktemp -d "$PWD/$build/startup-XXXXXX")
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

now() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# --- The stand-in on a fresh database, with a writer on the same disk --------------------
writer() {
  while :; do dd if=/dev/zero of="$work/writer.bin" bs=1M count=64 oflag=dsync status=none; done
}
writer &
writerPid=$!
pids+=("$writerPid")
times=()
for run in 1 2 3 4 5; do
  rm -f "$work"/standin.db*
  log="$work/standin-$run.log"
  : >"$log"
  start=$(now)
  "$standin" --config "$work/config.json" --database "$work/standin.db" >"$log" 2>&1 &
  pid=$!
  served=""
  for _ in $(seq 3000); do
    if grep -q "content server on" "$log"; then served=$(now); break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 250); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$served" ] || { cat "$log"; echo "startup.sh: the stand-in did not serve" >&2; exit 1; }
  times+=("$(awk -v a="$served" -v b="$start" 'BEGIN { print a - b }')")
done
kill "$writerPid" 2>/dev/null || true
wait "$writerPid" 2>/dev/null || true
rm -f "$work/writer.bin"
printf 'stand-in start to serving (fresh database, disk busy): median %.3f s of 5 (%s)\n' \
  "$(printf '%s\n' "${times[@]}" | median)" "$(printf '%.3f ' "${times[@]}")"

# --- The app to its login screen ------------------------------------------------------------
printf 'tap-if @startAnimationBtn\nexpect 请输入账号 10\n' >"$work/first.script"
printf 'expect 请输入账号 10\n' >"$work/login.script"
mkdir -p "$work/home"
HOME="$work/home" "$app" --config "$work/config.json" --script "$work/first.script" --shots "$work/shots" \
  >"$work/first.log" 2>&1 || { cat "$work/first.log"; echo "startup.sh: the app did not reach its login screen" >&2; exit 1; }
times=()
peaks=()
cpus=()
for run in 1 2 3 4 5; do
  rm -rf "$work/run-home"
  cp -a "$work/home" "$work/run-home"
  start=$(now)
  HOME="$work/run-home" /usr/bin/time -f '%M %U %S' -o "$work/peak" "$app" --config "$work/config.json" \
    --script "$work/login.script" --shots "$work/shots" >"$work/app-$run.log" 2>&1 ||
    { cat "$work/app-$run.log"; echo "startup.sh: the app did not reach its login screen" >&2; exit 1; }
  times+=("$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')")
  read -r peak user system < <(tail -1 "$work/peak")
  peaks+=("$peak")
  cpus+=("$(awk -v a="$user" -v b="$system" 'BEGIN { print a + b }')")
done
# Processor time (user + system) beside the wall time: on a loaded machine the wall
# time includes waiting for a core.
printf 'app start to login screen: median %.3f s of 5 (%s), processor time median %.2f s, peak memory median %d MB\n' \
  "$(printf '%s\n' "${times[@]}" | median)" "$(printf '%.3f ' "${times[@]}")" \
  "$(printf '%s\n' "${cpus[@]}" | median)" \
  "$(( $(printf '%s\n' "${peaks[@]}" | median | cut -d. -f1) / 1024 ))"
