#!/usr/bin/env bash
# Runs the headless demo scripts against a stand-in on free loopback ports: the demo
# parent and the demo teacher sign in, the tab titles must show, the home-school run
# passes a homework from the teacher to the parent, the pickers' walk times a
# homework on the date wheels and picks a photo from the library, the looks run
# walks the screens whose drawing was fixed, the phone's own screens (share menu,
# composers, call prompt) are reached and left by taps, the application-centre run
# walks the parent's tab, a detail page and a purchase, the topics-and-votes run answers the
# demo vote and comments on a topic, the documentation's walks and the older class
# space follow; every script of scripts/ must be walked here or by the two-apps chat
# test, every picture a walk asks for must have a file, and every screenshot must be
# a PNG of the screen's size (320 × 568 points at 2×).
#   demo_script_test.sh HEARTHLINE STANDIN SOURCE_DIR
set -euo pipefail
app=$1 standin=$2 source=$3
source "$(dirname "$0")/standin_env.sh"
start_standin "$standin"

ran=()  # the scripts run, by file name
run() {  # run NAME SCRIPT: a fresh sandbox each time
  ran+=("$(basename "$2")")
  mkdir -p "$work/$1"
  HOME="$work/$1" "$app" --config "$work/config.json" --script "$2" --shots "$work/shots" \
    >"$work/$1.log" 2>&1 || { grep -v "^操作数据成功" "$work/$1.log" | tail -40; echo "FAILED: $1"; exit 1; }
}
run parent "$source/scripts/demo.script"
run teacher "$source/scripts/demo-teacher.script"
# The home-school tabs: parent, teacher (a homework to 一年级一班), parent again.
run home-school "$source/scripts/demo-home-school.script"
# The pickers and back buttons: a composer's back arrow, a timed homework set on the
# date wheels, the class chooser's back button, a photo from the library's grid; then
# a text to 李明's family that the looks' run reads.
run walk-pickers "$source/scripts/walk-pickers.script"
# The screens' looks: the feed's buttons and counter, the call sheet, a received
# chat text and the chat's photo library, the cache tip, a composer's template
# button, the message centre empty and with a row, the contacts page, the friend
# request's reason box over the profile it dims, and the contact picker's names.
run looks "$source/scripts/walk-looks.script"
# The parent's scores: the score page, its subjects and test types, the mailbox.
run scores "$source/scripts/scores.script"
# Card check-in: the parent's month and days, the teacher's class day.
run check-in "$source/scripts/check-in.script"
# The class-platform roll call, its review and history; the leave screens.
run roll-call "$source/scripts/roll-call.script"
# The teacher's roll call: the daily page, marks, the search, "确认", the monthly page.
run rollcall "$source/scripts/rollcall.script"
# The parent's application centre: the tab, a detail page, its preview, the purchase
# screen, and the pages nothing opens from the developer menu.
run appcentre "$source/scripts/appcentre.script"
# The teacher's score statistics and evaluations from the developer menu.
run evaluations "$source/scripts/evaluations.script"
# The screens opened from places of the app's navigation: the parent's "请假" and
# "管理", the teacher's "成绩" and a test's class score list.
run openers "$source/scripts/openers.script"
# The phone's own screens: the recommendation's share menu and its text composer,
# the attendance actions' call prompt and composers, each left by "取消".
run phone-screens "$source/scripts/walk-phone-screens.script"
# The address book: the friend and class tabs, the class book and the friend requests.
run address-book "$source/scripts/address-book.script"
# The vote and the topic page: the demo notice's vote answered by the parent, the
# topic page from the developer menu, a comment sent and the comments page.
run topics-votes "$source/scripts/topics-votes.script"

# The scan: the camera sees the demo class's QR code and the class-joining screen
# opens with the demo class's id.
python3 - "$work/config.json" "$source/kit/media/testdata/scan/qr-demo-class.png" <<'PY'
import json, sys
path, picture = sys.argv[1], sys.argv[2]
config = json.load(open(path))
config["camera"] = {"source": "pictures", "pictures": [picture]}
json.dump(config, open(path.replace("config.json", "scan-config.json"), "w"))
PY
mkdir -p "$work/scan"
HOME="$work/scan" "$app" --config "$work/scan-config.json" --verbose --script "$source/scripts/scan-demo.script" \
  --shots "$work/shots" >"$work/scan.log" 2>&1 || { tail -40 "$work/scan.log"; echo "FAILED: scan"; exit 1; }
grep -q "scan: joining class 1$" "$work/scan.log" || { tail -40 "$work/scan.log"; echo "FAILED: scan id"; exit 1; }
ran+=(scan-demo.script)

# The walks that take the screenshots of docs/ (scripts/make-screenshots), and the
# older class space's screens from the developer menu: last, as they post to the
# stand-in.
for script in docs-parent docs-teacher docs-teacher-frame docs-community docs-web class-space; do
  run "$script" "$source/scripts/$script.script"
done

# The gestures as a finger makes them, with the speech file as the microphone: the
# teacher swipes a vote option to its "删除选项", holds "按住拍" for a clip in the feed
# composer, holds "按住 说话" for a voice note and a text bubble for its "复制"; then
# the parent touches a post's detail to put the keyboard and the comment bar away and
# swipes a friend's row to its "删除" (last: the friend stays deleted).
python3 - "$work/config.json" "$source/src/im/voice/testdata/speech16k.wav" <<'PY'
import json, sys
path, speech = sys.argv[1], sys.argv[2]
config = json.load(open(path))
config["audio"] = {"fileIn": speech}
json.dump(config, open(path.replace("config.json", "gestures-config.json"), "w"))
PY
for script in walk-gestures-teacher walk-gestures-parent; do
  ran+=("$script.script")
  mkdir -p "$work/$script"
  HOME="$work/$script" "$app" --config "$work/gestures-config.json" --script "$source/scripts/$script.script" \
    --shots "$work/shots" >"$work/$script.log" 2>&1 || { grep -v "^操作数据成功" "$work/$script.log" | tail -40; echo "FAILED: $script"; exit 1; }
done

# Every script of scripts/ is walked by a test that checks its pictures: here, the
# two chat scripts by tests/chat/two_apps, or the web backgrounds' walk by
# tests/web_backgrounds (its stand-in has the drawing topics).
for script in "$source"/scripts/*.script; do
  name=$(basename "$script")
  case " ${ran[*]} chat-parent.script chat-teacher.script walk-web-backgrounds.script " in
    *" $name "*) ;;
    *) echo "FAILED: $name is walked by no test"; exit 1 ;;
  esac
done

# Every picture a walk asked for has a file: the picture loader logs each name it
# found none for.
missing=$(grep -ho 'image: no picture named "[^"]*"' "$work"/*.log | sort -u || true)
if [ -n "$missing" ]; then
  echo "$missing"
  echo "FAILED: pictures no file provides"
  exit 1
fi

python3 - "$work/shots" "$source/tests" <<'PY'
import sys
folder = sys.argv[1]
sys.path.insert(0, sys.argv[2])
import screenshots
want = ["login", "login-typed", "parent-home", "parent-messages", "teacher-home", "teacher-classes", "scan-reader", "scan-joining",
        "home-school-teacher", "home-school-composer", "home-school-history", "home-school-parent",
        "home-school-children", "home-school-second-child", "home-school-mailbox", "home-school-parent-read",
        "walk-composer", "walk-timing-wheels", "walk-timing-set", "walk-class-chooser", "walk-photo-library",
        "walk-photo-picked", "walk-photo-cancelled",
        "looks-feed-buttons", "looks-feed-composer", "looks-call-sheet", "looks-composer-template",
        "looks-message-centre-received", "looks-contacts", "looks-friend-request", "looks-contact-picker", "looks-message-centre-rows",
        "looks-cache-cleared", "looks-chat-received", "looks-chat-photo-library", "looks-chat-photo-sent",
        "scores-math-daily", "scores-math-phase", "scores-empty", "scores-mailbox", "scores-detail", "scores-empty-list",
        "check-in-parent-today", "check-in-parent-last-month", "check-in-parent-day", "check-in-teacher-day",
        "check-in-teacher-last-month", "check-in-teacher-picked-day", "check-in-widgets",
        "roll-call-grid", "roll-call-review", "roll-call-history", "leave-approvals", "attendance-detail",
        "rollcall-day", "rollcall-day-marked", "rollcall-search", "rollcall-month",
        "appcentre-tab", "appcentre-detail", "appcentre-preview", "appcentre-purchase", "appcentre-manage",
        "appcentre-new-application", "appcentre-courses", "appcentre-rights", "appcentre-service-purchase",
        "scores-teacher-statistics", "scores-teacher-list", "evaluation-today", "evaluation-history",
        "evaluation-review-pages", "evaluation-detail-button",
        "openers-leave-form", "openers-manage", "openers-teacher-home-school", "openers-teacher-scores", "openers-teacher-score-list",
        "contacts-friends", "contacts-classes", "contacts-class-book", "contacts-requests",
        "phone-share-menu", "phone-text-composer", "phone-call-prompt", "phone-mail-composer",
        "votes-notice", "votes-parent-vote", "votes-thanks", "votes-notice-answered", "topics-page",
        "topics-commented", "topics-comments",
        "gestures-vote-swiped", "gestures-vote-deleted", "gestures-video-in-composer", "gestures-video-playing", "gestures-bubble-held",
        "gestures-voice-sent", "gestures-post-commenting", "gestures-post-bar-hidden", "gestures-friend-swiped",
        "gestures-friend-deleted"]
screenshots.check(folder, want)
print("screenshots ok:", ", ".join(want))
PY
# HL_DEMO_SHOTS=DIR keeps the screenshots.
if [ -n "${HL_DEMO_SHOTS:-}" ]; then mkdir -p "$HL_DEMO_SHOTS" && cp "$work"/shots/*.png "$HL_DEMO_SHOTS"/; fi
