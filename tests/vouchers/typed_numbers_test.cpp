// Numbers as a bookkeeper types them ("1,500", "1,50,000.50", "(-)5", " 7 ") against what each
// kind of number cell keeps or refuses, typed as keys into the real screens and read back from
// the books: the cell's check and the reader behind it are one grammar, so no cell can hold a
// text that the books read as another number.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/grid_popup.h"
#include "core/number_text.h"
#include "core/text_fold.h"
#include "core/typed_number.h"
#include "core/utf16.h"
#include "masters/multi_master.h"
#include "tests/support/voucher_app.h"

namespace typed_numbers_test {

namespace {

constexpr Key kEnter{13, 0, false, false, false};
constexpr Key kCtrlA{'A', 0, true, false, false};

// Focuses the cell of the editor on top and types the text into it key by key.
void keys_into(App& app, Editor& e, const std::string& cell, const std::string& text) {
    e.relayout();
    ASSERT_GE(e.find_cell(cell), 0) << "no cell " << cell;
    e.focus(cell);
    for (char16_t c : utf8_to_utf16(text)) app.key(Key{0, c, false, false, false});
}

// The GST company of the voucher tests, with an item sold by the kilogram (three decimals,
// so no quantity below is a rounding question) and the bill-wise feature on.
void shop(CompanyFixture& c) {
    gst_company(c);
    c.item("Rice", "Kg");
    c.books.set_meta("f_billwise", "1");
}

// The texts of the table and what a cell of plain numbers keeps of each; nullptr where the
// cell itself refuses the text ("Not a number: " and the text).
struct Typed {
    const char* text;
    const char* kept;
};
const Typed kTyped[] = {
    {"1,500", "1500"},       {"1,50,000.50", "150000.5"}, {"150,000.50", "150000.5"}, {"(-)5", "-5"},
    {"-2.5", "-2.5"},        {" 7 ", "7"},                {"1 500", "1500"},          {"1e3", nullptr},
    {"12abc", nullptr},      {"0x10", nullptr},
};

// One kind of cell: how a text is typed into it and what the books then hold (the number as
// fixed_text writes it), or the message that refused it. `differs` lists the texts whose
// outcome is not the plain one of kTyped.
struct CellKindCase {
    std::string name;
    std::function<std::string(VoucherApp&, const std::string&)> run;
    std::map<std::string, std::string> differs;
};

std::string number(double v) { return fixed_text(v, 6); }

// The error line of the editor on top, or what `read` finds in the books when there is none.
std::string outcome(Editor* e, const std::function<std::string()>& read) {
    if (e && !e->error.empty()) return e->error;
    return read();
}

using Fill = std::vector<std::pair<std::string, std::string>>;

// The creation form of a master kind for a new master: its name and the `fill` values set, the
// text typed as keys into one field and Ctrl+A pressed. `read` describes the saved master of
// that name, or gives "" when there is none.
std::string master_field(VoucherApp& v, const std::string& kind, const Fill& fill, const std::string& field,
                         const std::string& text, const std::function<std::string(const std::string&)>& read) {
    static int made = 0;
    const std::string name = kind + " " + std::to_string(++made);
    FormEditor* f = v.MasterApp::open(kind, 0);
    EXPECT_TRUE(v.set("name", name));
    for (const auto& [key, value] : fill) EXPECT_TRUE(v.set(key, value)) << key;
    keys_into(v.app, *f, field, text);
    v.app.key(kCtrlA);
    std::string got = outcome(v.form() == f ? f : nullptr, [&] { return read(name); });
    if (got.empty()) got = "not saved";
    return got;
}

// A stock item in kilograms with the text typed into one of its fields.
std::string item_field(VoucherApp& v, const std::string& field, const std::string& text,
                       const std::function<std::string(const StockItem&)>& read) {
    Fill fill = {{"unit", "Kg"}};
    if (field == "std") fill.emplace_back("val", "Std. Cost");
    if (field == "oq") fill.emplace_back("orate", "2");
    return master_field(v, "item", fill, field, text, [&](const std::string& name) {
        const StockItem* it = v.books().item_by_name(name);
        return it ? read(*it) : std::string();
    });
}

double opening_qty(Books& b, int64_t item) {
    double q = 0;
    for (const ItemOpening& o : b.item_openings(item)) q += o.qty;
    return q;
}

std::vector<CellKindCase> cell_kinds() {
    std::vector<CellKindCase> kinds;

    // A sales invoice line: the quantity typed, the rate 2.00, saved with Ctrl+A. The books
    // keep the quantity, and the line's amount is that quantity at 2.00.
    kinds.push_back({"invoice quantity",
                     [](VoucherApp& v, const std::string& text) {
                         VoucherScreen* s = v.open("Sales");
                         EXPECT_TRUE(v.type("party", "Jain Stores"));
                         EXPECT_TRUE(v.type("sl", "Sales"));
                         EXPECT_TRUE(v.type("i0:item", "Rice"));
                         keys_into(v.app, *s, "i0:qty", text);
                         v.app.key(kEnter);
                         if (!s->error.empty()) return s->error;
                         EXPECT_TRUE(v.type("i0:rate", "2"));
                         const int64_t before = v.last_voucher();
                         v.app.key(kCtrlA);
                         return outcome(s, [&] {
                             if (v.last_voucher() == before) return std::string("not saved");
                             const Voucher saved = v.books().load_voucher(v.last_voucher());
                             for (const LedgerEntry& e : saved.entries) {
                                 if (e.inv.empty()) continue;
                                 const InvLine& l = e.inv[0];
                                 if (l.amount != to_paise(l.qty * 2))
                                     return "amount " + money_text(l.amount) + " for " + number(l.qty);
                                 return number(l.qty);
                             }
                             return std::string("no item line");
                         });
                     },
                     {{"(-)5", "Quantity cannot be negative"}, {"-2.5", "Quantity cannot be negative"}}});

    // The discount of a line of 1 at 100.00: what saving reads, and the amount the line shows.
    kinds.push_back({"invoice discount",
                     [](VoucherApp& v, const std::string& text) {
                         VoucherScreen* s = v.open("Sales");
                         EXPECT_TRUE(v.type("party", "Jain Stores"));
                         EXPECT_TRUE(v.type("i0:item", "Rice"));
                         EXPECT_TRUE(v.type("i0:qty", "1"));
                         EXPECT_TRUE(v.type("i0:rate", "100"));
                         keys_into(v.app, *s, "i0:disc", text);
                         v.app.key(kEnter);
                         return outcome(s, [&] {
                             Voucher out;
                             s->to_voucher(out, false);
                             for (const LedgerEntry& e : out.entries)
                                 for (const InvLine& l : e.inv) {
                                     const std::string shown = money_text(to_paise(100 * (1 - l.disc / 100)), true);
                                     if (s->items[0].amount != shown) return "line shows " + s->items[0].amount;
                                     return number(l.disc);
                                 }
                             return std::string("no item line");
                         });
                     },
                     {}});

    kinds.push_back({"manufacturing additional cost",
                     [](VoucherApp& v, const std::string& text) {
                         VoucherScreen* s = v.open("Manufacturing Journal");
                         keys_into(v.app, *s, "addl", text);
                         v.app.key(kEnter);
                         return outcome(s, [&] {
                             Voucher out;
                             s->to_voucher(out, false);
                             return number(out.addl_pct);
                         });
                     },
                     {}});

    // The stock item form's number fields, each saved with the item.
    kinds.push_back({"item opening quantity",
                     [](VoucherApp& v, const std::string& text) {
                         // At 2.00 a unit, so the value shows which quantity was read.
                         return item_field(v, "oq", text, [&v](const StockItem& it) {
                             int64_t value = 0;
                             for (const ItemOpening& o : v.books().item_openings(it.id)) value += o.amount;
                             return number(opening_qty(v.books(), it.id)) + " worth " + money_text(value);
                         });
                     },
                     {}});
    struct ItemField {
        const char* name;
        const char* key;
        double StockItem::*member;
    };
    for (const ItemField& f : {ItemField{"item standard cost", "std", &StockItem::std_rate},
                               ItemField{"item reorder level", "reorder", &StockItem::reorder},
                               ItemField{"item cess", "cess", &StockItem::cess_rate},
                               ItemField{"item cess per unit", "cessq", &StockItem::cess_qty}}) {
        kinds.push_back({f.name,
                         [f](VoucherApp& v, const std::string& text) {
                             return item_field(v, f.key, text,
                                               [&f](const StockItem& it) { return number(it.*f.member); });
                         },
                         {}});
    }
    // The GST rate is a list that takes free text: the field refuses the texts that are no
    // number, and the numbers outside 0 to 100 (a per cent), in the words of the form's reader.
    {
        std::map<std::string, std::string> differs = {{"1e3", "GST Rate %: '1e3' is not a number"},
                                                      {"12abc", "GST Rate %: '12abc' is not a number"},
                                                      {"0x10", "GST Rate %: '0x10' is not a number"}};
        for (const char* text : {"1,500", "1,50,000.50", "150,000.50", "(-)5", "-2.5", "1 500"})
            differs[text] = std::string("GST Rate %: '") + text + "' is not between 0 and 100";
        kinds.push_back({"item GST rate",
                         [](VoucherApp& v, const std::string& text) {
                             return item_field(v, "gst", text,
                                               [](const StockItem& it) { return number(it.gst_rate); });
                         },
                         differs});
    }

    // The opening allocations grid of an item kept in two godowns.
    kinds.push_back({"item openings grid quantity",
                     [](VoucherApp& v, const std::string& text) {
                         static int made = 0;
                         const std::string name = "Grid Item " + std::to_string(++made);
                         FormEditor* f = v.MasterApp::open("item", 0);
                         EXPECT_TRUE(v.set("name", name));
                         EXPECT_TRUE(v.set("unit", "Kg"));
                         EXPECT_TRUE(v.set("oq", "1"));
                         EXPECT_TRUE(v.set("orate", "2"));
                         EXPECT_TRUE(v.set("oval", "2"));
                         auto* g = dynamic_cast<GridPopup*>(v.app.top());
                         if (!g) return std::string("no allocations grid");
                         keys_into(v.app, *g, "0:qty", text);
                         v.app.key(kEnter);
                         std::string got = g->error;
                         if (got.empty()) {
                             v.app.key(kCtrlA);  // the grid
                             v.app.key(kCtrlA);  // the form
                             got = outcome(v.form() == f ? f : nullptr, [&] {
                                 const StockItem* it = v.books().item_by_name(name);
                                 return it ? number(opening_qty(v.books(), it->id)) : std::string("not saved");
                             });
                         }
                         return got;
                     },
                     {}});

    // The multiple stock items grid: one row, its opening quantity typed.
    kinds.push_back({"multiple items grid opening quantity",
                     [](VoucherApp& v, const std::string& text) {
                         static int made = 0;
                         const std::string name = "Bulk " + std::to_string(++made);
                         v.app.push(v.app.hooks.multi_master(v.app, "item", false));
                         auto* g = dynamic_cast<MultiMaster*>(v.app.top());
                         if (!g) return std::string("no grid");
                         g->rows.resize(1);
                         g->rows[0]["name"] = name;
                         g->rows[0]["unit"] = "Kg";
                         keys_into(v.app, *g, "0:oq", text);
                         v.app.key(kEnter);
                         std::string got = g->error;
                         if (got.empty()) {
                             v.app.key(kCtrlA);
                             got = outcome(v.app.top() == g ? g : nullptr, [&] {
                                 const StockItem* it = v.books().item_by_name(name);
                                 return it ? number(opening_qty(v.books(), it->id)) : std::string("not saved");
                             });
                         }
                         return got;
                     },
                     {}});

    // Whole numbers: a fraction is refused rather than cut.
    const auto whole = [](const char* label) {
        return std::map<std::string, std::string>{
            {"1,50,000.50", std::string(label) + ": '1,50,000.50' is not a whole number"},
            {"150,000.50", std::string(label) + ": '150,000.50' is not a whole number"},
            {"-2.5", std::string(label) + ": '-2.5' is not a whole number"}};
    };
    const auto vtype_field = [](VoucherApp& v, const std::string& field, const std::string& text,
                                double (*read)(const VoucherType&)) {
        return master_field(v, "vtype", {{"base", "Sales"}}, field, text, [&](const std::string& name) {
            const VoucherType* t = v.books().vtype_by_name(name);
            return t ? number(read(*t)) : std::string();
        });
    };
    {
        auto differs = whole("Starting number");
        differs["(-)5"] = "1";  // a start below 1 starts at 1
        kinds.push_back({"voucher type starting number",
                         [vtype_field](VoucherApp& v, const std::string& text) {
                             return vtype_field(v, "start", text, [](const VoucherType& t) { return 1.0 * t.start; });
                         },
                         differs});
    }
    kinds.push_back({"voucher type width",
                     [vtype_field](VoucherApp& v, const std::string& text) {
                         return vtype_field(v, "width", text, [](const VoucherType& t) { return 1.0 * t.width; });
                     },
                     whole("Width of numerical part")});
    kinds.push_back({"ledger credit days",
                     [](VoucherApp& v, const std::string& text) {
                         const Fill fill = {{"under", "Sundry Debtors"}, {"billwise", "Yes"}};
                         return master_field(v, "ledger", fill, "credit", text, [&](const std::string& name) {
                             const Ledger* l = v.books().ledger_by_name(name);
                             return l ? number(l->credit_days) : std::string();
                         });
                     },
                     whole("Default credit period (days)")});
    return kinds;
}

}  // namespace

TEST(TypedNumbers, EveryNumberCellKeepsWhatWasTypedOrRefusesIt) {
    VoucherApp v(shop);
    v.app.books.today = 20260510;
    for (const CellKindCase& kind : cell_kinds()) {
        for (const Typed& t : kTyped) {
            std::string want = t.kept ? t.kept : "Not a number: " + trim(t.text);
            if (auto d = kind.differs.find(t.text); d != kind.differs.end()) want = d->second;
            if (kind.name == "item opening quantity" && t.kept)
                want += " worth " + money_text(to_paise(typed_number_or_zero(t.text) * 2));
            const size_t depth = v.app.screens.size();
            EXPECT_EQ(kind.run(v, t.text), want) << kind.name << ": '" << t.text << "'";
            while (v.app.screens.size() > depth) v.app.pop();
        }
    }
}

}  // namespace typed_numbers_test
