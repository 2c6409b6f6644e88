// The Tally XML import into a real company file: Tally-shaped export files read back from the
// books to the paisa, the rules of each kind of master and of vouchers as tables of small
// texts, and damaged files refused with nothing written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/utf16.h"
#include "interchange/tally_import.h"
#include "tests/support/company_fixture.h"
#include "tests/support/error_of.h"

namespace tally_import_test {

namespace {

// Tests of the Tally XML importer against a real company file. Builder functions put Tally-shaped
// envelopes together from small per-object XML fragments. The TallyImport fixture feeds them
// through import_tally_text or import_tally_file and records each progress message, and the
// assertions read the outcome back from Books and its SQLite database. Tests that refuse a file
// compare sqlite3_total_changes64 before and after, to show no row was touched. TallyVouchers adds
// the masters the voucher tests name in SetUp, so every voucher test starts from the same small
// set of ledgers, items, a godown and a cost centre.
const std::string kData = BEXLA_TEST_DATA "/tally/";

// A Tally export holding the objects given, each in a TALLYMESSAGE of its own as Tally writes.
std::string tally_text(const std::vector<std::string>& objects) {
    std::string s = "<ENVELOPE><HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER><BODY><IMPORTDATA>"
                    "<REQUESTDATA>\n";
    for (const std::string& o : objects) s += "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">" + o + "</TALLYMESSAGE>\n";
    return s + "</REQUESTDATA></IMPORTDATA></BODY></ENVELOPE>";
}

// Name and parent go in unescaped. Callers write "&amp;" when they want an ampersand, and the "Tom
// & Jerry" case depends on its ampersand staying bare.
std::string ledger_xml(const std::string& name, const std::string& parent, const std::string& extra = "") {
    return "<LEDGER NAME=\"" + name + "\"><PARENT>" + parent + "</PARENT>" + extra + "</LEDGER>";
}

// Amounts follow Tally's signs: a negative AMOUNT is a debit. In the books a debit is stored
// positive, so "-100.00" on Rent becomes an entry of 10000 paise.
std::string entry_xml(const std::string& ledger, const std::string& amount, const std::string& extra = "") {
    return "<ALLLEDGERENTRIES.LIST><LEDGERNAME>" + ledger + "</LEDGERNAME><AMOUNT>" + amount + "</AMOUNT>" + extra +
           "</ALLLEDGERENTRIES.LIST>";
}

// The type is written twice, as the VCHTYPE attribute and as VOUCHERTYPENAME. The date is YYYYMMDD
// text, and the body goes after the number.
std::string voucher_xml(const std::string& type, const std::string& date, const std::string& number,
                        const std::string& body) {
    return "<VOUCHER VCHTYPE=\"" + type + "\"><DATE>" + date + "</DATE><VOUCHERTYPENAME>" + type +
           "</VOUCHERTYPENAME><VOUCHERNUMBER>" + number + "</VOUCHERNUMBER>" + body + "</VOUCHER>";
}

struct TallyImport : ::testing::Test {
    CompanyFixture co;
    // Every progress text the importer reports, in the order it came.
    std::vector<std::string> progress;

    // Wraps the objects in one envelope and imports them into co.books, recording progress.
    TallyImportResult run(const std::vector<std::string>& objects) {
        return import_tally_text(co.books, tally_text(objects), [this](const std::string& t) { progress.push_back(t); });
    }
    // Imports a file from the test data folder by its file name.
    TallyImportResult file(const std::string& name) {
        return import_tally_file(co.books, kData + name, [this](const std::string& t) { progress.push_back(t); });
    }
    // Loads the voucher with the highest id, that is the last one saved. Callers rely on the
    // voucher under test being saved last.
    Voucher only_voucher() {
        return co.books.load_voucher(co.books.db.scalar("SELECT MAX(id) FROM vouchers"));
    }
    // Returns the first entry of v on the named ledger. It returns nullptr when the ledger does
    // not exist or the voucher has no entry on it.
    const LedgerEntry* entry_of(const Voucher& v, const std::string& ledger) {
        const Ledger* l = co.books.ledger_by_name(ledger);
        for (const LedgerEntry& e : v.entries)
            if (l && e.ledger == l->id) return &e;
        return nullptr;
    }
    // Balance over a range wide enough to hold every date, in paise, with debits positive. The
    // ledger must exist, because the lookup result is dereferenced.
    int64_t closing(const std::string& ledger) {
        const LedgerBalance b = co.books.ledger_balance(co.books.ledger_by_name(ledger)->id, 19010101, 29991231);
        return b.opening + b.debit - b.credit;
    }
    // Rows changed on this connection since it opened. An equal count before and after an import
    // shows that no statement changed a row.
    int64_t changes() { return sqlite3_total_changes64(co.books.db.handle); }
};

}  // namespace

// A masters file (UTF-8 with its mark, hundreds of empty lists, "&#4; Not Applicable", padded
// numbers) and a day book in UTF-16 with its mark, read back from the books.
TEST_F(TallyImport, MastersAndDayBookFilesReadBackToThePaisa) {
    // The masters file gives one count per kind of master. Vouchers stay at zero because this file
    // holds none.
    const TallyImportResult m = file("masters.xml");
    EXPECT_EQ(m.groups, 1);
    EXPECT_EQ(m.units, 1);
    EXPECT_EQ(m.stock_groups, 1);
    EXPECT_EQ(m.godowns, 2);
    EXPECT_EQ(m.cost_centres, 2);
    EXPECT_EQ(m.vtypes, 1);
    EXPECT_EQ(m.ledgers, 9);
    EXPECT_EQ(m.items, 2);
    // The ledger with the failing GSTIN is still imported; only its GSTIN is left blank, as
    // checked further down.
    ASSERT_EQ(m.issues, std::vector<std::string>{
                            "Ledger Sharma Suppliers: GSTIN 08AABCS1234Q1Z9 fails check digit, kept blank"});
    // A file import names the file it reads first and reports "Import finished" last.
    EXPECT_EQ(progress.front(), "Reading " + kData + "masters.xml");
    EXPECT_EQ(progress.back(), "Import finished");

    Books& b = co.books;
    EXPECT_EQ(b.group_by_id(b.group_by_name("Local Parties")->parent)->name, "Sundry Debtors");
    EXPECT_EQ(b.unit_by_symbol("Pkt")->decimals, 2);
    EXPECT_EQ(b.unit_by_symbol("Pkt")->formal, "Packets");
    EXPECT_TRUE(b.cost_centre_by_name("Ravi Kumar")->employee);
    EXPECT_FALSE(b.cost_centre_by_name("Delhi Branch")->employee);
    EXPECT_EQ(b.vtype_by_name("Tax Invoice")->base, "Sales");
    EXPECT_EQ(b.vtype_by_name("Tax Invoice")->numbering, "Manual");

    const Ledger* gupta = b.ledger_by_name("Gupta Stores");
    ASSERT_NE(gupta, nullptr);
    const int64_t gupta_id = gupta->id;
    // Openings are in paise with debits positive: 1250000 is a debit of 12,500.00.
    EXPECT_EQ(gupta->opening, 1250000);
    EXPECT_EQ(gupta->gstin, "08AABCG1234Q1ZG");
    EXPECT_EQ(gupta->address, "12, Johari Bazar, Jaipur");
    EXPECT_EQ(gupta->state, "Rajasthan");
    EXPECT_EQ(gupta->credit_days, 30);
    // The named bill GS/1 (750000) does not cover the whole opening. The remaining 500000 becomes
    // a bill called "Opening Balance", so the two bills add up to the 1250000 opening.
    const auto bills = b.opening_bills(gupta->id);
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].name, "GS/1");
    EXPECT_EQ(bills[0].amount, 750000);
    EXPECT_EQ(bills[1].name, "Opening Balance");
    EXPECT_EQ(bills[1].amount, 500000);
    // A negative opening is a credit: 8,000.00 owed to the supplier.
    EXPECT_EQ(b.ledger_by_name("Sharma Suppliers")->opening, -800000);
    EXPECT_EQ(b.ledger_by_name("Sharma Suppliers")->gstin, "");
    EXPECT_EQ(b.ledger_by_name("HDFC Bank")->ifsc, "HDFC0000123");
    const Ledger* cgst = b.ledger_by_name("Output CGST");
    EXPECT_EQ(cgst->duty_head, "CGST");
    EXPECT_EQ(cgst->tax_type, "GST");
    EXPECT_DOUBLE_EQ(cgst->duty_rate, 9);
    EXPECT_TRUE(b.ledger_by_name("Sales GST 18%")->gst_applicable);

    const StockItem* rice = b.item_by_name("Basmati Rice");
    ASSERT_NE(rice, nullptr);
    const int64_t rice_id = rice->id;
    EXPECT_DOUBLE_EQ(rice->gst_rate, 18);
    EXPECT_EQ(rice->hsn, "10063020");
    EXPECT_EQ(rice->grp, b.stock_group_by_name("Rice")->id);
    // Rice has one opening row per godown, sorted so that Shop comes before Warehouse.
    const auto rice_open = b.item_openings(rice->id);
    ASSERT_EQ(rice_open.size(), 2u);
    EXPECT_EQ(b.godown_by_id(rice_open[0].godown)->name, "Shop");
    EXPECT_EQ(rice_open[0].batch, "");
    EXPECT_DOUBLE_EQ(rice_open[0].qty, 100);
    EXPECT_EQ(rice_open[0].amount, 800000);
    EXPECT_EQ(b.godown_by_id(rice_open[1].godown)->name, "Warehouse");
    const auto sugar_open = b.item_openings(b.item_by_name("Sugar")->id);
    ASSERT_EQ(sugar_open.size(), 1u);
    EXPECT_EQ(b.godown_by_id(sugar_open[0].godown)->name, "Main Location");  // the first by name
    // The amount is in paise: 80000 is 800.00 at a rate of 40.
    EXPECT_DOUBLE_EQ(sugar_open[0].rate, 40);
    EXPECT_EQ(sugar_open[0].amount, 80000);

    // Cleared so the day book import's messages do not mix with those of the masters file.
    progress.clear();
    const TallyImportResult d = file("daybook_utf16.xml");
    EXPECT_EQ(d.vouchers, 3);
    // Three vouchers are saved. The fourth, deleted in Tally, is counted as skipped and not as
    // failed.
    EXPECT_EQ(d.skipped, 1);  // deleted in Tally
    EXPECT_EQ(d.failed, 0);
    // The streamed front() is only evaluated when the check fails, and then the list is not empty.
    EXPECT_TRUE(d.issues.empty()) << d.issues.front();
    // The vouchers of April 2025 moved the books' beginning of a company made for 2026.
    EXPECT_EQ(b.info.books_from, 20250401);
    // The financial year start moves along with the books' start, and today moves to the latest
    // voucher date, 15 Apr 2025.
    EXPECT_EQ(b.info.fy_from, 20250401);
    EXPECT_EQ(b.today, 20250415);
    // Today is also stored in the file's meta table as YYYYMMDD text.
    EXPECT_EQ(b.meta("today"), "20250415");

    // The 50,000.00 bank opening less the 15,000.00 rent payment.
    EXPECT_EQ(closing("HDFC Bank"), 5000000 - 1500000);
    EXPECT_EQ(closing("Rent"), 1500000);
    // The opening, plus the sale's 11,800.00 debit, less the journal's 5,000.00 credit, which is
    // split 4,000.00 and 1,000.00 further down.
    EXPECT_EQ(closing("Gupta Stores"), 1250000 + 1180000 - 500000);
    EXPECT_EQ(closing("Output CGST"), -90000);
    EXPECT_EQ(closing("Sales GST 18%"), -1000000);
    EXPECT_EQ(closing("Office Expenses"), 500000);

    // Vouchers are found by their number or narration through SQL, because the import does not
    // return ids.
    Voucher sale = co.books.load_voucher(b.db.scalar("SELECT id FROM vouchers WHERE number='TI/1'"));
    EXPECT_EQ(sale.party, gupta_id);
    EXPECT_EQ(sale.ref_no, "PO-77");
    const LedgerEntry* party = entry_of(sale, "Gupta Stores");
    ASSERT_NE(party, nullptr);
    ASSERT_EQ(party->bills.size(), 1u);
    // The bill's due date comes from the sale.
    EXPECT_EQ(party->bills[0].due, 20250510);
    const LedgerEntry* sales = entry_of(sale, "Sales GST 18%");
    ASSERT_NE(sales, nullptr);
    // The sale's stock is split over two godowns: 6,000.00 and 4,000.00 make the 10,000.00
    // credited to the Sales ledger.
    ASSERT_EQ(sales->inv.size(), 2u);
    EXPECT_EQ(b.godown_by_id(sales->inv[0].godown)->name, "Shop");
    EXPECT_DOUBLE_EQ(sales->inv[0].qty, 60);
    EXPECT_DOUBLE_EQ(sales->inv[0].rate, 100);
    EXPECT_EQ(sales->inv[0].amount, 600000);
    EXPECT_EQ(sales->inv[0].batch, "");
    EXPECT_EQ(b.godown_by_id(sales->inv[1].godown)->name, "Warehouse");
    EXPECT_EQ(sales->inv[1].amount, 400000);
    EXPECT_DOUBLE_EQ(b.stock_qty(rice_id, 0, "", 20250430), 50);

    Voucher payment = co.books.load_voucher(b.db.scalar("SELECT id FROM vouchers WHERE narration LIKE 'Shop rent%'"));
    const LedgerEntry* rent = entry_of(payment, "Rent");
    ASSERT_NE(rent, nullptr);
    // The rent payment carries one cost-centre allocation for the full 15,000.00.
    ASSERT_EQ(rent->ccs.size(), 1u);
    EXPECT_EQ(rent->ccs[0].amount, 1500000);

    Voucher journal = co.books.load_voucher(b.db.scalar("SELECT id FROM vouchers WHERE number='2'"));
    const LedgerEntry* adjusted = entry_of(journal, "Gupta Stores");
    ASSERT_NE(adjusted, nullptr);
    // The journal's 5,000.00 credit to Gupta Stores is split into 4,000.00 against a reference and
    // 1,000.00 on account, both negative (credits).
    ASSERT_EQ(adjusted->bills.size(), 2u);
    EXPECT_EQ(adjusted->bills[0].kind, "Agst Ref");
    EXPECT_EQ(adjusted->bills[0].amount, -400000);
    EXPECT_EQ(adjusted->bills[1].kind, "On Account");
    EXPECT_EQ(adjusted->bills[1].amount, -100000);
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM history WHERE kind='Voucher'"), 0);  // import mode writes none
}

// The same file twice doubles the vouchers, as Tally's own import would; the summary says so.
TEST_F(TallyImport, ImportingTheSameFileAgainIsCountedAsMatched) {
    // Masters first, so the day book's ledgers and items exist.
    file("masters.xml");
    const TallyImportResult first = file("daybook_utf16.xml");
    EXPECT_EQ(first.duplicates, 0);
    const TallyImportResult again = file("daybook_utf16.xml");
    EXPECT_EQ(again.vouchers, 3);
    // The second run saves all three again but counts each one as matching a voucher already in
    // the books.
    EXPECT_EQ(again.duplicates, 3);
    EXPECT_NE(tally_import_summary(again).find(", 3 of them matched vouchers already in the books"),
              std::string::npos);
    // Matches are only reported, not dropped: 3 + 3 vouchers are stored.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM vouchers"), 6);
}

// Damaged files are refused whole, before the books are touched, naming the line and what is
// wrong: inside a message or in the envelope around the messages.
TEST_F(TallyImport, DamagedTextIsRefusedAndNothingIsWritten) {
    std::string deep = "<TALLYMESSAGE>";
    for (int i = 0; i < 100000; ++i) deep += "<GROUP>";
    // Three hundred levels in the envelope, before any message, to show the depth limit holds
    // outside messages too.
    std::string deep_outside = "<ENVELOPE>";
    for (int i = 0; i < 300; ++i) deep_outside += "<X>";
    // Ten ledgers, the file cut off after the fourth message (no closing </ENVELOPE>).
    std::vector<std::string> ten;
    for (int i = 1; i <= 10; ++i) ten.push_back(ledger_xml("Party " + std::to_string(i), "Sundry Debtors"));
    const std::string whole = tally_text(ten);
    size_t cut = 0;
    for (int i = 0; i < 4; ++i) cut = whole.find("</TALLYMESSAGE>\n", cut) + 16;
    // A damaged text and the exact refusal it must draw.
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases = {
        {tally_text({ledger_xml("Tom & Jerry", "Sundry Debtors")}),
         "Damaged XML at line 2: a bare '&'. Nothing was imported"},
        {tally_text({"<LEDGER NAME=\"A\"><PARENT>Sundry Debtors</PARENT>"}),
         "Damaged XML at line 2: </TALLYMESSAGE> does not close <LEDGER>. Nothing was imported"},
        {"<ENVELOPE>\n<TALLYMESSAGE>" + ledger_xml("A", "Sundry Debtors"),
         "Damaged XML at line 2: the text ends inside <TALLYMESSAGE> (is the file complete?). Nothing was imported"},
        {whole.substr(0, cut),
         "Damaged XML at line 6: the text ends inside <REQUESTDATA> (is the file complete?). Nothing was imported"},
        {deep + "</TALLYMESSAGE>",
         "Damaged XML at line 1: elements are nested more than 200 levels deep. Nothing was imported"},
        {deep_outside + tally_text({ledger_xml("A", "Sundry Debtors")}),
         "Damaged XML at line 1: elements are nested more than 200 levels deep. Nothing was imported"},
        {"<ENVELOPE><HEADER><TALLYREQUEST>Import</HEADER>\n" + tally_text({ledger_xml("A", "Sundry Debtors")}) +
             "</ENVELOPE>",
         "Damaged XML at line 1: </HEADER> does not close <TALLYREQUEST>. Nothing was imported"},
        {tally_text({ledger_xml("A", "Sundry Debtors")}) + "\n<GROUP NAME=\"Stray\">",
         "Damaged XML at line 4: the text ends inside <GROUP> (is the file complete?). Nothing was imported"},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;\">]>\n" +
             tally_text({ledger_xml("&b;", "Sundry Debtors")}),
         "Damaged XML at line 2: the file declares entities of its own (<!ENTITY>), which can expand a few bytes "
         "into gigabytes of text (a \"billion laughs\" file); Tally never writes them. Nothing was imported"},
    };
    // The file that found the message, as it came.
    EXPECT_EQ(error_of([&] { file("xml-entity-expansion.xml"); }),
              "Damaged XML at line 1: the file declares entities of its own (<!ENTITY>), which can expand a few "
              "bytes into gigabytes of text (a \"billion laughs\" file); Tally never writes them. Nothing was imported");
    // Each case must leave the row count unchanged and import mode off. No ledger may appear, not
    // even the four complete ledgers before the cut, so the whole text is checked before anything
    // is written. A null progress callback is accepted.
    for (const Case& c : cases) {
        const int64_t before = changes();
        EXPECT_EQ(error_of([&] { import_tally_text(co.books, c.text, nullptr); }), c.message);
        EXPECT_EQ(changes(), before);
        EXPECT_FALSE(co.books.importing);
        EXPECT_EQ(co.books.ledger_by_name("A"), nullptr);
        EXPECT_EQ(co.books.ledger_by_name("Party 1"), nullptr);
    }
}

// UTF-16 files with half pairs of surrogates: a narration keeps the rest of its text with the
// replacement character where the half stood, and the import says so; a tag name broken by one
// no longer matches its closing tag and the file is refused with its line. Nothing stored is
// text that is not UTF-8.
TEST_F(TallyImport, HalfSurrogatePairsReadAsTheReplacementCharacterAndAreNoted) {
    // The voucher in the file posts to Rent, which this fixture does not hold until it is saved
    // here.
    Ledger rent;
    rent.name = "Rent";
    rent.grp = co.books.group_by_name("Indirect Expenses")->id;
    co.books.save_ledger(rent);
    // The voucher still comes in. One issue counts both unreadable characters and names the line
    // of the first.
    const TallyImportResult r = file("tally-utf16-narration-surrogates.xml");
    EXPECT_EQ(r.vouchers, 1);
    EXPECT_EQ(r.issues,
              std::vector<std::string>{"2 characters of the file could not be read (half a UTF-16 pair, or bytes that "
                                       "are not text) and stand as \"\xEF\xBF\xBD\", the first on line 1: check the "
                                       "names and narrations there"});
    const Voucher v = only_voucher();
    EXPECT_EQ(v.narration, "N1\xEF\xBF\xBD\xEF\xBF\xBFN2\xEF\xBF\xBDN3");
    // Whatever bytes were read, the stored narration must be valid UTF-8.
    EXPECT_TRUE(is_clean_utf8(v.narration));

    // The second file breaks a tag name, so it is refused and leaves the row count as it was.
    const int64_t before = changes();
    EXPECT_EQ(error_of([&] { file("tally-utf16-unpaired-surrogates.xml"); }),
              "Damaged XML at line 1: </HEADER> does not close <HE\xF0\x90\x80\x80\xEF\xBF\xBD" "DER>. Nothing was imported");
    EXPECT_EQ(changes(), before);
}

// A text whose objects stand outside any TALLYMESSAGE (or an empty envelope) is no Tally export:
// it is refused, rather than reported as an import of nothing.
TEST_F(TallyImport, ATextWithoutTallyMessagesIsRefused) {
    const std::string refusal =
        "The file holds no Tally messages (TALLYMESSAGE elements): it is not a Tally export. Nothing was imported";
    // An empty envelope, and a ledger placed straight under BODY with no TALLYMESSAGE around it.
    for (const std::string& text : {std::string("<ENVELOPE/>"),
                                    "<ENVELOPE><BODY>" + ledger_xml("Loose", "Sundry Debtors") + "</BODY></ENVELOPE>"}) {
        const int64_t before = changes();
        EXPECT_EQ(error_of([&] { import_tally_text(co.books, text, nullptr); }), refusal);
        EXPECT_EQ(changes(), before);
        EXPECT_EQ(co.books.ledger_by_name("Loose"), nullptr);
    }
}

// The second reading of a text (its vouchers, one at a time) must find what the first found;
// a file changed in between is refused and leaves nothing of either reading.
TEST_F(TallyImport, ATextThatReadsOtherwiseTheSecondTimeIsRefused) {
    // A payment that balances by debiting and crediting Cash by the same 10.00.
    const std::string payment =
        voucher_xml("Payment", "20260405", "1", entry_xml("Cash", "-10.00") + entry_xml("Cash", "10.00"));
    // The first reading holds the payment twice, the second only once, so the two readings
    // disagree.
    const std::string first = tally_text({ledger_xml("New Party", "Sundry Debtors"), payment, payment});
    const std::string second = tally_text({ledger_xml("New Party", "Sundry Debtors"), payment});
    // Counts how many times the importer asks for the text.
    int readings = 0;
    const std::string error = error_of([&] {
        // import_tally takes a function that returns the text's pieces. The first call gets first;
        // every later call gets second.
        import_tally(co.books, [&] { return tally_text_pieces(++readings == 1 ? first : second); }, nullptr);
    });
    EXPECT_EQ(error, "The file changed while it was being imported. Nothing was imported");
    // The text is read exactly twice: once before anything is written and once for the vouchers.
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(co.books.ledger_by_name("New Party"), nullptr);
    // Neither the ledger from the first reading nor any voucher is kept.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM vouchers"), 0);
}

// Progress names every phase, and the vouchers every 500.
TEST_F(TallyImport, ProgressNamesEveryPhase) {
    std::vector<std::string> objects{ledger_xml("New Party", "Sundry Debtors")};
    // A thousand deleted vouchers are all skipped, yet the vouchers phase still reports its count
    // at 500 and at 1000.
    for (int i = 0; i < 1000; ++i)
        objects.push_back(voucher_xml("Payment", "20260405", std::to_string(i), "<ISDELETED>Yes</ISDELETED>"));
    const TallyImportResult r = run(objects);
    EXPECT_EQ(r.skipped, 1000);
    // A text import has no "Reading ..." entry. The master phases are named even when the text
    // holds no master of that kind.
    EXPECT_EQ(progress, (std::vector<std::string>{"Parsing XML...", "Masters: units, stock groups, godowns...",
                                                  "Masters: ledgers...", "Masters: stock items...",
                                                  "Vouchers: 500 / 1000", "Vouchers: 1000 / 1000", "Import finished"}));
}

// A run that fails part-way rolls back, leaves import mode, and forgets in memory what it made.
TEST_F(TallyImport, AFailedRunLeavesNothingBehindInMemory) {
    // Kept so the test can show that the failed run left the books' start where it was.
    const int32_t books_from = co.books.info.books_from;
    // The 2020 voucher is dated before the books begin.
    const std::string text = tally_text({ledger_xml("New Party", "Sundry Debtors"),
                                         voucher_xml("Journal", "20200510", "1", "")});
    const std::string error = error_of([&] {
        // The stock-item phase is announced after the ledger phase, so New Party has already been
        // made when the callback throws.
        import_tally_text(co.books, text, [](const std::string& t) {
            if (t == "Masters: stock items...") throw std::runtime_error("stopped");
        });
    });
    // The callback's exception comes out with its own text unchanged.
    EXPECT_EQ(error, "stopped");
    EXPECT_FALSE(co.books.importing);
    EXPECT_EQ(co.books.ledger_by_name("New Party"), nullptr);
    // The ledger is gone both from the Books lookup and from the ledgers table.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM ledgers WHERE name='New Party'"), 0);
    EXPECT_EQ(co.books.info.books_from, books_from);
}

TEST_F(TallyImport, GroupsComeParentsFirst) {
    // Retail comes before its parent Local. Orphan's parent never arrives. Ping and Pong name each
    // other. Top's parent is Not Applicable. "sundry debtors" in lower case matches the existing
    // group, and the last group has an empty name.
    const TallyImportResult r = run({
        "<GROUP NAME=\"Retail\"><PARENT>Local</PARENT><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE></GROUP>",
        "<GROUP NAME=\"Local\"><PARENT>Sundry Debtors</PARENT></GROUP>",
        "<GROUP NAME=\"Orphan\"><PARENT>Nowhere</PARENT></GROUP>",
        "<GROUP NAME=\"Ping\"><PARENT>Pong</PARENT></GROUP>",
        "<GROUP NAME=\"Pong\"><PARENT>Ping</PARENT></GROUP>",
        "<GROUP NAME=\"Top\"><PARENT>&#4; Not Applicable</PARENT><ISREVENUE>Yes</ISREVENUE></GROUP>",
        "<GROUP NAME=\"Under Primary\"><PARENT>Primary</PARENT></GROUP>",
        "<GROUP NAME=\"sundry debtors\"><PARENT/><ISREVENUE>Yes</ISREVENUE></GROUP>",
        "<GROUP NAME=\"\"><PARENT/></GROUP>",
    });
    // Four groups are made: Retail, Local, Top and Under Primary. The existing group and the
    // nameless one add neither a count nor an issue.
    EXPECT_EQ(r.groups, 4);
    // Each member of the Ping–Pong loop is reported as a missing parent, in file order.
    EXPECT_EQ(r.issues, (std::vector<std::string>{"Group Orphan: parent 'Nowhere' not found",
                                                  "Group Ping: parent 'Pong' not found",
                                                  "Group Pong: parent 'Ping' not found"}));
    Books& b = co.books;
    // Parent 0 means the top level.
    EXPECT_EQ(b.group_by_name("Under Primary")->parent, 0);
    EXPECT_EQ(b.group_by_name("Retail")->parent, b.group_by_name("Local")->id);
    EXPECT_EQ(b.group_by_name("Top")->parent, 0);
    // ISREVENUE Yes gives the new group the nature 'I'.
    EXPECT_EQ(b.group_by_name("Top")->nature, 'I');
    EXPECT_EQ(b.group_by_name("Sundry Debtors")->nature, 'A');  // an existing group is never changed
}

TEST_F(TallyImport, UnitsStockGroupsGodownsCostCentresAndVoucherTypes) {
    // Crate asks for 6 decimals, Bad for -1, and "nos" matches a unit already in the books. In the
    // rest, "no", "manual" and lower-case values test how loosely flags are read.
    const TallyImportResult r = run({
        "<UNIT NAME=\"Crate\"><ORIGINALNAME>Crates</ORIGINALNAME><DECIMALPLACES>6</DECIMALPLACES></UNIT>",
        "<UNIT NAME=\"Bad\"><DECIMALPLACES>-1</DECIMALPLACES></UNIT>",
        "<UNIT NAME=\"nos\"/>",
        "<STOCKGROUP NAME=\"Tea\"><PARENT/><ISADDABLE>no</ISADDABLE></STOCKGROUP>",
        "<STOCKGROUP NAME=\"Coffee\"><ISADDABLE>No</ISADDABLE></STOCKGROUP>",
        "<STOCKGROUP NAME=\"Lost\"><PARENT>Missing</PARENT></STOCKGROUP>",
        "<GODOWN NAME=\"Rack 1\"><PARENT>Store</PARENT></GODOWN>",
        "<GODOWN NAME=\"Store\"><PARENT>&#4; Any</PARENT></GODOWN>",
        "<COSTCENTRE NAME=\"Joined\"><DATEOFJOIN>20240101</DATEOFJOIN></COSTCENTRE>",
        "<COSTCENTRE NAME=\"Clerk\"><DESIGNATION>Clerk</DESIGNATION></COSTCENTRE>",
        "<COSTCENTRE NAME=\"Branch\"/>",
        "<VOUCHERTYPE NAME=\"Tax Invoice\"><PARENT>Sales</PARENT><NUMBERINGMETHOD>manual</NUMBERINGMETHOD>"
        "<ISACTIVE>no</ISACTIVE></VOUCHERTYPE>",
        "<VOUCHERTYPE NAME=\"Cash Bill\"><PARENT>Tax Invoice</PARENT><ISACTIVE>No</ISACTIVE></VOUCHERTYPE>",
        "<VOUCHERTYPE NAME=\"Loop A\"><PARENT>Loop B</PARENT></VOUCHERTYPE>",
        "<VOUCHERTYPE NAME=\"Loop B\"><PARENT>Loop A</PARENT></VOUCHERTYPE>",
        "<VOUCHERTYPE NAME=\"Own Journal\"><PARENT>Journal Voucher</PARENT></VOUCHERTYPE>",
    });
    Books& b = co.books;
    EXPECT_EQ(r.units, 1);
    // Six decimal places come in as 4.
    EXPECT_EQ(b.unit_by_symbol("Crate")->decimals, 4);
    EXPECT_EQ(b.unit_by_symbol("Crate")->formal, "Crates");
    EXPECT_EQ(r.stock_groups, 2);
    // Lower-case "no" leaves Tea addable, while Coffee's "No" clears the flag.
    EXPECT_TRUE(b.stock_group_by_name("Tea")->addable);
    EXPECT_FALSE(b.stock_group_by_name("Coffee")->addable);
    EXPECT_EQ(b.stock_group_by_name("Lost"), nullptr);
    EXPECT_EQ(r.godowns, 2);
    // Rack 1 arrives before its parent Store and is still placed under it. Store's "&#4; Any"
    // parent puts it at the top.
    EXPECT_EQ(b.godown_by_name("Rack 1")->parent, b.godown_by_name("Store")->id);
    EXPECT_EQ(r.cost_centres, 3);
    // A date of joining or a designation makes the cost centre an employee; the bare Branch is not
    // one.
    EXPECT_TRUE(b.cost_centre_by_name("Joined")->employee);
    EXPECT_TRUE(b.cost_centre_by_name("Clerk")->employee);
    EXPECT_FALSE(b.cost_centre_by_name("Branch")->employee);
    EXPECT_EQ(r.vtypes, 2);
    // Lower-case "manual" and "no" leave the defaults in place: Automatic numbering, and active.
    EXPECT_EQ(b.vtype_by_name("Tax Invoice")->numbering, "Automatic");
    EXPECT_TRUE(b.vtype_by_name("Tax Invoice")->active);
    // Cash Bill's base is found through its parent Tax Invoice, whose base is Sales.
    EXPECT_EQ(b.vtype_by_name("Cash Bill")->base, "Sales");
    EXPECT_FALSE(b.vtype_by_name("Cash Bill")->active);
    // The issues come in this order: units, stock groups, voucher types. The unit's message is
    // checked only by its prefix.
    ASSERT_EQ(r.issues.size(), 5u);
    EXPECT_EQ(r.issues[0].rfind("Unit Bad: ", 0), 0u) << r.issues[0];
    EXPECT_EQ(r.issues[1], "Stock group Lost: parent 'Missing' not found");
    EXPECT_EQ(r.issues[2], "Voucher type Loop A: unsupported type, skipped");
    EXPECT_EQ(r.issues[3], "Voucher type Loop B: unsupported type, skipped");
    EXPECT_EQ(r.issues[4], "Voucher type Own Journal: unsupported type, skipped");
}

// Masters under Tally's top level, written as its own files write it ("&#4; Primary"), come in
// at the top; one whose parent never comes is named with that parent, never dropped unsaid.
TEST_F(TallyImport, PrimaryIsTheTopLevelAndMissingParentsAreNamed) {
    // One opening batch: a quantity written with its unit, and a rate of 100 per Nos.
    auto batch = [](const std::string& godown, const std::string& qty) {
        return "<BATCHALLOCATIONS.LIST><GODOWNNAME>" + godown + "</GODOWNNAME><OPENINGBALANCE>" + qty +
               "</OPENINGBALANCE><OPENINGRATE>100/Nos</OPENINGRATE></BATCHALLOCATIONS.LIST>";
    };
    // "&#4; Primary" and plain "PRIMARY" both mean the top level. Rack 9 and Desk name parents
    // that never arrive, and Steel Rack names a stock group and a godown that do not exist.
    const TallyImportResult r = run({
        "<GROUP NAME=\"Trading Heads\"><PARENT>&#4; Primary</PARENT><ISREVENUE>Yes</ISREVENUE></GROUP>",
        "<STOCKGROUP NAME=\"Steel Furniture\"><PARENT>&#4; Primary</PARENT></STOCKGROUP>",
        "<STOCKGROUP NAME=\"Plain Top\"><PARENT>PRIMARY</PARENT></STOCKGROUP>",
        "<GODOWN NAME=\"Bhiwandi Warehouse\"><PARENT>&#4; Primary</PARENT></GODOWN>",
        "<GODOWN NAME=\"Rack 9\"><PARENT>Nagpur Depot</PARENT></GODOWN>",
        "<COSTCENTRE NAME=\"Pune Branch\"><PARENT>&#4; Primary</PARENT></COSTCENTRE>",
        "<COSTCENTRE NAME=\"Desk\"><PARENT>Head Office</PARENT></COSTCENTRE>",
        "<STOCKITEM NAME=\"Steel Almirah\"><PARENT>Steel Furniture</PARENT><BASEUNITS>Nos</BASEUNITS>" +
            batch("Bhiwandi Warehouse", "11 Nos") + batch("Main Location", "12 Nos") + "</STOCKITEM>",
        "<STOCKITEM NAME=\"Steel Rack\"><PARENT>Office Furniture</PARENT><BASEUNITS>Nos</BASEUNITS>" +
            batch("Thane Yard", "3 Nos") + "</STOCKITEM>",
    });
    Books& b = co.books;
    EXPECT_EQ(r.groups, 1);
    EXPECT_EQ(b.group_by_name("Trading Heads")->parent, 0);
    // The count includes Plain Top, whose upper-case PRIMARY also puts it at the top.
    EXPECT_EQ(r.stock_groups, 2);
    EXPECT_EQ(b.stock_group_by_name("Steel Furniture")->parent, 0);
    EXPECT_EQ(r.godowns, 1);
    EXPECT_EQ(b.godown_by_name("Bhiwandi Warehouse")->parent, 0);
    EXPECT_EQ(b.godown_by_name("Rack 9"), nullptr);
    EXPECT_EQ(r.cost_centres, 1);
    EXPECT_EQ(b.cost_centre_by_name("Pune Branch")->parent, 0);
    const StockItem* almirah = b.item_by_name("Steel Almirah");
    ASSERT_NE(almirah, nullptr);
    EXPECT_EQ(almirah->grp, b.stock_group_by_name("Steel Furniture")->id);
    // Quantities are summed per godown name, so the result does not depend on how many rows a
    // godown gets.
    std::map<std::string, double> stock;
    for (const ItemOpening& row : b.item_openings(almirah->id)) stock[b.godown_by_id(row.godown)->name] += row.qty;
    // Main Location is a godown already in the books.
    EXPECT_EQ(stock, (std::map<std::string, double>{{"Bhiwandi Warehouse", 11}, {"Main Location", 12}}));
    // Steel Rack's opening goes to Bhiwandi Warehouse, which sorts before Main Location by name.
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Godown Rack 9: parent 'Nagpur Depot' not found",
                            "Cost centre Desk: parent 'Head Office' not found",
                            "Item Steel Rack: stock group 'Office Furniture' not found, put under Primary",
                            // The first godown by name, and the issue says which.
                            "Item Steel Rack: godown 'Thane Yard' not found, its opening stock put in Bhiwandi "
                            "Warehouse",
                        }));
}

// A party's state from Tally is an Indian state or none: the GSTIN decides, the usual codes are
// read, Tally's "Not Applicable" is no state, and a state that names nothing is said and left out.
TEST_F(TallyImport, PartyStatesAreIndianStatesOrNone) {
    // A party under Sundry Debtors. PARTYGSTIN is written only when a GSTIN is given.
    auto party = [](const std::string& name, const std::string& state, const std::string& gstin) {
        return ledger_xml(name, "Sundry Debtors",
                          "<LEDSTATENAME>" + state + "</LEDSTATENAME>" +
                              (gstin.empty() ? "" : "<PARTYGSTIN>" + gstin + "</PARTYGSTIN>"));
    };
    // Two short state codes, a misspelt state with a GSTIN and one without, and Tally's "Not
    // Applicable".
    const TallyImportResult r = run({
        party("Patil Steels", "MH", "27AAPFU0939F1ZV"),
        party("Kale Stores", "KA", ""),
        party("Pawar Metals", "Mahrashtra", "27AAPFU0939F1ZV"),
        party("More Agencies", "Mahrashtra", ""),
        party("Abroad Ltd", "&#4; Not Applicable", ""),
    });
    // Pawar Metals takes its state from the GSTIN it shares with Patil Steels. More Agencies has
    // no GSTIN, so its misspelt state is left blank.
    const std::vector<std::pair<std::string, std::string>> states = {
        {"Patil Steels", "Maharashtra"}, {"Kale Stores", "Karnataka"}, {"Pawar Metals", "Maharashtra"},
        {"More Agencies", ""},           {"Abroad Ltd", ""}};
    for (const auto& [name, state] : states) {
        const Ledger* l = co.books.ledger_by_name(name);
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->state, state) << name;
    }
    // Only the misspelt state without a GSTIN draws an issue; Not Applicable is blank without one.
    EXPECT_EQ(r.issues,
              std::vector<std::string>{"Ledger More Agencies: state 'Mahrashtra' is not an Indian state, kept blank"});
}

TEST(TallyValues, BasesDutyHeadsDatesAndParents) {
    std::map<std::string, std::string> parents;
    // Builds the chain T0 → T1 → … → T11 → Receipt.
    for (int i = 0; i < 12; ++i) parents["T" + std::to_string(i)] = i == 11 ? "Receipt" : "T" + std::to_string(i + 1);
    // From T3, the parents T4 through T11 are eight steps, and Receipt is the ninth.
    EXPECT_EQ(tally_vtype_base(parents, "T3"), "Receipt");  // the base is its ninth parent
    EXPECT_EQ(tally_vtype_base(parents, "T2"), "");         // the tenth is too far
    // With no parents, a built-in type's name is matched regardless of case and returned in its
    // own spelling.
    EXPECT_EQ(tally_vtype_base({}, "credit note"), "Credit Note");

    // Duty heads are matched by Tally's name or by their code, regardless of case. State tax and
    // UT tax share one head, and anything else gives an empty head.
    const std::vector<std::pair<std::string, std::string>> heads = {
        {"Integrated Tax", "IGST"}, {"igst", "IGST"},       {"Central Tax", "CGST"}, {"State Tax", "SGST/UTGST"},
        {"UT Tax", "SGST/UTGST"},   {"SGST", "SGST/UTGST"}, {"Cess", "Cess"},        {"Other", ""},
    };
    for (const auto& [text, head] : heads) EXPECT_EQ(tally_duty_head(text), head) << text;

    // Leading spaces are trimmed, and a trailing "T" after eight digits is accepted. 29 Feb 2023,
    // 1 Jan 1900, nine digits and an empty text all give 0.
    const std::vector<std::pair<std::string, int32_t>> dates = {
        {" 20240229", 20240229}, {"20230229", 0}, {"19000101", 0}, {"20250415T", 20250415}, {"202504150", 0}, {"", 0},
    };
    for (const auto& [text, date] : dates) EXPECT_EQ(tally_date(text), date) << text;
    // Not Applicable, Any and Primary, in any case, with spaces or behind the "\x04 " mark, all
    // mean the top level. The mark is stripped from any other name.
    EXPECT_EQ(tally_parent(" NOT APPLICABLE "), "");
    EXPECT_EQ(tally_parent("Any"), "");
    EXPECT_EQ(tally_parent(" Primary "), "");
    EXPECT_EQ(tally_parent("\x04 Primary"), "");
    EXPECT_EQ(tally_parent("\x04 Sundry Debtors"), "Sundry Debtors");
    // Only an exact Primary counts; a longer name that starts with it is kept as it is.
    EXPECT_EQ(tally_parent("Primary Batch"), "Primary Batch");
    // tally_yes trims the text and ignores case, but wants the whole word.
    EXPECT_TRUE(tally_yes(" YES "));
    EXPECT_FALSE(tally_yes("Y"));
}

TEST_F(TallyImport, LedgersNewAndExisting) {
    Books& b = co.books;
    // The third argument sets Old Party up with bills.
    const int64_t party = co.ledger("Old Party", "Sundry Debtors", true);
    Ledger with_opening = *b.ledger_by_id(party);
    with_opening.opening = 250000;
    // Old Party gets a 2,500.00 opening held as one bill, OP/1.
    std::vector<BillAlloc> bills{CompanyFixture::bill("New Ref", "OP/1", 250000)};
    b.save_ledger(with_opening, &bills);
    co.ledger("Kept Opening", "Sundry Debtors");
    // Kept Opening gets a stored opening of 700.00 that the file does not mention.
    Ledger kept = *b.ledger_by_name("Kept Opening");
    kept.opening = 70000;
    b.save_ledger(kept);

    // "old party" in lower case matches Old Party. Profit & Loss A/c also matches a ledger already
    // in the books, so 8 of the 11 ledgers are new. The rest test GSTIN forms, a missing group,
    // opening bills, rounding, duty heads and contact details.
    const TallyImportResult r = run({
        ledger_xml("old party", "Sundry Creditors", "<OPENINGBALANCE>-1000.00</OPENINGBALANCE>"),
        // No opening in the text: the stored opening is not a zero to be written over.
        ledger_xml("Kept Opening", "Sundry Debtors"),
        ledger_xml("Profit &amp; Loss A/c", "", "<OPENINGBALANCE>500.00</OPENINGBALANCE>"),
        ledger_xml("Short GSTIN", "Sundry Debtors", "<PARTYGSTIN>08AABCG1234Q1Z</PARTYGSTIN>"),
        ledger_xml("Lower GSTIN", "Sundry Debtors",
                   "<LEDGSTREGDETAILS.LIST><GSTIN/></LEDGSTREGDETAILS.LIST>"
                   "<LEDGSTREGDETAILS.LIST><GSTIN>08aabcg1234q1zg</GSTIN>"
                   "<GSTREGISTRATIONTYPE>Regular</GSTREGISTRATIONTYPE></LEDGSTREGDETAILS.LIST>"),
        ledger_xml("Nowhere Ledger", "Not A Group"),
        ledger_xml("Bill Party", "Sundry Debtors",
                   "<ISBILLWISEON>Yes</ISBILLWISEON><OPENINGBALANCE>-5000.00</OPENINGBALANCE>"
                   "<BILLALLOCATIONS.LIST><NAME>B1</NAME><BILLDATE>20240301</BILLDATE>"
                   "<OPENINGBALANCE>-3000.00</OPENINGBALANCE></BILLALLOCATIONS.LIST>"
                   "<BILLALLOCATIONS.LIST><NAME>B0</NAME><OPENINGBALANCE>0</OPENINGBALANCE></BILLALLOCATIONS.LIST>"),
        ledger_xml("Plain Party", "Sundry Debtors",
                   "<OPENINGBALANCE>-5000.00</OPENINGBALANCE>"
                   "<BILLALLOCATIONS.LIST><NAME>B1</NAME><OPENINGBALANCE>-3000.00</OPENINGBALANCE>"
                   "</BILLALLOCATIONS.LIST>"),
        ledger_xml("Rounding Diff", "Indirect Expenses", "<ROUNDINGMETHOD>Normal Rounding</ROUNDINGMETHOD>"),
        ledger_xml("IGST Out", "Duties &amp; Taxes",
                   "<GSTDUTYHEAD>Integrated Tax</GSTDUTYHEAD><TAXTYPE>Others</TAXTYPE>"),
        ledger_xml("Phone Party", "Sundry Debtors",
                   "<LEDGERMOBILE>98290 12345</LEDGERMOBILE><ADDRESS.LIST><ADDRESS> Line 1 </ADDRESS>"
                   "<ADDRESS>Line 2</ADDRESS></ADDRESS.LIST><LEDSTATENAME>Gujarat</LEDSTATENAME>"),
    });
    // The new ledgers are Short GSTIN, Lower GSTIN, Nowhere Ledger, Bill Party, Plain Party,
    // Rounding Diff, IGST Out and Phone Party.
    EXPECT_EQ(r.ledgers, 8);
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Ledger Short GSTIN: GSTIN 08AABCG1234Q1Z fails check digit, kept blank",
                            "Ledger Nowhere Ledger: group 'Not A Group' not found, put under Suspense A/c"}));
    const Ledger* old = b.ledger_by_id(party);
    // "-1000.00" is a debit of 1,000.00, stored as 100000. The new parent in the file is ignored.
    EXPECT_EQ(old->opening, 100000);
    EXPECT_EQ(old->grp, co.group("Sundry Debtors"));  // nothing else of it changes
    EXPECT_EQ(b.opening_bills(party).size(), 1u);     // its bills stay
    EXPECT_EQ(b.ledger_by_name("Kept Opening")->opening, 70000);
    // "500.00" is a credit, stored as -50000.
    EXPECT_EQ(b.ledger_by_name("Profit & Loss A/c")->opening, -50000);
    // The empty first registration is passed over; the second one's GSTIN is upper-cased and its
    // registration type taken.
    EXPECT_EQ(b.ledger_by_name("Lower GSTIN")->gstin, "08AABCG1234Q1ZG");
    EXPECT_EQ(b.ledger_by_name("Lower GSTIN")->reg_type, "Regular");
    EXPECT_EQ(b.ledger_by_name("Nowhere Ledger")->grp, co.group("Suspense A/c"));
    // Bill Party keeps bills: B1 with its 3,000.00 and BILLDATE as due date. The zero B0 is
    // dropped, and the 2,000.00 left of the 5,000.00 opening becomes "Opening Balance".
    const auto bill_party = b.opening_bills(b.ledger_by_name("Bill Party")->id);
    ASSERT_EQ(bill_party.size(), 2u);
    EXPECT_EQ(bill_party[0].amount, 300000);
    EXPECT_EQ(bill_party[0].due, 20240301);
    EXPECT_EQ(bill_party[1].name, "Opening Balance");
    EXPECT_EQ(bill_party[1].amount, 200000);
    // Plain Party does not keep bills, so its bill lists are ignored.
    EXPECT_TRUE(b.opening_bills(b.ledger_by_name("Plain Party")->id).empty());
    EXPECT_TRUE(b.ledger_by_name("Rounding Diff")->roundoff);
    EXPECT_EQ(b.ledger_by_name("IGST Out")->tax_type, "Others");
    EXPECT_EQ(b.ledger_by_name("Phone Party")->phone, "98290 12345");
    // Address lines are trimmed and joined with ", ".
    EXPECT_EQ(b.ledger_by_name("Phone Party")->address, "Line 1, Line 2");
    EXPECT_EQ(b.ledger_by_name("Phone Party")->state, "Gujarat");
}

// A refused change of an existing ledger's opening is an issue, never passed over.
TEST_F(TallyImport, AFailedOpeningUpdateIsReported) {
    co.ledger("Big Party", "Sundry Debtors");
    // A twenty-digit opening that the update refuses.
    const TallyImportResult r =
        run({ledger_xml("Big Party", "Sundry Debtors", "<OPENINGBALANCE>-" + std::string(20, '9') + "</OPENINGBALANCE>")});
    ASSERT_EQ(r.issues.size(), 1u);
    // The refusal becomes an issue naming the ledger, and the stored opening stays 0.
    EXPECT_EQ(r.issues[0].rfind("Ledger Big Party: opening balance not updated: ", 0), 0u) << r.issues[0];
    EXPECT_EQ(co.books.ledger_by_name("Big Party")->opening, 0);
}

TEST_F(TallyImport, StockItemsGstDetailsAndOpenings) {
    // Annex sorts before Main Location, so it becomes the first godown by name, and Syrup's
    // opening with no godown goes there.
    Godown annex;
    annex.name = "Annex";
    co.books.save_godown(annex);
    // GST details from 2022: HSN 2202 at 12%.
    const std::string later = "<GSTDETAILS.LIST><APPLICABLEFROM>20220101</APPLICABLEFROM><HSNCODE>2202</HSNCODE>"
                              "<STATEWISEDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>Integrated Tax"
                              "</GSTRATEDUTYHEAD><GSTRATE>12</GSTRATE></RATEDETAILS.LIST></STATEWISEDETAILS.LIST>"
                              "</GSTDETAILS.LIST>";
    // GST details from 2017: HSN 2201 at 18%.
    const std::string earlier = "<GSTDETAILS.LIST><APPLICABLEFROM>20170701</APPLICABLEFROM><HSNCODE>2201</HSNCODE>"
                                "<STATEWISEDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>Integrated Tax"
                                "</GSTRATEDUTYHEAD><GSTRATE>18</GSTRATE></RATEDETAILS.LIST></STATEWISEDETAILS.LIST>"
                                "</GSTDETAILS.LIST>";
    // Juice lists the older details first and Soda the newer. Both take the rate of the latest
    // APPLICABLEFROM. Soda also has its own HSNDETAILS and FIFO Perpetual costing.
    const TallyImportResult r = run({
        "<STOCKITEM NAME=\"Juice\"><BASEUNITS>Nos</BASEUNITS>" + earlier + later + "</STOCKITEM>",
        "<STOCKITEM NAME=\"Soda\"><BASEUNITS>Nos</BASEUNITS>" + later + earlier +
            "<HSNDETAILS.LIST><HSNCODE>9999</HSNCODE></HSNDETAILS.LIST><COSTINGMETHOD>FIFO Perpetual</COSTINGMETHOD>"
            "</STOCKITEM>",
        "<STOCKITEM NAME=\"Syrup\"><BASEUNITS>Nos</BASEUNITS><ISBATCHWISEON>Yes</ISBATCHWISEON>"
        "<BATCHALLOCATIONS.LIST><GODOWNNAME>not applicable</GODOWNNAME><OPENINGBALANCE>5 Nos</OPENINGBALANCE>"
        "<OPENINGRATE>10/Nos</OPENINGRATE><OPENINGVALUE>-50</OPENINGVALUE></BATCHALLOCATIONS.LIST>"
        "<BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME><BATCHNAME>B7</BATCHNAME>"
        "<OPENINGBALANCE>0 Nos</OPENINGBALANCE></BATCHALLOCATIONS.LIST></STOCKITEM>",
        "<STOCKITEM NAME=\"No Unit\"><BASEUNITS>Sacks</BASEUNITS></STOCKITEM>",
    });
    Books& b = co.books;
    EXPECT_EQ(r.items, 4);
    // 12% from the 2022 details whichever order they come in.
    EXPECT_DOUBLE_EQ(b.item_by_name("Juice")->gst_rate, 12);
    EXPECT_EQ(b.item_by_name("Juice")->hsn, "2202");
    EXPECT_DOUBLE_EQ(b.item_by_name("Soda")->gst_rate, 12);
    // Soda's HSN comes from HSNDETAILS rather than from its GST details.
    EXPECT_EQ(b.item_by_name("Soda")->hsn, "9999");
    EXPECT_EQ(b.item_by_name("Soda")->valuation, "FIFO");
    EXPECT_EQ(b.item_by_name("Juice")->valuation, "Avg. Cost");
    // Syrup's zero-quantity batch in Main Location leaves no row. The other batch has no godown
    // and no batch name, so it goes to Annex as "Primary Batch", and its value -50 becomes 5000
    // paise.
    const auto rows = b.item_openings(b.item_by_name("Syrup")->id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(b.godown_by_id(rows[0].godown)->name, "Annex");  // first in name order
    EXPECT_EQ(rows[0].batch, "Primary Batch");
    EXPECT_EQ(rows[0].amount, 5000);
    // An unknown base unit leaves the item with no unit rather than refusing it.
    EXPECT_EQ(b.item_by_name("No Unit")->unit, 0);
}

// A GST rate outside 0 to 100 (an HSN code in the rate, 1006) would tax every invoice of the
// item at ten times its value: the item comes in without it, and the issue says so.
TEST_F(TallyImport, AGstRateOutsideZeroToHundredIsKeptBlank) {
    // A stock item with a single GST rate from 2017 and HSN 3402.
    auto rated = [](const std::string& name, const std::string& rate) {
        return "<STOCKITEM NAME=\"" + name + "\"><BASEUNITS>Nos</BASEUNITS><GSTDETAILS.LIST><APPLICABLEFROM>20170701"
               "</APPLICABLEFROM><HSNCODE>3402</HSNCODE><STATEWISEDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>"
               "Integrated Tax</GSTRATEDUTYHEAD><GSTRATE>" + rate + "</GSTRATE></RATEDETAILS.LIST>"
               "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST></STOCKITEM>";
    };
    // 100 is still accepted: the range includes both ends.
    const TallyImportResult r = run({rated("Soap", "1006"), rated("Detergent", "-5"), rated("Washing Soda", "100")});
    EXPECT_EQ(r.items, 3);
    // The negative rate is shown as "(-)5" in the issue.
    EXPECT_EQ(r.issues, (std::vector<std::string>{"Item Soap: GST rate '1006' is not between 0 and 100, kept blank",
                                                  "Item Detergent: GST rate '(-)5' is not between 0 and 100, kept blank"}));
    EXPECT_DOUBLE_EQ(co.books.item_by_name("Soap")->gst_rate, 0);
    // The HSN stays even when the rate is dropped.
    EXPECT_EQ(co.books.item_by_name("Soap")->hsn, "3402");
    EXPECT_DOUBLE_EQ(co.books.item_by_name("Detergent")->gst_rate, 0);
    EXPECT_DOUBLE_EQ(co.books.item_by_name("Washing Soda")->gst_rate, 100);
}

// The masters the voucher tests name.
void add_voucher_masters(CompanyFixture& co) {
    // Gupta Stores keeps bills, and Batched keeps batches; Widget keeps none.
    co.ledger("Gupta Stores", "Sundry Debtors", true);
    co.ledger("Rent", "Indirect Expenses");
    co.cost_centre("Delhi");
    co.item("Widget");
    co.item("Batched", "Nos", true);
    Godown g;
    g.name = "Shop";
    co.books.save_godown(g);
}

// Voucher rules, each on a voucher of its own over a few masters.
struct TallyVouchers : TallyImport {
    // Runs after co is built and before each voucher test.
    void SetUp() override { add_voucher_masters(co); }
};

TEST_F(TallyVouchers, HeaderEntriesBillsAndCostCentres) {
    // Rent appears twice. Gupta Stores has an Agst Ref bill of zero, a nameless zero bill and N1
    // with a 30-day credit period. Cash credits 1,150.00, and a zero Sales entry carries only a
    // cost-centre allocation.
    const TallyImportResult r = run({voucher_xml(
        "Journal", "20260315", "J/1",
        "<REFERENCEDATE>20260310</REFERENCEDATE><NARRATION> Settled </NARRATION><ISOPTIONAL>Yes</ISOPTIONAL>" +
            entry_xml("Rent", "-100.00") + entry_xml("Rent", "-50.00") +
            entry_xml("Gupta Stores", "-1000.00",
                      "<BILLALLOCATIONS.LIST><NAME>A1</NAME><BILLTYPE>Agst Ref</BILLTYPE><AMOUNT>0</AMOUNT>"
                      "</BILLALLOCATIONS.LIST><BILLALLOCATIONS.LIST><AMOUNT>0</AMOUNT></BILLALLOCATIONS.LIST>"
                      "<BILLALLOCATIONS.LIST><NAME>N1</NAME><BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD>"
                      "<AMOUNT>-600.00</AMOUNT></BILLALLOCATIONS.LIST>") +
            entry_xml("Cash", "1150.00") +
            entry_xml("Sales", "0",
                      "<CATEGORYALLOCATIONS.LIST><COSTCENTREALLOCATIONS.LIST><NAME>Delhi</NAME><AMOUNT>0</AMOUNT>"
                      "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>"))});
    ASSERT_EQ(r.vouchers, 1) << (r.issues.empty() ? "" : r.issues[0]);
    // The test's voucher is the only one saved.
    const Voucher v = only_voucher();
    EXPECT_EQ(v.number, "J/1");
    EXPECT_EQ(v.ref_date, 20260310);
    EXPECT_EQ(v.narration, "Settled");
    EXPECT_TRUE(v.optional);
    ASSERT_EQ(v.entries.size(), 3u);  // the zero Sales entry with only a cost centre is gone
    // The two Rent debits of 100.00 and 50.00 are merged into one entry of 15000.
    EXPECT_EQ(entry_of(v, "Rent")->amount, 15000);
    const LedgerEntry* p = entry_of(v, "Gupta Stores");
    ASSERT_EQ(p->bills.size(), 3u);
    EXPECT_EQ(p->bills[0].kind, "Agst Ref");
    EXPECT_EQ(p->bills[0].amount, 0);
    EXPECT_EQ(p->bills[1].kind, "New Ref");
    // The due date is the voucher date plus 30 days: 15 Mar 2026 becomes 14 Apr 2026.
    EXPECT_EQ(p->bills[1].due, 20260414);
    EXPECT_EQ(p->bills[2].kind, "On Account");
    // The 400.00 of the 1,000.00 debit that N1's 600.00 does not cover is kept as On Account.
    EXPECT_EQ(p->bills[2].amount, 40000);
}

TEST_F(TallyVouchers, SkippedFailedAndCancelled) {
    // A payment of 10.00 that balances.
    const std::string balanced = entry_xml("Rent", "-10.00") + entry_xml("Cash", "10.00");
    // Number 7 has VCHTYPE but no VOUCHERTYPENAME. Bill of Supply is not supported. Number 8 names
    // an unknown ledger, 9 is short by 1.00, 10 is cancelled and 11 is deleted.
    const TallyImportResult r = run({
        "<VOUCHER VCHTYPE=\"Payment\"><DATE>20260405</DATE><VOUCHERNUMBER>7</VOUCHERNUMBER>" + balanced + "</VOUCHER>",
        voucher_xml("Bill of Supply", "20260405", "1", balanced),
        voucher_xml("Payment", "20260405", "8", entry_xml("Lost Ledger", "-10.00") + entry_xml("Cash", "10.00")),
        voucher_xml("Payment", "20260405", "9", entry_xml("Rent", "-10.00") + entry_xml("Cash", "9.00")),
        voucher_xml("Payment", "20260405", "10", "<ISCANCELLED>Yes</ISCANCELLED>" + balanced),
        voucher_xml("Payment", "20260405", "11", "<ISDELETED>Yes</ISDELETED>"),
    });
    // Saved: 7 and 10. Skipped: Bill of Supply and the deleted 11. Failed: 8 and 9.
    EXPECT_EQ(r.vouchers, 2);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.failed, 2);
    // Failures are named by date, type and number.
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Voucher type 'Bill of Supply' not supported, voucher skipped",
                            "5-Apr-26 Payment 8: Ledger 'Lost Ledger' not found",
                            "5-Apr-26 Payment 9: Debit and Credit totals do not match (difference 1.00)"}));
    EXPECT_EQ(co.strings("SELECT number FROM vouchers ORDER BY id"), (std::vector<std::string>{"7", "10"}));
    // The cancelled voucher is saved last and keeps no entries.
    const Voucher cancelled = only_voucher();
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_TRUE(cancelled.entries.empty());
}

TEST_F(TallyVouchers, VoucherIssuesStopAtTheCap) {
    std::vector<std::string> objects;
    // Each voucher posts to an unknown ledger, so all 310 fail.
    for (int i = 0; i < 310; ++i)
        objects.push_back(voucher_xml("Payment", "20260405", std::to_string(i), entry_xml("Nobody", "-1.00")));
    const TallyImportResult r = run(objects);
    EXPECT_EQ(r.failed, 310);
    // Every failure is counted, but issues stop at kMaxVoucherIssues.
    EXPECT_EQ(r.issues.size(), kMaxVoucherIssues);
}

TEST_F(TallyVouchers, EarlierVouchersMoveTheBooksBeginning) {
    CompanyInfo details = co.books.info;
    // The books begin on 1 Apr 2024.
    details.books_from = details.fy_from = 20240401;
    co.books.alter_company(details);
    // A voucher of April 2024 falls inside the books and moves nothing.
    run({voucher_xml("Payment", "20240410", "1", entry_xml("Rent", "-1") + entry_xml("Cash", "1"))});
    EXPECT_EQ(co.books.info.books_from, 20240401);
    run({voucher_xml("Payment", "20240215", "2", entry_xml("Rent", "-1") + entry_xml("Cash", "1")),
         voucher_xml("Payment", "20230101", "3", "<ISDELETED>Yes</ISDELETED>")});
    // 1 Jan 2023 falls in the year that starts 1 Apr 2022, which is earlier than the February 2024
    // voucher's year.
    EXPECT_EQ(co.books.info.books_from, 20220401);  // a deleted voucher's date counts too
    EXPECT_EQ(co.books.info.fy_from, 20220401);
}

// One stock line at 100.00 per Nos, 5% discount and an actual quantity of " 10 Nos" with a leading
// space. list lets stock journals write their inward and outward lists.
std::string inventory_xml(const std::string& item, const std::string& amount, const std::string& inner,
                          const std::string& list = "ALLINVENTORYENTRIES.LIST") {
    return "<" + list + "><STOCKITEMNAME>" + item + "</STOCKITEMNAME><RATE>100.00/Nos</RATE><DISCOUNT>5</DISCOUNT>"
           "<AMOUNT>" + amount + "</AMOUNT><ACTUALQTY> 10 Nos</ACTUALQTY>" + inner + "</" + list + ">";
}

// A ledger allocation inside a stock line, which becomes the line's ledger entry.
std::string allocation_xml(const std::string& ledger, const std::string& amount, const std::string& extra = "") {
    return "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>" + ledger + "</LEDGERNAME><AMOUNT>" + amount + "</AMOUNT>" +
           extra + "</ACCOUNTINGALLOCATIONS.LIST>";
}

// A batch line with godown, batch name, actual and billed quantity, amount and order number.
std::string batch_xml(const std::string& godown, const std::string& batch, const std::string& actual,
                      const std::string& billed, const std::string& amount, const std::string& order = "") {
    return "<BATCHALLOCATIONS.LIST><GODOWNNAME>" + godown + "</GODOWNNAME><BATCHNAME>" + batch +
           "</BATCHNAME><ACTUALQTY>" + actual + "</ACTUALQTY><BILLEDQTY>" + billed + "</BILLEDQTY><AMOUNT>" + amount +
           "</AMOUNT><ORDERNO>" + order + "</ORDERNO></BATCHALLOCATIONS.LIST>";
}

TEST_F(TallyVouchers, InventoryEntriesOfASale) {
    // The party entry uses LEDGERENTRIES.LIST rather than the ALL form.
    const std::string party_entry = "<LEDGERENTRIES.LIST><LEDGERNAME>Gupta Stores</LEDGERNAME><AMOUNT>-1400.00</AMOUNT>"
                                    "</LEDGERENTRIES.LIST>";
    // Widget has two batches: Shop with actual -5, billed 6 and order SO/12, and a batch with no
    // godown, an empty actual quantity and billed 5. Its Sales allocation names Delhi and an
    // unknown cost centre. Batched has no batches, and the last line has no item name.
    const TallyImportResult r = run({voucher_xml(
        "Sales", "20260420", "S/1",
        party_entry +
            inventory_xml("Widget", "1000.00",
                          batch_xml("Shop", "Primary Batch", "-5 Nos", "6 Nos", "-500.00", "SO/12") +
                              batch_xml("&#4; Not Applicable", "", "", "5 Nos", "500.00") +
                              allocation_xml("Sales", "1000.00",
                                             "<CATEGORYALLOCATIONS.LIST><COSTCENTREALLOCATIONS.LIST><NAME>Delhi"
                                             "</NAME><AMOUNT>400.00</AMOUNT></COSTCENTREALLOCATIONS.LIST>"
                                             "<COSTCENTREALLOCATIONS.LIST><NAME>Nowhere</NAME><AMOUNT>1</AMOUNT>"
                                             "</COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>")) +
            inventory_xml("Batched", "400.00", allocation_xml("Sales", "400.00")) +
            inventory_xml("", "1.00", ""))});
    ASSERT_EQ(r.vouchers, 1) << (r.issues.empty() ? "" : r.issues[0]);
    const Voucher v = only_voucher();
    const LedgerEntry* s = entry_of(v, "Sales");
    ASSERT_NE(s, nullptr);
    // 1,000.00 and 400.00 credited to Sales.
    EXPECT_EQ(s->amount, -140000);
    // Only Delhi's allocation is kept, as a 400.00 credit.
    ASSERT_EQ(s->ccs.size(), 1u);
    EXPECT_EQ(s->ccs[0].amount, -40000);
    // Two Widget lines and one Batched line; the nameless line leaves none.
    ASSERT_EQ(s->inv.size(), 3u);
    const InvLine& first = s->inv[0];
    EXPECT_EQ(co.books.godown_by_id(first.godown)->name, "Shop");
    EXPECT_EQ(first.batch, "");  // Widget keeps no batches
    // The actual quantity -5 is taken over the billed 6, without its sign, so 5 × 100.00 gives
    // 50000.
    EXPECT_DOUBLE_EQ(first.qty, 5);
    EXPECT_DOUBLE_EQ(first.rate, 100);
    EXPECT_DOUBLE_EQ(first.disc, 5);
    EXPECT_EQ(first.amount, 50000);
    EXPECT_EQ(first.order_no, "SO/12");
    // A batch with no godown goes to Main Location.
    EXPECT_EQ(co.books.godown_by_id(s->inv[1].godown)->name, "Main Location");
    EXPECT_DOUBLE_EQ(s->inv[1].qty, 5);  // billed, when the actual quantity is empty
    // A batch-wise item with no batch line gets one line in "Primary Batch".
    EXPECT_EQ(s->inv[2].batch, "Primary Batch");
    EXPECT_EQ(s->inv[2].amount, 40000);
    // Stock lines sit under the Sales entry, not on the voucher itself.
    EXPECT_TRUE(v.inv.empty());
}

// Line amounts that differ from their ledger amount are kept as Tally wrote them, and said.
TEST_F(TallyVouchers, StockLinesThatDoNotAddUpAreReportedNotRewritten) {
    // The stock line says 999.99 while its Sales allocation says 1,000.00.
    const TallyImportResult r = run({voucher_xml(
        "Sales", "20260420", "S/2",
        entry_xml("Gupta Stores", "-1000.00") +
            inventory_xml("Widget", "999.99", allocation_xml("Sales", "1000.00")))});
    EXPECT_EQ(r.vouchers, 1);
    EXPECT_EQ(r.issues, std::vector<std::string>{
                            "20-Apr-26 Sales S/2: stock lines add up to 999.99 but Sales has 1,000.00 (saved as in the file)"});
    const Voucher v = only_voucher();
    // The line keeps its own 99999.
    EXPECT_EQ(entry_of(v, "Sales")->inv.at(0).amount, 99999);
}

TEST_F(TallyVouchers, InventoryProblemsAndStockOnlyVouchers) {
    // S/3 names an unknown item. S/4 allocates to an unknown ledger, and S/5 does so only with a
    // zero amount. The other three are stock-only vouchers.
    const TallyImportResult r = run({
        voucher_xml("Sales", "20260420", "S/3",
                    entry_xml("Gupta Stores", "-10.00") +
                        inventory_xml("Gadget", "10.00", allocation_xml("Sales", "10.00"))),
        voucher_xml("Sales", "20260420", "S/4",
                    entry_xml("Gupta Stores", "-10.00") +
                        inventory_xml("Widget", "10.00", allocation_xml("Old Sales", "10.00"))),
        voucher_xml("Sales", "20260420", "S/5",
                    entry_xml("Gupta Stores", "-10.00") +
                        inventory_xml("Widget", "10.00", allocation_xml("Sales", "10.00") +
                                                             allocation_xml("Old Sales", "0"))),
        // Ledger lines of a stock-only voucher are never looked at, not even an unknown ledger.
        voucher_xml("Delivery Note", "20260420", "D/1",
                    entry_xml("Nobody Known", "-10.00") + inventory_xml("Widget", "10.00", allocation_xml("Sales", "10.00"))),
        voucher_xml("Sales Order", "20260420", "SO/12",
                    inventory_xml("Widget", "10.00", batch_xml("Shop", "", "1 Nos", "", "10.00", "X/1"))),
        voucher_xml("Stock Journal", "20260420", "SJ/1",
                    inventory_xml("Widget", "10.00", "", "INVENTORYENTRIES.LIST") +
                        inventory_xml("Batched", "10.00", "", "INVENTORYENTRIESOUT.LIST")),
    });
    // The three Sales vouchers fail; the delivery note, the order and the stock journal are saved.
    EXPECT_EQ(r.failed, 3);
    EXPECT_EQ(r.vouchers, 3);
    EXPECT_EQ(r.issues, (std::vector<std::string>{"20-Apr-26 Sales S/3: Stock item 'Gadget' not found",
                                                  "20-Apr-26 Sales S/4: Ledger 'Old Sales' not found",
                                                  "20-Apr-26 Sales S/5: Ledger 'Old Sales' not found"}));
    const Voucher note = co.books.load_voucher(co.books.db.scalar("SELECT id FROM vouchers WHERE number='D/1'"));
    // The delivery note keeps its stock line and none of its ledger lines.
    EXPECT_TRUE(note.entries.empty());
    ASSERT_EQ(note.inv.size(), 1u);
    const Voucher order = co.books.load_voucher(co.books.db.scalar("SELECT id FROM vouchers WHERE number='SO/12'"));
    ASSERT_EQ(order.inv.size(), 1u);
    // The order line carries the voucher's own number, not the batch's X/1.
    EXPECT_EQ(order.inv[0].order_no, "SO/12");
    const Voucher journal = co.books.load_voucher(co.books.db.scalar("SELECT id FROM vouchers WHERE number='SJ/1'"));
    ASSERT_EQ(journal.inv.size(), 2u);
    // Inward INVENTORYENTRIES.LIST gives role 2, and INVENTORYENTRIESOUT.LIST gives role 1. The
    // outward Batched line gets "Primary Batch".
    EXPECT_EQ(journal.inv[0].role, 2);
    EXPECT_EQ(journal.inv[1].role, 1);
    EXPECT_EQ(journal.inv[1].batch, "Primary Batch");
}

// Amounts go from their digits to paise: the largest amount the books take is kept to the
// paisa, and a figure that is no plain decimal fails its voucher by name instead of becoming
// some other number ("1e300" was once saved as 1,300.00).
TEST_F(TallyVouchers, AmountsAndQuantitiesAreReadAsPlainDecimals) {
    // 15 digits and 2 decimals, which is 99999999999999999 paise.
    const std::string largest = "999999999999999.99";
    std::string huge_qty = inventory_xml("Widget", "100.00", allocation_xml("Sales", "100.00"));
    // Replaces the 7-character " 10 Nos" in ACTUALQTY with an exponent quantity.
    huge_qty.replace(huge_qty.find(" 10 Nos"), 7, "1e300 Nos");
    // J/1 uses the largest amount, J/2 exponent amounts and S/1 the exponent quantity. The
    // ledger's opening is in exponent form too.
    const TallyImportResult r = run({
        voucher_xml("Journal", "20260405", "J/1", entry_xml("Rent", "-" + largest) + entry_xml("Cash", largest)),
        voucher_xml("Journal", "20260405", "J/2", entry_xml("Rent", "-1e300") + entry_xml("Cash", "1e300")),
        voucher_xml("Sales", "20260405", "S/1", entry_xml("Gupta Stores", "-100.00") + huge_qty),
        ledger_xml("Odd Opening", "Sundry Debtors", "<OPENINGBALANCE>-1.5E3</OPENINGBALANCE>"),
    });
    EXPECT_EQ(r.vouchers, 1);
    // J/2 and S/1 fail. Odd Opening is not imported at all.
    EXPECT_EQ(r.failed, 2);
    // The ledger's issue comes first because masters are read before vouchers, though it is last
    // in the text.
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Ledger Odd Opening: Amount '-1.5E3' is not a plain decimal number, not imported",
                            "5-Apr-26 Journal J/2: Amount '-1e300' is not a plain decimal number",
                            "5-Apr-26 Sales S/1: Quantity '1e300 Nos' is not a plain decimal number"}));
    // Rent debited by the largest amount, kept to the paisa.
    EXPECT_EQ(closing("Rent"), 99999999999999999);
    EXPECT_EQ(closing("Cash"), -99999999999999999);
    EXPECT_EQ(co.books.ledger_by_name("Odd Opening"), nullptr);
}

// Stock given at opening by value alone cannot be kept without a quantity: it is listed among
// the issues, never dropped unsaid.
TEST_F(TallyImport, AnOpeningValueWithoutQuantityIsAnIssue) {
    // Valued has only an opening value. Batch Valued has a value with an empty quantity. Counted
    // has 2 Nos worth 500.00.
    const TallyImportResult r = run({
        "<STOCKITEM NAME=\"Valued\"><BASEUNITS>Nos</BASEUNITS><OPENINGVALUE>-500.00</OPENINGVALUE></STOCKITEM>",
        "<STOCKITEM NAME=\"Batch Valued\"><BASEUNITS>Nos</BASEUNITS><BATCHALLOCATIONS.LIST><OPENINGBALANCE/>"
        "<OPENINGVALUE>-250.00</OPENINGVALUE></BATCHALLOCATIONS.LIST></STOCKITEM>",
        "<STOCKITEM NAME=\"Counted\"><BASEUNITS>Nos</BASEUNITS><OPENINGBALANCE>2 Nos</OPENINGBALANCE>"
        "<OPENINGVALUE>-500.00</OPENINGVALUE></STOCKITEM>",
    });
    // All three items come in; only the valued openings without a quantity are dropped.
    EXPECT_EQ(r.items, 3);
    // The issue shows the value without its sign.
    EXPECT_EQ(r.issues, (std::vector<std::string>{"Item Valued: opening value 500.00 has no quantity, not imported",
                                                  "Item Batch Valued: opening value 250.00 has no quantity, not imported"}));
    // 500.00 as 50000 paise.
    EXPECT_EQ(co.books.item_openings(co.books.item_by_name("Counted")->id).at(0).amount, 50000);
}

// A company made for the import takes the details its file carries (Tally's REMOTECMPSTATE
// first): a Gujarat company made in the default state would make every Gujarat party
// inter-state. An import into a company that was already there changes none of its details.
TEST_F(TallyImport, ANewCompanyTakesTheDetailsOfTheFile) {
    // A company object whose remote info gives the state.
    const std::string company =
        "<COMPANY><REMOTECMPINFO.LIST MERGE=\"Yes\"><NAME>0f3c</NAME><REMOTECMPNAME>Patel Traders</REMOTECMPNAME>"
        "<REMOTECMPSTATE>Gujarat</REMOTECMPSTATE></REMOTECMPINFO.LIST></COMPANY>";
    // Address, PIN, email, GSTIN and the two start dates of the file's company.
    const std::string details =
        "<COMPANY NAME=\"Patel Traders\"><ADDRESS.LIST><ADDRESS>12, Relief Road</ADDRESS><ADDRESS>Ahmedabad</ADDRESS>"
        "</ADDRESS.LIST><PINCODE>380001</PINCODE><EMAIL>a@patel.in</EMAIL><GSTREGISTRATIONNUMBER>24AAACP1234A1ZB"
        "</GSTREGISTRATIONNUMBER><STARTINGFROM>20240401</STARTINGFROM><BOOKSFROM>20240701</BOOKSFROM></COMPANY>";
    const CompanyInfo before = co.books.info;
    // Without the fourth argument the company's own details stay as they are.
    run({company, details});
    EXPECT_EQ(co.books.info.state, before.state);
    EXPECT_EQ(co.books.info.address, before.address);

    // The fourth argument true marks a company made for this import, which takes the file's
    // details.
    const TallyImportResult r = import_tally_text(co.books, tally_text({company, details}), nullptr, true);
    EXPECT_TRUE(r.issues.empty()) << r.issues.front();
    const CompanyInfo& info = co.books.info;
    EXPECT_EQ(info.state, "Gujarat");
    EXPECT_EQ(info.address, "12, Relief Road, Ahmedabad");
    EXPECT_EQ(info.pin, "380001");
    EXPECT_EQ(info.email, "a@patel.in");
    EXPECT_EQ(info.gstin, "24AAACP1234A1ZB");
    EXPECT_EQ(info.fy_from, 20240401);
    EXPECT_EQ(info.books_from, 20240701);
    // The state is also stored in the file's meta table and in the listed company read from its
    // path.
    EXPECT_EQ(co.books.meta("state"), "Gujarat");
    EXPECT_EQ(read_listed_company(co.books.path).state, "Gujarat");

    // A state the books cannot name, and a GSTIN that fails its check, are said, not taken.
    const TallyImportResult bad = import_tally_text(
        co.books,
        tally_text({"<COMPANY><REMOTECMPINFO.LIST><REMOTECMPSTATE>Atlantis</REMOTECMPSTATE></REMOTECMPINFO.LIST>"
                    "<GSTIN>24AAACP1234A1Z6</GSTIN></COMPANY>"}),
        nullptr, true);
    // The GSTIN issue comes before the state's, and both keep the earlier values.
    EXPECT_EQ(bad.issues, (std::vector<std::string>{"Company GSTIN 24AAACP1234A1Z6 fails check digit, kept blank",
                                                    "Company state 'Atlantis' is not an Indian state, kept Gujarat"}));
    EXPECT_EQ(co.books.info.state, "Gujarat");
    EXPECT_EQ(co.books.info.gstin, "24AAACP1234A1ZB");
}

// A text of n vouchers of every common shape: payments, journals with bills and cost centres,
// sales with stock lines, optional, post-dated and cancelled ones, and one that does not
// balance; `tag` keeps the numbers of two texts apart.
std::vector<std::string> mixed_vouchers(int n, const std::string& tag) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        // The month is i % 12 + 1 padded to two digits, and the day is "1" followed by i % 9. For
        // i = 4 that gives 20260514.
        const std::string date = "2026" + std::string(i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "1" +
                                 std::to_string(i % 9);
        // tag keeps the numbers of two texts apart: tag "V" and i = 4 give "V4".
        const std::string no = tag + std::to_string(i);
        // The integer part is 100 + i % 37 and the two decimals are 10 + i % 89. For i = 4 that is
        // 104.14.
        const std::string amount = std::to_string(100 + i % 37) + "." + std::to_string(10 + i % 89);
        // Five shapes in turn, chosen by i % 5.
        switch (i % 5) {
        case 0:
            out.push_back(voucher_xml("Payment", date, no, entry_xml("Rent", "-" + amount) + entry_xml("Cash", amount)));
            break;
        case 1:
            // Half the journals (i % 10 == 1) are optional. Each has a bill named after its number
            // and a Delhi cost-centre allocation.
            out.push_back(voucher_xml(
                "Journal", date, no,
                (i % 10 == 1 ? "<ISOPTIONAL>Yes</ISOPTIONAL>" : "") +
                    entry_xml("Gupta Stores", "-" + amount,
                              "<BILLALLOCATIONS.LIST><NAME>B" + no + "</NAME><AMOUNT>-" + amount +
                                  "</AMOUNT></BILLALLOCATIONS.LIST>") +
                    entry_xml("Rent", amount,
                              "<CATEGORYALLOCATIONS.LIST><COSTCENTREALLOCATIONS.LIST><NAME>Delhi</NAME><AMOUNT>" +
                                  amount + "</AMOUNT></COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>")));
            break;
        case 2:
            out.push_back(voucher_xml("Sales", date, no,
                                      entry_xml("Gupta Stores", "-" + amount) +
                                          inventory_xml("Widget", amount, allocation_xml("Sales", amount))));
            break;
        case 3:
            // Receipts with i % 10 == 3 are post-dated; the others are cancelled.
            out.push_back(voucher_xml("Receipt", date, no,
                                      (i % 10 == 3 ? "<ISPOSTDATED>Yes</ISPOSTDATED>" : "<ISCANCELLED>Yes</ISCANCELLED>") +
                                          entry_xml("Gupta Stores", amount) + entry_xml("Cash", "-" + amount)));
            break;
        default:
            // When i % 500 == 4, Cash credits only 1.00. For i = 4 the payment is short by 104.14
            // − 1.00 = 103.14.
            out.push_back(voucher_xml("Payment", date, no,
                                      entry_xml("Rent", "-" + amount) + entry_xml("Cash", i % 500 == 4 ? "1.00" : amount)));
        }
    }
    return out;
}

// Everything the file keeps by triggers, and the triggers themselves, as text.
std::vector<std::string> kept_state(Books& b) {
    // One line per row of each kept-totals table, in a fixed order, then the trigger names, with
    // "--" after each query.
    std::vector<std::string> out;
    for (const char* sql : {"SELECT ledger||'|'||month||'|'||day||'|'||lines||'|'||debit||'|'||credit FROM "
                            "ledger_month_totals ORDER BY ledger,month,day",
                            "SELECT month||'|'||kind||'|'||key||'|'||vouchers||'|'||amount||'|'||qty FROM "
                            "voucher_month_totals WHERE vouchers<>0 ORDER BY month,kind,key",
                            "SELECT voucher||'|'||month||'|'||vtype||'|'||party||'|'||money||'|'||sale||'|'||value "
                            "FROM voucher_month_parts ORDER BY voucher",
                            "SELECT item||'|'||month||'|'||day||'|'||moves||'|'||counts||'|'||in_qty||'|'||in_value||'|'||"
                            "out_qty||'|'||out_value||'|'||debit_qty||'|'||debit_value||'|'||costed||'|'||sold||'|'||"
                            "sold_qty||'|'||sold_value FROM stock_month_totals ORDER BY item,month,day",
                            "SELECT item||'|'||month||'|'||godown||'|'||batch||'|'||moves||'|'||qty FROM "
                            "stock_place_months ORDER BY item,month,godown,batch",
                            "SELECT item||'|'||godown||'|'||batch||'|'||moves||'|'||qty FROM stock_place_totals ORDER "
                            "BY item,godown,batch",
                            "SELECT name FROM sqlite_master WHERE type='trigger' ORDER BY name"}) {
        // Each row's single joined column, as text.
        Stmt s(b.db, sql);
        while (s.step()) out.push_back(column_text(s.stmt, 0));
        out.push_back("--");
    }
    return out;
}

// A large text is saved in bulk (no savepoint per voucher, the kept totals built once at the
// end), and the books come out as the same vouchers saved one by one make them: the same counts
// and issues, the same totals, and triggers that keep them from there on.
TEST_F(TallyVouchers, ALargeTextSavedInBulkMakesTheBooksOneByOneSavesMake) {
    // A second company with the same masters, built by the other path.
    CompanyFixture twin;
    add_voucher_masters(twin);
    const std::vector<std::string> all = mixed_vouchers(2100, "V");
    // All 2100 vouchers in one text.
    const TallyImportResult bulk = run(all);
    TallyImportResult by_one;
    // The same vouchers in three texts of 700, with their results added up.
    for (size_t from = 0; from < all.size(); from += 700) {
        const std::vector<std::string> part(all.begin() + static_cast<std::ptrdiff_t>(from),
                                            all.begin() + static_cast<std::ptrdiff_t>(from + 700));
        by_one.add(import_tally_text(twin.books, tally_text(part), nullptr));
    }
    EXPECT_EQ(tally_import_summary(bulk), tally_import_summary(by_one));
    EXPECT_EQ(bulk.issues, by_one.issues);
    // i = 4, 504, 1004, 1504 and 2004 are the payments that credit only 1.00.
    ASSERT_EQ(bulk.failed, 5);  // the payments that do not balance
    EXPECT_EQ(bulk.issues.front(), "14-May-26 Payment V4: Debit and Credit totals do not match (difference 103.14)");
    EXPECT_EQ(kept_state(co.books), kept_state(twin.books));
    // 2100 − 5: cancelled vouchers are saved.
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM vouchers"), 2095);

    // One more journal saved in each company after the import: the triggers must keep both sets of
    // totals equal from there on.
    for (CompanyFixture* f : {&co, &twin}) {
        Voucher v = f->voucher("Journal", 20260620, {CompanyFixture::entry(f->books.ledger_by_name("Rent")->id, 4200),
                                                     CompanyFixture::entry(f->books.ledger_by_name("Cash")->id, -4200)});
        f->books.save_voucher(v);
    }
    EXPECT_EQ(kept_state(co.books), kept_state(twin.books));
}

// Only the checks of a voucher refuse it in a bulk run; a failure while its rows are written
// (here a trigger of the test's own refusing one entry) ends the whole run with nothing written,
// where a small text loses only that voucher.
TEST_F(TallyVouchers, AWriteFailureEndsABulkRunAndOnlyItsVoucherOtherwise) {
    // Refuses any entry of -777. The payment's Cash credit of 7.77 is stored as -777.
    sql_check(co.books.db.handle,
              "CREATE TRIGGER test_refuse BEFORE INSERT ON entries WHEN NEW.amount=-777 "
              "BEGIN SELECT RAISE(ABORT, 'entry refused'); END");
    const std::string refused =
        voucher_xml("Payment", "20260405", "D1", entry_xml("Rent", "-7.77") + entry_xml("Cash", "7.77"));

    // Three mixed vouchers (a payment, a journal and a sale) plus the refused one.
    std::vector<std::string> few = mixed_vouchers(3, "F");
    few.push_back(refused);
    const TallyImportResult r = run(few);
    // In a small text only the refused voucher is lost, and its issue carries the database error.
    EXPECT_EQ(r.vouchers, 3);
    EXPECT_EQ(r.issues, std::vector<std::string>{"5-Apr-26 Payment D1: step: entry refused"});

    // The books before the large run, to compare with after it.
    const int64_t vouchers = co.count("SELECT COUNT(*) FROM vouchers");
    const std::vector<std::string> kept = kept_state(co.books);
    std::vector<std::string> many = mixed_vouchers(2100, "M");
    // The refused voucher in the middle of 2100.
    many.insert(many.begin() + 1000, refused);
    // In the large text the same error ends the run and names the voucher.
    EXPECT_EQ(error_of([&] { run(many); }), "5-Apr-26 Payment D1: step: entry refused. Nothing was imported");
    EXPECT_EQ(co.count("SELECT COUNT(*) FROM vouchers"), vouchers);
    // Neither vouchers nor kept totals change, and import mode is off.
    EXPECT_EQ(kept_state(co.books), kept);
    EXPECT_FALSE(co.books.importing);
}

}  // namespace tally_import_test
