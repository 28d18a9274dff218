# Sourced by the end-to-end shell tests: a scratch folder removed on exit with
# every process started through `pids` killed, a configuration on free loopback
# ports ($work/config.json), and start_standin STANDIN, which starts the stand-in
# on it and waits until it serves (its IM broker too: $im_port is the IM front's
# port, $broker_port and $broker_pid the mosquitto child's).
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

read -r p1 p2 p3 p4 p5 p6 < <(python3 - <<'PY'
import socket
socks = []
for _ in range(6):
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
    "onlineChat": {"scheme": "http", "host": "127.0.0.1", "port": $p1},
    "imBroker": {"host": "127.0.0.1", "port": $p6}
  },
  "services": {"push": {"channel": {"scheme": "http", "host": "127.0.0.1", "port": $p5, "waitSeconds": 2}}}
}
JSON

start_standin() {
  "$1" --config "$work/config.json" --database "$work/standin.db" >"$work/standin.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q "IM front on" "$work/standin.log" && break
    sleep 0.2
  done
  grep -q "IM front on" "$work/standin.log" || { cat "$work/standin.log"; exit 1; }
  im_port=$(sed -n 's/.*IM front on port \([0-9]*\).*/\1/p' "$work/standin.log")
  broker_port=$(sed -n 's/.*broker on port \([0-9]*\).*/\1/p' "$work/standin.log")
  broker_pid=$(sed -n 's/.*broker on port [0-9]* (process \([0-9]*\)).*/\1/p' "$work/standin.log")
}
