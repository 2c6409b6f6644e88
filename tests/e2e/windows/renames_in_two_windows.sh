# Two windows on one company: A has a receipt from "Kapoor Stores" typed but not saved when B
# renames the ledger "Kapoor Traders". A's save goes on: the receipt is from that ledger, under
# its new name (it used to be refused "Ledger not found: Kapoor Stores").
window setup '%cRename Traders^a{WAIT}n{WAIT}clKapoor Stores{ENTER}{ENTER}Sundry Debtors^a{WAIT}{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}y'
ends setup
books="$DATA/10000/books.db"
[ "$(books_sql "$books" "SELECT COUNT(*) FROM ledgers WHERE name='Kapoor Stores'")" = "1" ] || fail "the ledger was not made"

window A "{ENTER}{WAIT}%gCreate Voucher: Receipt{ENTER}{WAIT}{ENTER}{ENTER}Kapoor Stores{ENTER}50{ENTER}{MARK a_typed}{AWAIT b_renamed}\
{ENTER}From Kapoor{ENTER}{WAIT}y{WAIT}{MARK a_saved}{ESC}{WAIT}{ESC}{WAIT}y"
window B "{ENTER}{WAIT}{AWAIT a_typed}%gAlter Master: Ledger{ENTER}{WAIT}Kapoor Stores{ENTER}{WAIT}Kapoor Traders^a{WAIT}\
{MARK b_renamed}{ESC}{WAIT}y"
ends B
ends A

[ "$(books_sql "$books" "SELECT group_concat(name) FROM ledgers WHERE name LIKE 'Kapoor%'")" = "Kapoor Traders" ] ||
  fail "expected the one ledger renamed, found '$(books_sql "$books" "SELECT group_concat(name) FROM ledgers WHERE name LIKE 'Kapoor%'")'"
got=$(books_sql "$books" "SELECT v.narration || '|' || l.name || '|' || e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id JOIN ledgers l ON l.id=e.ledger WHERE e.amount<0")
[ "$got" = "From Kapoor|Kapoor Traders|-5000" ] || fail "A's receipt is not from the renamed ledger: '$got'"
[ "$(books_sql "$books" "PRAGMA integrity_check")" = "ok" ] || fail "the books are damaged"
