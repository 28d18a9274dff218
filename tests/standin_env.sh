# Sourced by the end-to-end shell tests: a scratch folder removed on exit with
# every process started through `pids` killed, and start_standin STANDIN, which
# starts the stand-in on ports the system picks, waits until it serves and writes
# the app's configuration for those ports ($work/config.json); further arguments
# go to the stand-in (--verbose: its IM front logs each publish's topic). Its IM broker too:
# $im_port is the IM front's port, $im_http_port the IM HTTP service's, $broker_port and $broker_pid the mosquitto child's.
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# start_virtual_display WIDTHxHEIGHT: a virtual X display on a number the server
# picks itself and names on a file descriptor, so two runs side by side never share
# one; exports DISPLAY once it answers.
start_virtual_display() {
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "FAILED: the virtual display did not start"; exit 1; }
  export DISPLAY=":$(head -1 "$work/display")"
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}

start_standin() {
  # Port 0 everywhere: the stand-in binds free ports itself and names them, so no
  # other process can take a port between choosing and binding it.
  cat > "$work/standin.json" <<JSON
{
  "servers": {
    "terminal": {"scheme": "http", "host": "127.0.0.1", "port": 0},
    "classServer": {"scheme": "http", "host": "127.0.0.1", "port": 0, "secondPort": 0},
    "content": {"scheme": "http", "host": "127.0.0.1", "port": 0},
    "imBroker": {"host": "127.0.0.1", "port": 0},
    "imHttp": {"host": "127.0.0.1", "port": 0}
  },
  "services": {"push": {"channel": {"scheme": "http", "host": "127.0.0.1", "port": 0, "waitSeconds": 2}}}
}
JSON
  "$1" "${@:2}" --config "$work/standin.json" --database "$work/standin.db" >"$work/standin.log" 2>&1 &
  pids+=($!)
  # The IM front's line comes last: once it is there, every server serves.
  for _ in $(seq 100); do
    grep -q "IM front on" "$work/standin.log" && break
    sleep 0.2
  done
  grep -q "IM front on" "$work/standin.log" || { cat "$work/standin.log"; exit 1; }
  local ports
  ports=$(sed -n 's/.*terminal on port \([0-9]*\), class server on \([0-9]*\) and \([0-9]*\), content server on \([0-9]*\), push channel on \([0-9]*\).*/\1 \2 \3 \4 \5/p' "$work/standin.log")
  [ -n "$ports" ] || { cat "$work/standin.log"; exit 1; }
  local p1 p2 p3 p4 p5
  read -r p1 p2 p3 p4 p5 <<<"$ports"
  im_port=$(sed -n 's/.*IM front on port \([0-9]*\).*/\1/p' "$work/standin.log")
  im_http_port=$(sed -n 's/.*IM HTTP service on port \([0-9]*\).*/\1/p' "$work/standin.log")
  broker_port=$(sed -n 's/.*broker on port \([0-9]*\).*/\1/p' "$work/standin.log")
  broker_pid=$(sed -n 's/.*broker on port [0-9]* (process \([0-9]*\)).*/\1/p' "$work/standin.log")
  cat > "$work/config.json" <<JSON
{
  "servers": {
    "terminal": {"scheme": "http", "host": "127.0.0.1", "port": $p1},
    "classServer": {"scheme": "http", "host": "127.0.0.1", "port": $p2, "secondPort": $p3},
    "content": {"scheme": "http", "host": "127.0.0.1", "port": $p4},
    "onlineChat": {"scheme": "http", "host": "127.0.0.1", "port": $p1},
    "imBroker": {"host": "127.0.0.1", "port": $im_port},
    "imHttp": {"host": "127.0.0.1", "port": $im_http_port}
  },
  "services": {"push": {"channel": {"scheme": "http", "host": "127.0.0.1", "port": $p5, "waitSeconds": 2}}}
}
JSON
}

# need_window_tools: the window tests skip (77) on a machine without an X server to
# start or a mouse to drive.
need_window_tools() {
  for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# start_window_app APP SCRIPT: the app signed into nothing yet, in a window on the
# virtual display, running SCRIPT with its shots in $work/shots and its output in
# $work/app.log; $app_pid is its process.
start_window_app() {
  mkdir -p "$work/home"
  HOME="$work/home" "$1" --config "$work/config.json" --window --script "$2" --shots "$work/shots" \
    >"$work/app.log" 2>&1 &
  app_pid=$!
  pids+=($app_pid)
}

# find_app_window: $window is the app's window once it shows. The search walks every
# window of the display, and a window closed meanwhile (the toolkit makes and drops
# short-lived ones while starting) fails that walk, so it is tried again.
find_app_window() {
  window=
  for _ in $(seq 1200); do
    window=$(xdotool search --name '^Hearthline$' 2>/dev/null | head -1) || true
    [ -n "$window" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  tail -n 30 "$work/app.log"
  echo "FAILED: the app's window never showed"
  exit 1
}

# wait_for_step TEXT: until the window app's script has begun the step TEXT; fails
# the test when the app ends first or two minutes go by.
wait_for_step() {
  for _ in $(seq 1200); do
    grep -qF "$1" "$work/app.log" && return 0
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  tail -n 30 "$work/app.log"
  echo "FAILED: the script never reached \"$1\""
  exit 1
}
