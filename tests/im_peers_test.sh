#!/usr/bin/env bash
# Two chat identities, each in its own process (hl-im-peer), through the stand-in's
# IM HTTP service, its front and the real broker: a text and a voice each way, a
# picture whose thumbnail and URL arrive, a command, and every publish passed to the
# broker on its topic. No message text reaches the logs. Then five texts to an
# identity that runs no client, kept across a restart of the stand-in, arrive once
# each, in order, when it signs in.
#   im_peers_test.sh STANDIN PEER
set -euo pipefail
standin=$1
peer=$2
source "$(dirname "$0")/standin_env.sh"
command -v sqlite3 >/dev/null || { echo "no sqlite3"; exit 77; }
start_standin "$standin" --verbose
standin_pid=${pids[-1]}

# The chat account of a platform user and the password the chat derives for it.
im_account() { echo "1062_$(sqlite3 "$work/standin.db" "SELECT id FROM standin_users WHERE account = '$1'")"; }
im_password() {
  printf %s "$1" | openssl enc -des-ede3-cbc -K "$(printf %s QWTRVBNMQWTRVBNMQWTRVBNM | od -An -tx1 | tr -d ' \n')" \
    -iv "$(printf %s 80592641 | od -An -tx1 | tr -d ' \n')" -base64 -A
}
a=$(im_account 13800000002)
b=$(im_account 13900000012)

mkfifo "$work/a.in" "$work/b.in"
HEARTHLINE_CONFIG="$work/config.json" "$peer" --home "$work/a" "$a" "$(im_password "$a")" <"$work/a.in" >"$work/a.out" 2>"$work/a.log" &
pids+=($!)
HEARTHLINE_CONFIG="$work/config.json" "$peer" --home "$work/b" "$b" "$(im_password "$b")" <"$work/b.in" >"$work/b.out" 2>"$work/b.log" &
pids+=($!)
b_pid=$!
exec 3>"$work/a.in" 4>"$work/b.in"

wait_for() {  # FILE PATTERN
  for _ in $(seq 300); do grep -q -- "$2" "$1" && return 0; sleep 0.1; done
  echo "no '$2' in $1:"; cat "$1"; echo "--- log:"; tail -30 "${1%.out}.log"; return 1
}
wait_for "$work/a.out" "connected 0"
wait_for "$work/b.out" "connected 0"

head -c 7000 /dev/urandom >"$work/voice.opus"
echo "text u $b hello PRIVATETEXT" >&3
wait_for "$work/b.out" "received text from $a to $b chat 0 text hello PRIVATETEXT"
wait_for "$work/a.out" "sent 1 state 1"
echo "voice u $a $work/voice.opus 4" >&4
wait_for "$work/a.out" "received voice from $b to $a chat 0 voice "
path=$(sed -n 's/.*received voice .* voice \([^ ]*\) 4$/\1/p' "$work/a.out")
cmp "$path" "$work/voice.opus"
echo "command u $a recall:1" >&4
wait_for "$work/a.out" "received command from $b to $a chat 0 action recall:1"
wait_for "$work/b.out" "sent 2 state 1"

# A picture: the receiver gets one thumbnail file and a URL the stand-in serves.
picture=$(dirname "$0")/../resources/images/guide_page_three_image@2x.jpg
echo "picture u $b $picture" >&3
wait_for "$work/a.out" "upload 2 ok"
wait_for "$work/a.out" "sent 2 state 1"
wait_for "$work/b.out" "received picture from $a to $b chat 0 thumbnail "
line=$(grep "received picture" "$work/b.out")
thumbnail=$(sed -n 's/.* thumbnail \([^ ]*\) url .*/\1/p' <<<"$line")
url=$(sed -n 's/.* url \([^ ]*\)$/\1/p' <<<"$line")
[ -s "$thumbnail" ] && [ "${thumbnail##*.}" = jpg ] || { echo "no thumbnail: $line"; exit 1; }
curl -sf -o "$work/fetched" "$url" || { echo "the stand-in does not serve $url"; exit 1; }
[ -s "$work/fetched" ]

# The front passed each publish to the broker (which takes no one but the front) on its topic.
[ "$(grep -c "IM front: t$a publishes to u/m/t$b/t$a " "$work/standin.log")" = 2 ] &&
  [ "$(grep -c "IM front: t$b publishes to u/m/t$a/t$b " "$work/standin.log")" = 2 ] ||
  { grep "IM front" "$work/standin.log"; exit 1; }

# Offline delivery: b runs no client while a writes five texts, each acknowledged;
# the stand-in (and its broker) restarts; b signs in and gets the five, once, in order.
echo "quit" >&4
exec 4>&-
wait "$b_pid" || true
for i in 1 2 3 4 5; do echo "text u $b away PRIVATETEXT $i" >&3; done
wait_for "$work/a.out" "sent 7 state 1"
for n in 3 4 5 6 7; do
  grep -q "^sent $n state 1$" "$work/a.out" || { echo "send $n was not acknowledged"; cat "$work/a.out"; exit 1; }
done
echo "quit" >&3
exec 3>&-
sleep 1
kill -TERM "$standin_pid"
wait "$standin_pid" || true
mv "$work/standin.log" "$work/standin-1.log"
start_standin "$standin" --verbose

mkfifo "$work/b2.in"
HEARTHLINE_CONFIG="$work/config.json" "$peer" --home "$work/b" "$b" "$(im_password "$b")" <"$work/b2.in" >"$work/b2.out" 2>"$work/b2.log" &
pids+=($!)
exec 4>"$work/b2.in"
wait_for "$work/b2.out" "connected 0"
wait_for "$work/b2.out" "text away PRIVATETEXT 5"
sleep 2
received=$(grep "^received text from $a to $b chat 0 text away " "$work/b2.out" | sed 's/.* text away PRIVATETEXT //')
[ "$received" = "$(seq 5)" ] || { echo "b received after signing in again:"; cat "$work/b2.out"; exit 1; }
echo "quit" >&4
exec 4>&-
sleep 1

# No message text in any log.
if grep -q "PRIVATETEXT\|recall:1" "$work/a.log" "$work/b.log" "$work/b2.log" "$work/standin-1.log" "$work/standin.log"; then
  echo "a message text reached a log"; exit 1
fi
echo "ok"
