#pragma once
// Profit Setting: how sales rates follow from cost, for Generate Sales and the sales-rate
// suggestion of voucher entry. A menu with the settings form, the item-wise profit grid and
// the Item-wise Gross Profit report.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/editor.h"

class App;
class Books;
class FormEditor;

// The profit % of every stock item, items with a % first and new items below.
class ProfitGrid : public Editor {
public:
    // Screen
    std::string title() override { return "Profit Setting - Item-wise"; }
    std::vector<Button> buttons() override { return {}; }
    std::vector<Button> hints() override;

    // Editor
    void draw(Painter& p, Rect area) override;
    void layout(std::vector<Cell>& out) override;
    void draw_header(Painter& p, Rect area) override;
    // Saves the changed texts and the mode "item", then closes; a refusal stays on the grid.
    void accept() override;

    // Reads every item's stored % and its average cost at the working date.
    void load(Books& books);

    std::map<int64_t, std::string> texts;  // as stored when loaded, as typed (trimmed) after
    std::vector<int64_t> set_items;        // stored % not blank, in the books' order
    std::vector<int64_t> new_items;        // the rest, in the same order
    std::map<int64_t, double> costs;       // rupees a unit
    int new_head_y = 78;                   // content y of the second section heading
    int shift = 0;                         // the columns moved left to fit a narrow window
};

// The Profit Setting menu; the caller pushes it.
std::unique_ptr<Screen> tools_profit(App& app);
// Pushes the form of the profit method and the common %.
void profit_settings_form(App& app);
// The form's accept: writes the settings, closes the form, and for item-wise opens the grid.
void save_profit_settings(App& app, FormEditor& form);
// Pushes the item-wise grid of the open company.
void open_profit_grid(App& app);
// Pushes the Item-wise Gross Profit report over the current period.
void show_item_profit(App& app);
