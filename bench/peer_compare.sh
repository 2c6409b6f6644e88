#!/usr/bin/env bash
# Whole-process comparison of the year's balance report with plain-text ledger tools, on the
# same books: the bench books written out as a journal, then `ledger bal` and `hledger bal`
# timed against the program's own report (bench/peer_tool.cpp), each run as a fresh process.
#
#   bench/peer_compare.sh [--million] [--install] [--runs N]
#
# --million   the 1,000,000-voucher books instead of the 100,000 (made first when missing;
#             this takes minutes)
# --install   installs the peers (Debian packages ledger and hledger) when missing. A bench
#             step only: nothing in the build or the tests needs them.
# Peers that are not installed are skipped.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
size=""
install=0
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --million) size="million" ;;
    --install) install=1 ;;
    --runs) runs="$2"; shift ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

if [ "$install" = 1 ]; then
  missing=()
  command -v ledger >/dev/null || missing+=(ledger)
  command -v hledger >/dev/null || missing+=(hledger)
  if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""; [ "$(id -u)" = 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    $sudo_cmd apt-get install -y -qq "${missing[@]}"
  fi
fi

bench_dir="$root/build/bench"
cmake -S "$root" -B "$bench_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBEXLA_TESTS=OFF -DBEXLA_BENCH=ON >/dev/null
cmake --build "$bench_dir" -j 4 --target peer_tool >/dev/null
tool="$bench_dir/bench/peer_tool"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
kept="$("$tool" books $size)"
# Opening a company may write to it (bringing an older file up to date): work on a copy, and
# open it once before timing so every run below reads a current file.
cp "$kept" "$work/books.db"
"$tool" bal "$work/books.db" >"$work/ours.txt"
"$tool" journal "$work/books.db" "$work/books.journal"
echo "books: $kept"
echo "journal: $(wc -l <"$work/books.journal") lines, $(du -h "$work/books.journal" | cut -f1)"

# Best wall-clock seconds of N runs of a command, its output thrown away.
best_of() {
  local best="" t
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best="$t"; fi
  done
  printf '%.3f' "$best"
}

ours=$(best_of "$tool" bal "$work/books.db")
printf '%-10s %8s s   %s\n' "bexla" "$ours" "(whole process: open the company, all balances of the year, print)"
for peer in ledger hledger; do
  if command -v "$peer" >/dev/null; then
    t=$(best_of "$peer" -f "$work/books.journal" bal)
    ratio=$(awk -v t="$t" -v o="$ours" 'BEGIN { printf "%.1f", (o > 0 ? t / o : 0) }')
    printf '%-10s %8s s   %sx the program'"'"'s time\n' "$peer" "$t" "$ratio"
  else
    printf '%-10s %8s     not installed (--install installs it)\n' "$peer" "-"
  fi
done
