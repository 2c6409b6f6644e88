#pragma once
// The preview of a Generate Sales run: the planned invoices with their totals, not yet in the
// books; Enter shows an invoice's items, Ctrl+A saves them all in one savepoint under a
// progress screen (a stop or a failure saves none), Esc discards the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "tools/sales_planner.h"

class SalesPreview : public Screen {
public:
    std::string title() override { return "Generated Sales - Preview"; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    // The planned invoices are input not yet saved.
    bool is_editing() override { return true; }

    // Starts the saving progress; "Nothing to save" when the run made no invoice.
    void save();
    // The rows of the items popup of one invoice ("#" before a heading row).
    std::vector<std::string> item_rows(int index) const;

    std::shared_ptr<SalesPlanner> planner;
    GenPlan req;
    std::string vtype_name;
    Screen* form = nullptr;  // the Generate Sales form under the preview; not owned
    int sel = 0;
    int top = 0;
    int64_t taxable = 0, tax = 0, total = 0, round_off = 0, cost = 0;
    int days = 0;
    int lines = 0;
    int issues = 0;

    // What became of the masters the invoices were worked out from, as the last look found it
    // (sales_facts_moved); empty while they are as they were.
    std::string moved;

private:
    // The reading of the books the last look was at.
    int64_t looked_opening_ = -1, looked_version_ = -1, looked_reads_ = -1;
    // Looks at the masters when the books were read again since the last look, and says on
    // the message line what became of them when that is news.
    void look();
    // The voucher type's name as the books have it now (renamed in another window meanwhile).
    std::string type_name() const;
    int count() const { return static_cast<int>(planner->sales.size()); }
    void show_items();
    void ask_discard();
};

// The preview of a finished run, its sums taken once over the planned sales.
std::unique_ptr<SalesPreview> make_sales_preview(std::shared_ptr<SalesPlanner> planner, const GenPlan& req,
                                                 const std::string& vtype_name, Screen* form);

// "PROFIT", with "  " + the % + "% ON COST" when the cost is above 0.
std::string profit_card_label(int64_t taxable, int64_t cost);
