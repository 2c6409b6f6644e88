# Two windows enter receipts on one company ("Multi-user Auto" numbering, duplicates refused).
# In turn: both open a new receipt (both show No. 1), B saves, then A: A's receipt is kept as
# No. 2 and its message says so. Then at full speed, both at once, 15 receipts each: every
# receipt is kept, the numbers distinct and without gaps.
window setup '%cVoucher Traders^a{WAIT}n{WAIT}{ESC}{WAIT}y'
ends setup
books="$DATA/10000/books.db"
[ -f "$books" ] || fail "the company was not made"
python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute("UPDATE vtypes SET numbering=?, prevent_dup=1 WHERE name=?", ("Multi-user Auto", "Receipt")); c.commit()' "$books"

receipt() { echo "{ENTER}{ENTER}Sales{ENTER}$1{ENTER}{ENTER}$2{ENTER}{WAIT}y{WAIT}"; }
open_receipt='{ENTER}{WAIT}%gCreate Voucher: Receipt{ENTER}{WAIT}'
window A "$open_receipt{ENTER}{ENTER}Sales{ENTER}100{ENTER}{ENTER}From A{MARK a_typed}{AWAIT b_saved}{ENTER}{WAIT}y{WAIT}{MARK a_saved}{ESC}{WAIT}{ESC}{WAIT}y"
window B "$open_receipt{AWAIT a_typed}$(receipt 200 'From B'){MARK b_saved}{ESC}{WAIT}{ESC}{WAIT}y"
ends B
ends A
got=$(books_sql "$books" "SELECT v.number || ' ' || v.narration FROM vouchers v ORDER BY v.id" | tr '\n' ',')
[ "$got" = "1 From B,2 From A," ] || fail "in turn: expected B's receipt as No. 1 and A's as No. 2, found '$got'"

many() { local keys="$open_receipt" i; for i in $(seq 1 15); do keys+=$(receipt "$i" "$1$i"); done; echo "$keys{ESC}{WAIT}{ESC}{WAIT}y"; }
window A2 "$(many A)"
window B2 "$(many B)"
ends A2
ends B2
[ "$(books_sql "$books" "SELECT COUNT(*) FROM vouchers")" = "32" ] || fail "at full speed: expected 32 receipts, found $(books_sql "$books" "SELECT COUNT(*) FROM vouchers")"
[ "$(books_sql "$books" "SELECT COUNT(DISTINCT number) || ' ' || MIN(CAST(number AS INTEGER)) || ' ' || MAX(CAST(number AS INTEGER)) FROM vouchers")" = "32 1 32" ] ||
  fail "at full speed: the numbers are not 1 to 32, each once: $(books_sql "$books" "SELECT group_concat(number) FROM vouchers")"
for who in A B; do
  [ "$(books_sql "$books" "SELECT COUNT(*) FROM vouchers WHERE narration GLOB '$who[0-9]*'")" = "15" ] || fail "receipts of $who lost"
done
[ "$(books_sql "$books" "PRAGMA integrity_check")" = "ok" ] || fail "the books are damaged"
