# A makes a week of sales from the stock (negative stock not allowed) and looks at the preview;
# meanwhile B sells the whole stock. A's save is refused: none of its invoices is saved, and no
# item is left below nothing.
export SZ_PICK_FILE="$FIXTURES/xlsx/import/items.xlsx"
window setup '%cSales Traders^a{WAIT}n{WAIT}i{WAIT}s{WAIT}^a{WAIT}{ESC}{WAIT}{ESC}{WAIT}y'
ends setup
books="$DATA/10000/books.db"
[ "$(books_sql "$books" "SELECT COUNT(*) FROM items")" = "3" ] || fail "the stock items were not imported"

window A "{ENTER}{WAIT}u{WAIT}g{WAIT}1-4-2026{ENTER}7-4-2026{ENTER}{ENTER}{ENTER}{ENTER}3500{ENTER}7{ENTER}^a{WAIT}{WAIT}{WAIT}\
{MARK a_preview}{AWAIT b_sold}^a{WAIT}{WAIT}{WAIT}{MARK a_tried}{ESC}{WAIT}y{WAIT}{ESC}{WAIT}y{WAIT}{ESC}{WAIT}{ESC}{WAIT}y"
window B "{ENTER}{WAIT}{AWAIT a_preview}%gCreate Voucher: Sales{ENTER}{WAIT}{ENTER}{ENTER}{ENTER}Cash{ENTER}{ENTER}Sales{ENTER}\
Sugar 1 Kg{ENTER}100{ENTER}{ENTER}40{ENTER}{ENTER}{ENTER}Tea 250 g{ENTER}25{ENTER}{ENTER}120{ENTER}{ENTER}{ENTER}\
Steel Tumbler{ENTER}12{ENTER}{ENTER}80{ENTER}{WAIT}^a{WAIT}{MARK b_sold}{ESC}{WAIT}{ESC}{WAIT}y"
ends B
await a_tried
[ "$(books_sql "$books" "SELECT COUNT(*) FROM vouchers")" = "1" ] ||
  fail "A's invoices were saved from stock B had sold: $(books_sql "$books" "SELECT COUNT(*) FROM vouchers") vouchers"
below=$(books_sql "$books" "SELECT it.name FROM items it WHERE (SELECT COALESCE(SUM(qty),0) FROM item_openings o WHERE o.item=it.id) - (SELECT COALESCE(SUM(i.qty),0) FROM inv i WHERE i.item=it.id) < 0")
[ -z "$below" ] || fail "below nothing: $below"
ends A
