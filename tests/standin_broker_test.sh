#!/usr/bin/env bash
# The stand-in starts its IM broker (a mosquitto child, not the system's service)
# that takes no one but the stand-in's IM front, and leaves no broker process
# behind when it stops. A broker killed with SIGKILL is reaped and started again on
# its port, and the log says so.
#   standin_broker_test.sh STANDIN
set -euo pipefail
standin=$1
source "$(dirname "$0")/standin_env.sh"
start_standin "$standin"
standin_pid=${pids[-1]}

[ -n "$broker_pid" ] && [ -n "$broker_port" ] && [ -n "$im_port" ] && grep -q "\"port\": $im_port" "$work/config.json" || { cat "$work/standin.log"; exit 1; }
# The broker is the stand-in's child, on its own port, with its own configuration.
[ "$(ps -o ppid= -p "$broker_pid" | tr -d ' ')" = "$standin_pid" ] || { echo "broker is not the stand-in's child"; exit 1; }
tr '\0' ' ' <"/proc/$broker_pid/cmdline" | grep -q "mosquitto -c .*/mosquitto.conf" || { echo "not the stand-in's broker"; exit 1; }
# Its folder, which holds the chats queued for offline users, is the stand-in's user's alone.
[ "$(stat -c %a "$work/broker")" = 700 ] || { echo "broker folder mode $(stat -c %a "$work/broker")"; exit 1; }
for file in mosquitto.conf passwords; do
  [ "$(stat -c %a "$work/broker/$file")" = 600 ] || { echo "$file mode $(stat -c %a "$work/broker/$file")"; exit 1; }
done
# It answers, and refuses an anonymous client and a guessed password: only the front,
# with the password the stand-in made for this run, gets in.
for login in "" "-u front -P front"; do
  # shellcheck disable=SC2086
  if mosquitto_pub -h 127.0.0.1 -p "$broker_port" $login -t probe -m raw -q 1 2>"$work/pub.err"; then
    echo "the broker took a client that is not the front ($login)"; exit 1
  fi
  grep -q "not authori[sz]ed" "$work/pub.err" || { cat "$work/pub.err"; exit 1; }
done

# Killed, it comes back on the same port as the stand-in's child; the dead one is
# reaped (no zombie is left).
kill -KILL "$broker_pid"
for _ in $(seq 300); do grep -q "the broker is back on port $broker_port" "$work/standin.log" && break; sleep 0.1; done
grep -q "the broker (process $broker_pid) ended killed by signal 9" "$work/standin.log" &&
  grep -q "the broker is back on port $broker_port" "$work/standin.log" || { cat "$work/standin.log"; exit 1; }
if ps -o stat= -p "$broker_pid" >/dev/null 2>&1; then echo "the killed broker $broker_pid was not reaped"; exit 1; fi
broker_pid=$(sed -n 's/.*the broker is back on port [0-9]* (process \([0-9]*\)).*/\1/p' "$work/standin.log")
[ "$(ps -o ppid= -p "$broker_pid" | tr -d ' ')" = "$standin_pid" ] || { echo "the new broker is not the stand-in's child"; exit 1; }
if mosquitto_pub -h 127.0.0.1 -p "$broker_port" -t probe -m raw -q 1 2>"$work/pub.err"; then
  echo "the restarted broker took an anonymous client"; exit 1
fi
grep -q "not authori[sz]ed" "$work/pub.err" || { cat "$work/pub.err"; exit 1; }

kill -TERM "$standin_pid"
wait "$standin_pid" || true
for _ in $(seq 50); do
  kill -0 "$broker_pid" 2>/dev/null || { echo "broker $broker_pid stopped with the stand-in"; exit 0; }
  sleep 0.1
done
echo "broker $broker_pid still running after the stand-in stopped"
exit 1
