#!/usr/bin/env bash
# Runs the real program headless on a fresh program folder with a key script, then checks
# that the script was played to its end, that the books it names hold what the script made,
# and that nothing went to the crash log.
#   play.sh <bexla> <script.keys>
# A script may have a sibling <name>.check: a shell snippet run in the program folder after
# the program ended (it sees $DATA, the data folder, and sqlite3 through `books_sql`). A
# sibling <name>.env is sourced before the program starts, its variables exported; it sees
# $FIXTURES, the tests' data folder (SZ_PICK_FILE="$FIXTURES/..." picks a file).
set -euo pipefail
program=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program keeps its folders beside itself: a link of its own in the run's folder (a copy
# when the two folders lie on different file systems).
ln "$program" "$work/bexla" 2>/dev/null || cp "$program" "$work/bexla"
cp "$script" "$work/script.keys"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The sibling <name>.env also sees $work, the program folder, and $here, the folder of the
# scripts, for the files a script opens. The program runs in $work, so a path typed in a
# script may be relative to it.
here=$(cd "$(dirname "$script")" && pwd)
env_file="${script%.keys}.env"
if [ -f "$env_file" ]; then
  FIXTURES="$(cd "$here/../data" && pwd)"
  set -a
  # shellcheck source=/dev/null
  . "$env_file"
  set +a
fi

# The program keeps its sign-in and settings under the home folder: a run of its own, so a
# script never reads or overwrites the user's (or another test's).
mkdir -p "$work/home/.config"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"

# A pause of 50 ms without starting a process: a read that times out on a pipe nobody writes.
exec {quiet}<> <(:)
pause() { read -rt 0.05 -u "$quiet" || true; }

(cd "$work" && exec "$work/bexla" --play "$work/script.keys") &
pid=$!
# The script ends on its own (a quit in the keys) or we close the window once it has played.
# A loaded machine with two cores plays the longest script in well under this.
deadline=$((SECONDS + 240))
while [ "$SECONDS" -lt "$deadline" ]; do
  [ -f "$work/script.keys.done" ] && break
  kill -0 "$pid" 2>/dev/null || break
  pause
done
if [ ! -f "$work/script.keys.done" ]; then
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" || true
  echo "the key script did not finish"
  exit 1
fi
# Give a quitting program time to end on its own (it may be busy closing the books on a
# loaded machine), then close the window as the user would. Every script ends with the keys
# that quit, so this wait is short unless something went wrong.
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; pause; done
kill -TERM "$pid" 2>/dev/null || true
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "the program ended with status $status"
  exit 1
fi
echo "marker: $(cat "$work/script.keys.done")"
if [ -s "$work/crash.log" ]; then
  echo "crash.log is not empty:"
  cat "$work/crash.log"
  exit 1
fi
check="${script%.keys}.check"
if [ -f "$check" ]; then
  DATA="$work/Data"
  books_sql() { python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); print("\n".join("|".join("" if v is None else str(v) for v in r) for r in c.execute(sys.argv[2])))' "$@"; }
  export DATA
  (cd "$work" && source "$check")
fi
echo "ok"
