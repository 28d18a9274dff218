#!/usr/bin/env bash
# Two instances of the app on one machine against one stand-in (platform, IM HTTP
# service, front, broker), each in headless script mode with its own sandbox: the
# demo teacher sends the demo parent a text with an emoji code, a picture and a
# 2-second voice note (held on the speech fixture); the parent sees them and
# answers; the teacher sees the answer. Then: the front passed each publish to the
# broker on its topic, the platform kept each text's chat record, each side's message table holds
# each message once with its state, the received voice is an Ogg Opus file that a tap
# on its bubble plays, every picture either side asked for has a file, and the
# screenshots of both sides are written.
#   chat_two_apps_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
command -v sqlite3 >/dev/null || { echo "no sqlite3"; exit 77; }
start_standin "$standin" --verbose

user_id() { sqlite3 "$work/standin.db" "SELECT id FROM standin_users WHERE account = '$1'"; }
teacher="1062_$(user_id 13800000001)"
parent="1062_$(user_id 13800000002)"

# The teacher's microphone is the speech fixture.
python3 - "$work/config.json" "$source/src/im/voice/testdata/speech16k.wav" <<'PY'
import json, sys
path, speech = sys.argv[1], sys.argv[2]
config = json.load(open(path))
config["audio"] = {"fileIn": speech}
json.dump(config, open(path.replace("config.json", "teacher.json"), "w"))
PY

run() {  # run NAME CONFIG SCRIPT: in the background, from the source folder
  mkdir -p "$work/$1"
  (cd "$source" && HOME="$work/$1" XDG_DATA_HOME= "$app" --config "$2" --script "$3" --shots "$work/shots" \
    >"$work/$1.log" 2>&1)
}
run teacher "$work/teacher.json" scripts/chat-teacher.script &
teacher_pid=$!
run parent "$work/config.json" scripts/chat-parent.script &
parent_pid=$!
status=0
wait "$teacher_pid" || { status=1; echo "FAILED: the teacher's script"; grep "script" "$work/teacher.log" | tail -5; }
wait "$parent_pid" || { status=1; echo "FAILED: the parent's script"; grep "script" "$work/parent.log" | tail -5; }
[ "$status" = 0 ] || { tail -n 30 "$work/teacher.log" "$work/parent.log"; exit 1; }

# The front passed the teacher's three publishes on the parent's topic and the
# answer on the teacher's to the broker (which takes no one but the front).
[ "$(grep -c "IM front: t$teacher publishes to u/m/t$parent/t$teacher " "$work/standin.log")" = 3 ] &&
  [ "$(grep -c "IM front: t$parent publishes to u/m/t$teacher/t$parent " "$work/standin.log")" = 1 ] ||
  { grep "IM front" "$work/standin.log" | cut -c1-120; exit 1; }

# The platform kept each text's chat record with the form's fields.
records=$(sqlite3 "$work/standin.db" "SELECT isgroup || '|' || toid || '|' || type || '|' || data FROM standin_chat_records ORDER BY id")
[ "$records" = "2|$parent|1|你好(#微笑)
2|$teacher|1|收到" ] || { echo "chat records: $records"; exit 1; }

# Each side's message table holds each message once, with its state.
database() { find "$work/$1" -name '*.sqlite' -o -name '*.db' | head -1; }
rows() {  # rows SIDE: content type, own, state, body of each chat message, in order
  sqlite3 "$(database "$1")" "SELECT m_contentType || '|' || m_isFromSelf || '|' || m_messageStatus || '|' ||
    CASE m_contentType WHEN 1 THEN m_strMessageBody ELSE duration END FROM messageTable
    WHERE m_contentType IN (1, 2, 3) ORDER BY rowid"
}
teacher_rows=$(rows teacher)
parent_rows=$(rows parent)
expected_teacher="1|1|1|你好(#微笑)
3|1|1|0
2|1|1|2
1|0|1|收到"
expected_parent="1|0|1|你好(#微笑)
3|0|1|0
2|0|1|2
1|1|1|收到"
[ "$teacher_rows" = "$expected_teacher" ] || { echo "the teacher's table:"; echo "$teacher_rows"; exit 1; }
[ "$parent_rows" = "$expected_parent" ] || { echo "the parent's table:"; echo "$parent_rows"; exit 1; }

# The received voice note is an Ogg Opus file.
voice=$(find "$work/parent" -name '*.opus' | head -1)
[ -n "$voice" ] || { echo "no voice file on the parent's side"; exit 1; }
if command -v opusinfo >/dev/null; then
  opusinfo "$voice" >"$work/opusinfo.txt" 2>&1 || { cat "$work/opusinfo.txt"; exit 1; }
else
  [ "$(head -c 4 "$voice")" = OggS ] || { echo "not an Ogg file: $voice"; exit 1; }
fi

# The parent's tap on the received voice bubble played the note: the player opened
# its file and played it to the end.
grep -q '"Openfile failed"' "$work/parent.log" && { echo "the parent's player found no file"; exit 1; }
grep -q 'Duration = [1-9]' "$work/parent.log" && grep -q 'playbackQueueStopped' "$work/parent.log" ||
  { echo "the parent's tap on the voice bubble played nothing"; grep -i "play\|Duration" "$work/parent.log" | tail -5; exit 1; }

for shot in teacher-picker teacher-chat-sent teacher-chat parent-chat-received parent-chat; do
  [ -s "$work/shots/$shot.png" ] || { echo "no screenshot $shot"; exit 1; }
done
# Every picture either side asked for has a file: the picture loader logs each name
# it found none for.
missing=$(grep -ho 'image: no picture named "[^"]*"' "$work/teacher.log" "$work/parent.log" | sort -u || true)
[ -z "$missing" ] || { echo "$missing"; echo "pictures no file provides"; exit 1; }
# HL_CHAT_SHOTS=DIR keeps the screenshots.
if [ -n "${HL_CHAT_SHOTS:-}" ]; then mkdir -p "$HL_CHAT_SHOTS" && cp "$work"/shots/*.png "$HL_CHAT_SHOTS"/; fi
echo "ok"
