#!/usr/bin/env bash
# A scripted run stops promptly on SIGTERM and on SIGINT, in the middle of a long
# wait, by the ordinary way out: its log (the sandbox's file too) says it stopped at
# that step and it exits 1, as a script that did not pass.
#   script_stop_test.sh HEARTHLINE
set -uo pipefail
app=$1
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

printf 'wait 1\nwait 3000\nexpect never-on-screen 3000\n' >"$work/long.script"
for sig in TERM INT; do
  home="$work/$sig"
  HOME="$home" HEARTHLINE_HOME="$home/sandbox" "$app" --script "$work/long.script" --shots "$work/shots" \
    >"$work/$sig.out" 2>"$work/$sig.err" &
  pid=$!
  # A sanitized build takes seconds to start on a busy machine.
  for _ in $(seq 1200); do grep -q "script: 2: wait 3000" "$work/$sig.err" && break; sleep 0.1; done
  grep -q "script: 2: wait 3000" "$work/$sig.err" || { cat "$work/$sig.err"; fail "the script's long wait did not begin"; }
  kill -"$sig" "$pid"
  # Far sooner than the wait's 3000 s; the limit only allows for a busy machine.
  for _ in $(seq 1200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "still running 120 s after SIG$sig"
  wait "$pid"
  status=$?
  pid=
  [ "$status" = 1 ] || { cat "$work/$sig.err"; fail "SIG$sig: exit status $status, wanted 1"; }
  grep -q "script stopped by a signal (line 2: wait 3000: stopped)" "$home/sandbox/Library/Logs/hearthline.log" ||
    { cat "$work/$sig.err"; fail "SIG$sig: the log file does not say where the script stopped"; }
done
echo "stopped promptly"
