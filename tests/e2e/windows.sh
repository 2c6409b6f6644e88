#!/usr/bin/env bash
# Runs several windows of the real program, headless, on one program folder (one Data folder,
# as two people in one office share it), driven by key scripts that meet at marks.
#   windows.sh <bexla> <scenario.sh>
# The scenario is a shell snippet run here with these helpers:
#   window NAME 'keys'   starts a window playing the keys (saved as NAME.keys in the folder)
#   await MARK           waits until a window's {MARK MARK} left its file
#   give MARK            lets a window's {AWAIT MARK} go on
#   ends NAME            waits until the window quit by its own keys, with status 0
#   kill9 NAME           kills the window as a power cut would
#   pid_of NAME          the window's process
#   locks_on PID FILE    how many POSIX locks the process holds on the file (/proc/locks)
#   books_sql FILE SQL   the rows, through Python's sqlite3, columns joined by '|'
#   fail TEXT            ends the run as failed
# $work is the program folder, $DATA its Data folder and $FIXTURES the tests' data folder.
# Nothing may reach the crash log.
set -euo pipefail
program=$(realpath "$1")
scenario=$(realpath "$2")
work=$(mktemp -d)
declare -A pids=()
cleanup() {
  for name in "${!pids[@]}"; do kill -9 "${pids[$name]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
ln "$program" "$work/bexla" 2>/dev/null || cp "$program" "$work/bexla"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$work/home/.config"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
DATA="$work/Data"
# The tests' data folder, for files a window picks (SZ_PICK_FILE="$FIXTURES/...").
FIXTURES="$(cd "$(dirname "$scenario")/../../data" && pwd)"

exec {quiet}<> <(:)
pause() { read -rt 0.05 -u "$quiet" || true; }

fail() {
  echo "FAILED: $*"
  echo "marks left: $(cd "$work" && ls | grep -v '\.\|^bexla$\|^home$\|^Data$\|^Exports$\|^Backups$' | tr '\n' ' ')"
  [ -n "${books:-}" ] && [ -f "${books:-}" ] && echo "vouchers: $(books_sql "$books" "SELECT group_concat(number || ' ' || COALESCE(narration,''), ', ') FROM vouchers")"
  exit 1
}

window() {
  local name=$1
  printf '%s' "$2" > "$work/$name.keys"
  (cd "$work" && exec "$work/bexla" --play "$work/$name.keys") &
  pids[$name]=$!
}

pid_of() { echo "${pids[$1]}"; }

# A loaded machine with two cores reaches any mark in well under this.
await() {
  local mark=$1 deadline=$((SECONDS + ${WINDOW_WAIT:-120}))
  while [ ! -e "$work/$mark" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "mark '$mark' was never reached"
    for name in "${!pids[@]}"; do
      [ -e "$work/$mark" ] && break
      kill -0 "${pids[$name]}" 2>/dev/null || [ -e "$work/$name.keys.done" ] ||
        fail "window $name ended before its script was played (waiting for '$mark')"
    done
    pause
  done
}

give() { : > "$work/$1"; }

ends() {
  local name=$1 pid=${pids[$1]} deadline=$((SECONDS + ${WINDOW_WAIT:-120})) status=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "window $name did not quit"
    pause
  done
  wait "$pid" || status=$?
  unset "pids[$name]"
  [ "$status" -eq 0 ] || fail "window $name ended with status $status"
  [ -e "$work/$name.keys.done" ] || fail "window $name quit before its script was played"
}

kill9() {
  local name=$1
  kill -9 "${pids[$name]}"
  wait "${pids[$name]}" 2>/dev/null || true
  unset "pids[$name]"
}

locks_on() {
  local inode
  inode=$(stat -c %i "$2")
  awk -v pid="$1" -v inode="$inode" '
    { kind = $2; i = 2; if (kind == "->") { kind = $3; i = 3 } }
    kind == "POSIX" && $(i + 3) == pid { n = split($(i + 4), f, ":"); if (f[n] == inode) count++ }
    END { print count + 0 }' /proc/locks
}

books_sql() {
  python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print("\n".join("|".join("" if v is None else str(v) for v in r) for r in c.execute(sys.argv[2])))' "$@"
}

cd "$work"
# shellcheck source=/dev/null
source "$scenario"
for name in "${!pids[@]}"; do kill -0 "${pids[$name]}" 2>/dev/null && fail "window $name is still running"; done
if [ -s "$work/crash.log" ]; then
  echo "crash.log is not empty:"
  cat "$work/crash.log"
  exit 1
fi
echo "ok"
