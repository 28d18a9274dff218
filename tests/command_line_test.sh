#!/usr/bin/env bash
# Both executables keep the usual command-line habits: --help prints the usage on
# stdout and exits 0 without starting anything; an unknown option or a stray
# argument prints one line naming it and the usage on stderr and exits 2.
#   command_line_test.sh HEARTHLINE STANDIN
set -uo pipefail
app=$1 standin=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# expect_run NAME STATUS COMMAND...: runs COMMAND with a sandbox of its own; its
# status must be STATUS; its stdout and stderr are kept. The time limit only catches
# a command that starts serving instead of answering: a sanitized build of either
# executable takes seconds just to load on a busy machine.
expect_run() {
  local name=$1 want=$2
  shift 2
  HOME="$work/home" HEARTHLINE_HOME="$work/home/sandbox" timeout 60 "$@" >"$work/$name.out" 2>"$work/$name.err"
  local got=$?
  [ "$got" = "$want" ] || fail "$name: exit status $got, wanted $want"
}
contains() {  # contains FILE TEXT...
  local file=$1
  shift
  for text in "$@"; do grep -qF -- "$text" "$file" || fail "$(basename "$file") lacks \"$text\""; done
}

for exe in "$app" "$standin"; do
  name=$(basename "$exe")
  expect_run "$name-help" 0 "$exe" --help
  expect_run "$name-h" 0 "$exe" -h
  cmp -s "$work/$name-help.out" "$work/$name-h.out" || fail "$name: -h and --help differ"
  [ -s "$work/$name-help.err" ] && fail "$name --help wrote to stderr: $(head -3 "$work/$name-help.err")"
  contains "$work/$name-help.out" "usage: $name [options]" "--config FILE" "--verbose" "--help" \
    "Settings:" "Environment:" "HEARTHLINE_CONFIG"

  for bad in "--bogus" "--verbose=yes" "stray" "--config"; do
    expect_run "$name-bad" 2 "$exe" $bad
    first=$(head -1 "$work/$name-bad.err")
    case "$first" in
      "$name: "*) ;;
      *) fail "$name $bad: the first line is \"$first\"" ;;
    esac
    contains "$work/$name-bad.err" "usage: $name [options]"
    [ -s "$work/$name-bad.out" ] && fail "$name $bad wrote to stdout"
  done
  contains "$work/$name-bad.err" "needs FILE"
done

contains "$work/hearthline-help.out" "--window" "--script FILE" "--shots DIR" "Scripted steps" \
  "tap TEXT" "tap-if TEXT" "tap-at X Y" "type TEXT" "return" "tap-empty" "tab N" "wait S" \
  "advance S" "expect TEXT [S]" "expect-not TEXT" "shoot NAME" "open NAME" "background" "foreground" \
  "HEARTHLINE_HOME" "Library/Logs/hearthline.log"
contains "$work/hearthline-standin-help.out" "--database FILE" "--log FILE"
# --help started nothing: no sandbox was made.
[ -e "$work/home/sandbox" ] && fail "hearthline --help made its sandbox"

[ "$failed" = 0 ] && echo "command lines ok"
exit "$failed"
