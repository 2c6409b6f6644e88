/*
 * Tests the stock master forms driven through the App: stock item creation and alteration (HSN
 * lookup, GST rate suggestions and dated rate changes, opening stock figures and their godown
 * allocation grid, and the item's unit), the unit, stock group, godown and stock category forms,
 * and the HSN/SAC description check. The StockForms fixture seeds the books with a second godown,
 * "Back Store", and a stock group, "Grains". A form is opened with open, its fields are set with
 * set so that each field's rule runs, it is saved with accept, and results are read back from
 * Books. An allocation grid shows up as a GridPopup pushed over the form.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/grid_popup.h"
#include "core/books.h"
#include "core/dates.h"
#include "core/hsn_list.h"
#include "masters/item_form.h"
#include "masters/stock_forms.h"
#include "tests/support/master_app.h"

namespace stock_forms_test {

namespace {

// Books with a second godown beside the seeded one and a stock group.
struct StockForms : MasterApp {
    StockForms()
        : MasterApp([](CompanyFixture& co) {
              Godown g;
              g.name = "Back Store";
              co.books.save_godown(g);
              StockGroup sg;
              sg.name = "Grains";
              co.books.save_stock_group(sg);
          }) {}
    // Null when the top screen is not a GridPopup, such as when the form is still on top.
    GridPopup* grid() { return dynamic_cast<GridPopup*>(app.top()); }
    const StockItem* item(const std::string& name) { return books().item_by_name(name); }
};

// The first godown the books list; the allocation grid's first row defaults to it.
std::string main_godown(Books& b) { return b.godowns.front().name; }

TEST(CheckHsn, DescriptionsFromTheRealList) {
    std::ifstream in(BEXLA_HSN_LIST_PATH);
    // The test is skipped when the HSN/SAC list file is absent at the configured path.
    if (!in) GTEST_SKIP() << "no HSN/SAC list at " << BEXLA_HSN_LIST_PATH;
    std::stringstream text;
    text << in.rdbuf();
    hsn_load(text.str());
    ASSERT_TRUE(hsn_loaded());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"10063010", "RICE, PARBOILED"},
        {" 1006 ", "RICE"},
        {"10063055", "SEMI-MILLED OR WHOLLY-MILLED RICE, WHETHER OR NOT POLISHED OR GLAZED :  (100630)"},
        {"10069999", "RICE  (1006)"},
        {"99", "All Services"},
        {"123", "Not in the GST HSN/SAC list"},
        {"12345", "Not in the GST HSN/SAC list"},
        {"", ""},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(check_hsn(code), want) << code;
    // Loading empty text leaves no list, and any check then gives empty text.
    hsn_load("");
    EXPECT_EQ(check_hsn("1006"), "");
}

TEST(ItemForm, HsnRatesAndOpeningFiguresFollowTheTyping) {
    StockForms t;
    // A small list of tab-separated headings is loaded for this test alone.
    hsn_load("H\t1006\tRICE\nH\t100630\tMILLED RICE\n");
    // Two items under HSN 1006 with different rates, so the form cannot pick a single rate for
    // 1006.
    for (auto [name, rate] : {std::pair{"Basmati", 5.0}, std::pair{"Sona", 12.0}}) {
        StockItem it;
        it.name = name;
        it.unit = t.books().unit_by_symbol("Nos")->id;
        it.hsn = "1006";
        it.gst_rate = rate;
        t.books().save_item(it);
    }
    FormEditor* f = t.open("item", 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title, "Stock Item Creation");
    // Spaces and dots are dropped from the typed code, and the description comes from the nearest
    // heading, 100630.
    ASSERT_TRUE(t.set("hsn", "1006 30.10"));
    EXPECT_EQ(f->values["hsn"], "10063010");
    EXPECT_EQ(f->values["hsndesc"], "MILLED RICE  (100630)");
    EXPECT_EQ(f->values["gst"], "");  // two rates on 1006-items: none chosen
    ASSERT_TRUE(t.set("hsn", "1006"));
    EXPECT_EQ(f->values["gst"], "");
    // Rates already used on items with this HSN come first, 5 then 12, and the rest of the list
    // does not repeat 5.
    std::vector<Opt> rates = gst_rate_options(t.app, *f, 0);
    ASSERT_GE(rates.size(), 2u);
    EXPECT_EQ(rates[0].text, "5");
    EXPECT_EQ(rates[0].detail, "on 1 item(s) with HSN 1006");
    EXPECT_EQ(rates[1].text, "12");
    for (size_t i = 2; i < rates.size(); ++i) EXPECT_NE(rates[i].text, "5");
    // HSN 9954 switches the kind to Services; going back to 1006 leaves it as Services.
    ASSERT_TRUE(t.set("hsn", "9954"));
    EXPECT_EQ(f->values["kind"], "Services");
    ASSERT_TRUE(t.set("hsn", "1006"));
    EXPECT_EQ(f->values["kind"], "Services");
    f->values["hsn"] = "";
    rates = gst_rate_options(t.app, *f, 0);
    std::vector<std::string> texts;
    for (const Opt& o : rates) texts.push_back(o.text);
    // With no HSN, the list is exactly these rates in this order.
    EXPECT_EQ(texts, (std::vector<std::string>{"18", "5", "", "40", "3"}));

    ASSERT_TRUE(t.set("oq", "10"));
    ASSERT_TRUE(t.set("orate", "1,250.50"));
    // 10 at 1,250.50 gives 12,505.00.
    EXPECT_EQ(f->values["oval"], "12,505.00");
    f->on_change(*f, "oval");  // the value's own rule, without the allocations that follow it
    f->values["oval"] = "10000";
    f->on_change(*f, "oval");
    // A value of 10000 over a quantity of 10 gives a rate of 1,000.00.
    EXPECT_EQ(f->values["orate"], "1,000.00");
    f->values["oq"] = "";
    f->values["orate"] = "7.00";
    // With no quantity, the value's rule leaves the rate as it was.
    f->on_change(*f, "oval");
    EXPECT_EQ(f->values["orate"], "7.00");
    // The HSN list is global, so it is emptied again for later tests.
    hsn_load("");
}

TEST(ItemForm, OpeningStockInTwoGodownsThenAnEditedTotalIsRefusedNotIgnored) {
    StockForms t;
    const std::string main = main_godown(t.books());
    FormEditor* f = t.open("item", 0);
    ASSERT_TRUE(t.set("name", "Wheat"));
    ASSERT_TRUE(t.set("under", "Grains"));
    ASSERT_TRUE(t.set("unit", "Nos"));
    ASSERT_TRUE(t.set("oq", "10"));
    ASSERT_TRUE(t.set("orate", "20"));
    ASSERT_TRUE(t.set("oval", "200"));
    // With two godowns, setting the opening value opens the allocation grid.
    GridPopup* g = t.grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Opening allocations: Wheat");
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(g->rows[0]["godown"], main);
    // The two rows add up to the form's 10 at 20: 6 + 4 quantity and 120.00 + 80.00 value.
    g->rows = {{{"godown", main}, {"qty", "6"}, {"rate", "20.00"}, {"val", "120.00"}},
               {{"godown", "Nowhere"}, {"qty", "4"}, {"rate", "20.00"}, {"val", "80.00"}}};
    g->accept();
    // A godown the books do not hold is refused.
    EXPECT_EQ(g->error, "Select a godown");
    g->rows[1]["godown"] = "Back Store";
    g->on_change(*g, 1, "qty");
    g->accept();
    ASSERT_EQ(t.form(), f);
    // The form's figures are taken back from the accepted allocations.
    EXPECT_EQ(f->values["oq"], "10");
    EXPECT_EQ(f->values["oval"], "200.00");

    // A later refused grid left with Esc keeps the two allocations whole.
    ASSERT_TRUE(t.set("oval", "200"));
    g = t.grid();
    ASSERT_NE(g, nullptr);
    // The grid's rows are the earlier two; spoiling one, being refused and leaving with Esc must
    // keep them as they were.
    g->rows[0]["godown"] = "Nowhere";
    g->accept();
    EXPECT_EQ(g->error, "Select a godown");
    t.app.pop();
    ASSERT_EQ(t.form(), f);

    // A quantity typed over two allocations is refused rather than dropped.
    ASSERT_TRUE(t.set("oq", "12"));
    t.accept();
    // 12 typed over allocations that sum to 10 is refused.
    EXPECT_EQ(f->error,
              "The opening stock differs from its godown allocations: allocate it again (Enter on Opening Value)");
    ASSERT_TRUE(t.set("oq", "10"));
    // The quantity and rate are set back so the form again matches its allocations.
    ASSERT_TRUE(t.set("orate", "20"));
    t.accept();
    EXPECT_EQ(t.app.message_text, "Created: Wheat");
    const StockItem* w = t.item("Wheat");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->grp, t.books().stock_group_by_name("Grains")->id);
    const std::vector<ItemOpening> rows = t.books().item_openings(w->id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].godown, t.books().godown_by_name(main)->id);
    EXPECT_EQ(rows[0].qty, 6);
    // 6 at 20 is 120.00, stored as 12000; Back Store holds 4 × 20 = 8000.
    EXPECT_EQ(rows[0].amount, 12000);
    EXPECT_EQ(rows[1].godown, t.books().godown_by_name("Back Store")->id);
    EXPECT_EQ(rows[1].amount, 8000);

    // One allocation follows a quantity typed after it.
    t.app.pop();
    // With the item and Back Store gone only one godown is left, so no grid opens for the next
    // item.
    t.books().delete_master("item", w->id);
    t.books().delete_master("godown", t.books().godown_by_name("Back Store")->id);
    FormEditor* a = t.open("item", 0);
    ASSERT_TRUE(t.set("name", "Rice"));
    ASSERT_TRUE(t.set("unit", "Nos"));
    ASSERT_TRUE(t.set("oq", "5"));
    ASSERT_TRUE(t.set("orate", "10"));
    ASSERT_TRUE(t.set("oval", "50"));
    ASSERT_EQ(t.form(), a);  // one godown, no batches: no grid
    // A quantity typed after the single allocation carries into it: 8 at 10 is 80.00, stored as
    // 8000.
    ASSERT_TRUE(t.set("oq", "8"));
    t.accept();
    const std::vector<ItemOpening> rice = t.books().item_openings(t.item("Rice")->id);
    ASSERT_EQ(rice.size(), 1u);
    EXPECT_EQ(rice[0].qty, 8);
    EXPECT_EQ(rice[0].amount, 8000);
}

TEST(ItemForm, UnitsCategoriesAndTheGstRateHistory) {
    StockForms t;
    FormEditor* f = t.open("item", 0);
    ASSERT_TRUE(t.set("name", "Bolt"));
    t.accept();
    // Goods need a unit before they can be saved.
    EXPECT_EQ(f->error, "Select the unit (Alt+C creates one)");

    // A new category is made with the item, and not at all when the item is refused.
    ASSERT_TRUE(t.set("unit", "Nos"));
    // Set directly, so the category is only text on the form until the save.
    f->values["cat"] = "Hardware";
    f->values["name"] = "Bolt";
    {
        StockItem clash;
        clash.name = "BOLT";
        clash.kind = "Services";
        // A service named "BOLT" already exists; the name clash with "Bolt" is found regardless of
        // case.
        t.books().save_item(clash);
    }
    t.accept();
    EXPECT_EQ(f->error, "Stock item 'Bolt' already exists");
    // The refused save makes no category either.
    EXPECT_EQ(t.books().stock_category_by_name("Hardware"), nullptr);
    f->values["name"] = "Nut";
    t.accept();
    EXPECT_EQ(t.app.message_text, "Created: Nut");
    // The category is made together with the item that names it.
    ASSERT_NE(t.books().stock_category_by_name("Hardware"), nullptr);
    t.app.pop();

    // A service needs no unit; a changed rate asks from when and keeps today's rate.
    FormEditor* s = t.open("item", 0);
    ASSERT_TRUE(t.set("name", "Repairs"));
    // A service is saved without a unit.
    ASSERT_TRUE(t.set("kind", "Services"));
    ASSERT_TRUE(t.set("gst", "12"));
    t.accept();
    (void)s;
    t.app.pop();
    const int64_t id = t.item("Repairs")->id;
    FormEditor* alter = t.open("item", id);
    ASSERT_NE(alter, nullptr);
    EXPECT_EQ(alter->title, "Stock Item Alteration");
    ASSERT_TRUE(t.set("alias", "Rep"));
    // Changing the rate from 12 to 18 makes the save ask from when the new rate applies.
    ASSERT_TRUE(t.set("gst", "18"));
    t.accept();
    FormEditor* q = t.form();
    ASSERT_NE(q, nullptr);
    // The question is a form of its own, pushed over the alteration.
    EXPECT_EQ(q->fields[0].label, "New GST rate applies from");
    const int32_t later = add_days(t.books().today, 30);
    q->values["d"] = date_text(later);
    t.accept();
    EXPECT_EQ(t.app.message_text, "Altered: Repairs");
    const StockItem* r = t.item("Repairs");
    // The item's rate stays 12, while the history gives 18 from the chosen day onward.
    EXPECT_EQ(r->gst_rate, 12);
    EXPECT_EQ(r->alias, "Rep");
    EXPECT_EQ(t.books().item_gst_rate(*r, later), 18);

    // An id the books do not hold opens nothing and says so.
    EXPECT_EQ(t.open("item", 987654), nullptr);
    EXPECT_EQ(t.app.message_text, "This stock item no longer exists");
}

TEST(ItemForm, GatesAndGstHiding) {
    StockForms t;
    FormEditor* f = t.open("item", 0);
    EXPECT_EQ(f->config_prefix, "master.item");
    EXPECT_EQ(f->config_options.size(), 11u);
    EXPECT_TRUE(t.drawn("HSN/SAC"));
    EXPECT_FALSE(t.drawn("Maintain in batches"));  // the batches feature is off
    // Turning off the opening fields hides them once the form is laid out again.
    t.books().set_meta("cfg.master.item.opening", "No");
    f->relayout();
    EXPECT_FALSE(t.drawn("Opening Rate"));
    // With GST off, a new form shows no HSN/SAC or GST rate fields.
    t.books().set_meta("f_gst", "0");
    t.open("item", 0);
    EXPECT_FALSE(t.drawn("HSN/SAC"));
    EXPECT_FALSE(t.drawn("GST Rate %"));
    EXPECT_TRUE(t.drawn("Units"));
}

TEST(StockForms, CreateAlterAndDeleteEachKind) {
    StockForms t;
    struct Case {
        const char* kind;
        const char* title;
        const char* name_key;
        const char* name;
        const char* renamed;
    };
    const Case cases[] = {
        {"unit", "Unit", "symbol", "Tins", "Tin Box"},
        {"sgroup", "Stock Group", "name", "Pulses", "Dals"},
        {"godown", "Godown", "name", "Shed", "Shed 2"},
        {"category", "Stock Category", "name", "Premium", "Deluxe"},
    };
    auto id_of = [&t](const std::string& kind, const std::string& name) -> int64_t {
        Books& b = t.books();
        if (kind == "unit") return b.unit_by_symbol(name) ? b.unit_by_symbol(name)->id : 0;
        if (kind == "sgroup") return b.stock_group_by_name(name) ? b.stock_group_by_name(name)->id : 0;
        if (kind == "godown") return b.godown_by_name(name) ? b.godown_by_name(name)->id : 0;
        return b.stock_category_by_name(name) ? b.stock_category_by_name(name)->id : 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        FormEditor* f = t.open(c.kind, 0);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->title, std::string(c.title) + " Creation");
        // A creation form has no delete action.
        EXPECT_FALSE(f->on_delete);
        ASSERT_TRUE(t.set(c.name_key, c.name));
        t.accept();
        EXPECT_EQ(t.app.message_text, std::string("Created: ") + c.name);
        t.app.pop();
        // id_of gives 0 when the books hold no master of that name.
        const int64_t id = id_of(c.kind, c.name);
        ASSERT_NE(id, 0);
        FormEditor* a = t.open(c.kind, id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->title, std::string(c.title) + " Alteration");
        ASSERT_TRUE(t.set(c.name_key, c.renamed));
        t.accept();
        EXPECT_EQ(t.app.message_text, std::string("Altered: ") + c.renamed);
        // Renaming keeps the master's id.
        EXPECT_EQ(id_of(c.kind, c.renamed), id);
        a = t.open(c.kind, id);
        ASSERT_TRUE(a->on_delete);
        a->on_delete();
        EXPECT_EQ(id_of(c.kind, c.renamed), 0);
        t.app.pop();
        // After the delete, opening the old id fails with an error message.
        EXPECT_EQ(t.open(c.kind, id), nullptr);
        EXPECT_TRUE(t.app.message_error);
    }
}

TEST(StockForms, UnitCodesDecimalsAndRefusals) {
    StockForms t;
    FormEditor* f = t.open("unit", 0);
    EXPECT_EQ(f->values["type"], "Simple");
    EXPECT_EQ(f->values["uqc"], "Not Applicable");
    EXPECT_EQ(f->values["dec"], "0");
    const std::vector<Opt> codes = uqc_options();
    // 46 quantity codes, with "Not Applicable" first.
    ASSERT_EQ(codes.size(), 46u);
    EXPECT_EQ(codes[0].text, "Not Applicable");
    EXPECT_EQ(codes[1].text, "BAG");
    EXPECT_EQ(codes[1].detail, "Bags");
    // The symbol of a unit the books hold takes that unit: the new form gives way to its
    // alteration, with its code.
    f->values["symbol"] = "kg";
    // Typing the symbol of an existing unit, in any case, swaps the creation form for that unit's
    // alteration, which shows the stored symbol "Kg" and its code KGS.
    f->on_change(*f, "symbol");
    FormEditor* kg = t.form();
    ASSERT_NE(kg, f);
    EXPECT_EQ(kg->title, "Unit Alteration");
    EXPECT_EQ(kg->values["symbol"], "Kg");
    EXPECT_EQ(kg->values["uqc"], "KGS");
    EXPECT_EQ(t.app.message_text, "Unit 'Kg' already exists - taken");
    t.app.pop();
    // Saving still refuses a symbol that reached the form some other way.
    f = t.open("unit", 0);
    f->values["symbol"] = "kg";
    t.accept();
    // A symbol set without its change rule is still refused when the form is saved.
    EXPECT_EQ(f->error, "Unit 'kg' already exists");
    for (const char* dec : {"5", "-1"}) {
        f->values["symbol"] = "Crate";
        f->values["dec"] = dec;
        t.accept();
        // Both 5 and -1 are outside 0 to 4.
        EXPECT_EQ(f->error, "Decimal places must be 0 to 4");
    }
    // A fraction is refused, not cut to its whole part.
    f->values["dec"] = "2.5";
    t.accept();
    EXPECT_EQ(f->error, "Number of decimal places: '2.5' is not a whole number");
    EXPECT_EQ(t.books().unit_by_symbol("Crate"), nullptr);
    f->values["dec"] = "2";
    // "Not Applicable" is stored as an empty code.
    f->values["uqc"] = "Not Applicable";
    t.accept();
    const Unit* u = t.books().unit_by_symbol("Crate");
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->decimals, 2);
    EXPECT_EQ(u->uqc, "");
}

TEST(StockForms, ParentsBelowThemselvesAreRefusedAtAnyDepth) {
    StockForms t;
    Books& b = t.books();
    Godown top;
    top.name = "Top";
    b.save_godown(top);
    Godown mid;
    mid.name = "Mid";
    mid.parent = top.id;
    b.save_godown(mid);
    Godown low;
    low.name = "Low";
    low.parent = mid.id;
    b.save_godown(low);
    FormEditor* f = t.open("godown", top.id);
    // Low sits two levels below Top, so putting Top under Low would make a loop; it is refused.
    ASSERT_TRUE(t.set("under", "Low"));
    t.accept();
    EXPECT_EQ(f->error, "A godown cannot be under itself");
    t.app.pop();

    StockGroup grains = *b.stock_group_by_name("Grains");
    StockGroup rice;
    rice.name = "Rice";
    rice.parent = grains.id;
    b.save_stock_group(rice);
    FormEditor* g = t.open("sgroup", grains.id);
    EXPECT_EQ(g->values["add"], "Yes");
    ASSERT_TRUE(t.set("under", "Rice"));
    t.accept();
    // Rice is Grains' child, so Grains cannot go under it.
    EXPECT_EQ(g->error, "A group cannot be under itself");
    t.app.pop();

    // A parent category named only as free text is made with the save, or not at all.
    StockCategory c;
    c.name = "Loose";
    b.save_stock_category(c);
    FormEditor* k = t.open("category", c.id);
    k->values["under"] = "Imported";
    k->values["name"] = "";
    t.accept();
    // A blank name is refused, and the free-text parent "Imported" is not created.
    EXPECT_EQ(k->error, "Name cannot be blank");
    EXPECT_EQ(b.stock_category_by_name("Imported"), nullptr);
    k->values["name"] = "Loose";
    t.accept();
    ASSERT_NE(b.stock_category_by_name("Imported"), nullptr);
    // On a good save, the new parent category is made and Loose is put under it.
    EXPECT_EQ(b.stock_category_by_name("Loose")->parent, b.stock_category_by_name("Imported")->id);
}

}  // namespace

// Quantities saved in one unit keep meaning it: altering the item to another unit is refused
// while any voucher line or opening holds a quantity of it, and allowed once none does.
TEST(ItemForm, TheUnitOfAnItemWithQuantitiesIsKept) {
    StockForms t;
    Books& b = t.books();
    StockItem rice;
    rice.name = "Rice";
    rice.unit = b.unit_by_symbol("Kg")->id;
    b.save_item(rice);
    // The sales line is 2.5 Kg at 40, that is 100.00, stored as 10000.
    LedgerEntry goods = CompanyFixture::entry(b.ledger_by_name("Sales")->id, -10000);
    goods.inv = {CompanyFixture::line(rice.id, 2.5, 40, 10000)};
    Voucher sale;
    sale.vtype = b.vtype_by_name("Sales")->id;
    sale.date = 20260410;
    sale.entries = {CompanyFixture::entry(b.ledger_by_name("Cash")->id, 10000), goods};
    b.save_voucher(sale);
    StockItem salt;
    salt.name = "Salt";
    salt.unit = rice.unit;
    // Salt has an opening of 4 at 10, 40.00 stored as 4000, in the first godown.
    const std::vector<ItemOpening> openings = {{0, 0, b.godowns.front().id, "", 4, 10, 4000}};
    b.save_item(salt, &openings);
    StockItem idle;
    idle.name = "Idle";
    idle.unit = rice.unit;
    // Idle has no voucher line and no opening, so its unit may change.
    b.save_item(idle);

    const struct {
        const char* item;
        const char* error;  // "" when the new unit is taken
    } cases[] = {
        {"Rice", "The unit of 'Rice' cannot be changed: vouchers or opening stock hold quantities of it in Kg"},
        {"Salt", "The unit of 'Salt' cannot be changed: vouchers or opening stock hold quantities of it in Kg"},
        {"Idle", ""},
    };
    for (const auto& c : cases) {
        const int64_t id = b.item_by_name(c.item)->id;
        FormEditor* f = t.open("item", id);
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(t.set("unit", "Nos"));
        t.accept();
        // The unit is read from the books after the save attempt.
        const std::string unit = b.unit_by_id(b.item_by_id(id)->unit)->symbol;
        // When refused, the form stays on top with the old unit kept; it is popped before the next
        // case.
        if (*c.error) {
            EXPECT_EQ(f->error, c.error);
            EXPECT_EQ(t.form(), f) << c.item;
            EXPECT_EQ(unit, "Kg") << c.item;
            t.app.pop();
        } else {
            EXPECT_EQ(unit, "Nos") << c.item;
        }
    }
    // The stock still reads in the unit it was counted in.
    EXPECT_DOUBLE_EQ(b.stock_qty(rice.id, 0, "", 20270331), -2.5);
}

}  // namespace stock_forms_test
