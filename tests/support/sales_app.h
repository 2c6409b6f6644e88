#pragma once
// The program's App with a shop of three stocked items (the generated-sales screens' tests):
// the Generate Sales form over a week, its planning run and the preview it ends in.
#include <string>

#include "core/dates.h"
#include "tests/support/master_app.h"
#include "tests/support/sales_shop.h"
#include "tools/generate_sales_form.h"
#include "tools/sales_preview.h"

struct SalesApp : MasterApp {
    // prepare changes the books after the items are made, before the App opens them.
    explicit SalesApp(const std::function<void(CompanyFixture&)>& prepare = {})
        : MasterApp([&prepare](CompanyFixture& co) {
              SalesShop::stocked_item(co.books, "Cotton Shirt", 5, 400, 400);
              SalesShop::stocked_item(co.books, "Denim Jeans", 12, 900, 200);
              SalesShop::stocked_item(co.books, "Leather Belt", 18, 250, 300);
              if (prepare) prepare(co);
          }) {}

    FormEditor* open_form() {
        open_generate_sales(app);
        return form();
    }
    // A week from the first day of the period, count invoices in all for the total.
    FormEditor* week_form(const std::string& total, const std::string& count) {
        FormEditor* f = open_form();
        f->values["from"] = date_text(app.period_from);
        f->values["to"] = date_text(add_days(app.period_from, 6));
        f->values["total"] = total;
        f->values["count"] = count;
        f->values["off"] = "";
        return f;
    }
    void run_progress() {
        for (int i = 0; i < 100 && dynamic_cast<ProgressScreen*>(app.top()); ++i) window.fire(App::kProgressTimer);
    }
    SalesPreview* preview() { return dynamic_cast<SalesPreview*>(app.top()); }
    SalesPreview* planned(const std::string& total, const std::string& count) {
        week_form(total, count);
        accept();
        EXPECT_EQ(app.top()->title(), "Making the sales invoices");
        run_progress();
        return preview();
    }
    int64_t sales_count() {
        return books().db.scalar("SELECT COUNT(*) FROM vouchers WHERE vtype=?", books().vtype_by_name("Sales")->id, true);
    }
    bool shown(const std::string& key) {
        form()->relayout();
        return form()->find_cell(key) >= 0;
    }
};
