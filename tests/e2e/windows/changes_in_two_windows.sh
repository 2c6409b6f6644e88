# Two windows on one company, steps in turn:
# - both open receipt No. 1 for alteration; B saves its change first, and A's save is refused:
#   B's change stays in the books;
# - B saves a receipt dated 23-Apr, then A one dated 18-Apr: the working date stays at 23-Apr;
# - B makes ledger "Joshi Traders" while A's receipt is open: A types that name and saves;
# - B renames the company: A's export made afterwards carries the new name;
# - A gives the receipts the prefix "INV/" for saved vouchers too while B's new receipt is open:
#   B's receipt is saved under the new numbering.
window setup '%cAlter Traders^a{WAIT}n{WAIT}%gCreate Voucher: Receipt{ENTER}{WAIT}{ENTER}{ENTER}Sales{ENTER}500{ENTER}{ENTER}First{ENTER}{WAIT}y{WAIT}{ESC}{WAIT}{ESC}{WAIT}y'
ends setup
books="$DATA/10000/books.db"
[ "$(books_sql "$books" "SELECT number || ' ' || narration FROM vouchers")" = "1 First" ] || fail "the first receipt was not made"

alter_narration() { echo "%gday book{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}$1{ENTER}{WAIT}y{WAIT}"; }
window A "{ENTER}{WAIT}%gday book{ENTER}{WAIT}{ENTER}{WAIT}{MARK a_altering}{AWAIT b_altered}\
{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}By A{ENTER}{WAIT}y{WAIT}{MARK a_refused}{ESC}{WAIT}y{WAIT}{ESC}{WAIT}\
%gCreate Voucher: Receipt{ENTER}{WAIT}{MARK a_receipt_open}{AWAIT b_made_ledger}\
18-4-26{ENTER}{ENTER}Joshi Traders{ENTER}50{ENTER}{ENTER}From A{ENTER}{WAIT}y{WAIT}{ESC}{WAIT}{MARK a_saved}{AWAIT b_renamed}\
%gtrial balance{ENTER}{WAIT}%e{WAIT}CSV{ENTER}{ENTER}{ENTER}n^a{WAIT}{ESC}{WAIT}{MARK a_exported}{AWAIT b_receipt_open}\
%gAlter Master: Voucher Type{ENTER}{WAIT}Receipt{ENTER}{WAIT}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}INV/^a{WAIT}y{WAIT}{MARK a_renumbered}\
{ESC}{WAIT}y"
window B "{ENTER}{WAIT}{AWAIT a_altering}$(alter_narration 'By B'){MARK b_altered}{ESC}{WAIT}\
%gCreate Voucher: Receipt{ENTER}{WAIT}23-4-26{ENTER}{ENTER}Sales{ENTER}10{ENTER}{ENTER}From B{ENTER}{WAIT}y{WAIT}{ESC}{WAIT}{AWAIT a_receipt_open}\
clJoshi Traders{ENTER}{ENTER}Sundry Debtors^a{WAIT}{ESC}{WAIT}{ESC}{WAIT}{MARK b_made_ledger}{AWAIT a_saved}\
%{F3}{WAIT}Renamed Traders^a{WAIT}{MARK b_renamed}{AWAIT a_exported}\
%gCreate Voucher: Receipt{ENTER}{WAIT}{MARK b_receipt_open}{AWAIT a_renumbered}\
{ENTER}{ENTER}Sales{ENTER}5{ENTER}{ENTER}After prefix{ENTER}{WAIT}y{WAIT}{ESC}{WAIT}{ESC}{WAIT}y"
ends B
ends A

got=$(books_sql "$books" "SELECT v.number || ' ' || v.narration FROM vouchers v ORDER BY v.id" | tr '\n' ',')
[ "$got" = "INV/1 By B,INV/2 From B,INV/3 From A,INV/4 After prefix," ] ||
  fail "expected B's alteration kept, A's receipt with the new ledger and B's receipt under the new prefix, found '$got'"
[ "$(books_sql "$books" "SELECT l.name FROM vouchers v JOIN entries e ON e.voucher=v.id JOIN ledgers l ON l.id=e.ledger WHERE v.narration='From A' AND e.amount<0")" = "Joshi Traders" ] ||
  fail "A's receipt is not from the ledger B made"
[ "$(books_sql "$books" "SELECT v FROM meta WHERE k='today'")" = "20260423" ] || fail "the working date moved back: $(books_sql "$books" "SELECT v FROM meta WHERE k='today'")"
csv=$(ls Exports/Trial_Balance-*.csv 2>/dev/null | head -1)
[ -n "$csv" ] || fail "A exported nothing"
grep -q "Renamed Traders" "$csv" || fail "A's export does not carry the company's new name: $(head -3 "$csv")"
! grep -q "Alter Traders" "$csv" || fail "A's export carries the company's old name"
[ "$(books_sql "$books" "PRAGMA integrity_check")" = "ok" ] || fail "the books are damaged"
