# A's company is upgraded, exported and backed up; after each step a second window (B) opens the
# company and quits, and A saves a ledger. A is then killed as a power cut would stop it: every
# ledger it saved is in the books, and after each step A still held its lock on them (a second
# window that found none would have taken itself for the last user and deleted the live log).
window setup '%cMehta Traders{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}y{WAIT}n{WAIT}{ESC}{WAIT}y'
ends setup
books="$DATA/10000/books.db"
[ -f "$books" ] || fail "the company was not made"
# The company as an earlier build left it: in the older data structure, so opening offers the upgrade.
python3 -c 'import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); c.execute("DELETE FROM meta WHERE k=?", ("cfg.data_ver",)); c.commit()' "$books"

ledger() { echo "cl$1{ENTER}{ENTER}Sundry Creditors^a{WAIT}{ESC}{WAIT}{ESC}{WAIT}"; }
window A "{ENTER}{WAIT}y{WAIT}{WAIT}{MARK upgraded}{AWAIT read1}$(ledger 'After Upgrade'){MARK saved1}\
%gtrial balance{ENTER}{WAIT}%e{WAIT}CSV{ENTER}{ENTER}{ENTER}n^a{WAIT}{ESC}{WAIT}{MARK exported}{AWAIT read2}\
$(ledger 'After Export'){MARK saved2}%y{WAIT}{ENTER}{WAIT}^a{WAIT}{MARK backed_up}{AWAIT read3}\
$(ledger 'After Backup'){MARK saved3}"

n=0
for step in upgraded exported backed_up; do
  n=$((n + 1))
  await "$step"
  held=$(locks_on "$(pid_of A)" "$books")
  echo "after '$step' A holds $held lock(s) on books.db"
  [ "$held" -ge 1 ] || fail "A holds no lock on its books after '$step'"
  window "B$n" '{ENTER}{WAIT}{WAIT}{ESC}{WAIT}y'
  ends "B$n"
  give "read$n"
  await "saved$n"
done
[ -f "$DATA/10000/books-before-upgrade.db" ] || fail "the upgrade kept no copy"
ls Exports/Trial_Balance-*.csv > /dev/null || fail "nothing was exported"
ls Backups/Mehta_Traders-10000-*.db > /dev/null || fail "no backup was made"
echo "after the last save A holds $(locks_on "$(pid_of A)" "$books") lock(s) on books.db"
kill9 A

got=$(books_sql "$books" "SELECT name FROM ledgers WHERE name LIKE 'After %' ORDER BY name" | tr '\n' ',')
[ "$got" = "After Backup,After Export,After Upgrade," ] || fail "saved after the steps: expected all three, found '$got'"
[ "$(books_sql "$books" "PRAGMA integrity_check")" = "ok" ] || fail "the books are damaged"
[ "$(books_sql "$books" "SELECT v FROM meta WHERE k='cfg.data_ver'")" != "" ] || fail "the books were not upgraded"
