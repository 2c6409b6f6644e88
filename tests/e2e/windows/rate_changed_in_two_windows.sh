# Two windows on one company: A has a sale of 2 Widgets at 400.00 (18 %) to a party of the
# company's state on its screen when B alters Widget's GST rate to 12 % from the working date. A's Ctrl+A, the key
# that brings the change, saves nothing and shows the invoice worked out again; the next saves
# what is shown: 896.00 with CGST and SGST of 48.00 each (it used to save that while showing
# 944.00). The party comes in from the ledgers workbook: Mehta Traders of Maharashtra, the
# company's own state.
export SZ_PICK_FILE="$FIXTURES/xlsx/import/ledgers.xlsx"
window setup '%cRate Traders{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}27aapfu0939f1zv{ENTER}^a{WAIT}n{WAIT}\
i{WAIT}l{WAIT}^a{WAIT}{ESC}{WAIT}\
%gCreate Master: Stock Item{ENTER}{WAIT}Widget{ENTER}{ENTER}{ENTER}Nos{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}18{ENTER}^a{WAIT}{ESC}{WAIT}\
{ESC}{WAIT}y'
ends setup
books="$DATA/10000/books.db"
[ "$(books_sql "$books" "SELECT gst_rate FROM items WHERE name='Widget'")" = "18.0" ] || fail "the item was not made"

window A "{ENTER}{WAIT}%gCreate Voucher: Sales{ENTER}{WAIT}{ENTER}{ENTER}{ENTER}Mehta Traders{ENTER}{ENTER}Sales{ENTER}\
Widget{ENTER}2{ENTER}{ENTER}400{ENTER}{WAIT}{MARK a_typed}{AWAIT b_altered}^a{WAIT}{MARK a_refused}{AWAIT looked}\
^a{WAIT}{MARK a_saved}{ESC}{WAIT}{ESC}{WAIT}y"
window B "{ENTER}{WAIT}{AWAIT a_typed}%gAlter Master: Stock Item{ENTER}{WAIT}Widget{ENTER}{WAIT}\
{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}12{ENTER}^a{WAIT}^a{WAIT}\
{MARK b_altered}{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}y"
ends B
[ "$(books_sql "$books" "SELECT gst_rate FROM items WHERE name='Widget'")" = "12.0" ] ||
  fail "B did not alter the rate: $(books_sql "$books" "SELECT gst_rate || ' ' || COALESCE(gst_hist,'') FROM items WHERE name='Widget'")"
await a_refused
[ "$(books_sql "$books" "SELECT COUNT(*) FROM vouchers")" = "0" ] ||
  fail "the key that brought the change saved: $(books_sql "$books" "SELECT group_concat(e.amount) FROM entries e")"
give looked
await a_saved
got=$(books_sql "$books" "SELECT group_concat(x, ', ') FROM (SELECT l.name || ' ' || e.amount AS x FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.seq)")
[ "$got" = "Mehta Traders 89600, Sales -80000, CGST -4800, SGST -4800" ] || fail "A saved '$got'"
ends A
[ "$(books_sql "$books" "PRAGMA integrity_check")" = "ok" ] || fail "the books are damaged"
