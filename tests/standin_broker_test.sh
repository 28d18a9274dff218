#!/usr/bin/env bash
# The stand-in starts its IM broker (a mosquitto child, not the system's service)
# and leaves no broker process behind when it stops.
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
# It takes a message.
mosquitto_pub -h 127.0.0.1 -p "$broker_port" -t probe -m ok -q 1

kill -TERM "$standin_pid"
wait "$standin_pid" || true
for _ in $(seq 50); do
  kill -0 "$broker_pid" 2>/dev/null || { echo "broker $broker_pid stopped with the stand-in"; exit 0; }
  sleep 0.1
done
echo "broker $broker_pid still running after the stand-in stopped"
exit 1
