#pragma once
// The Home screen of an open company: the company panel on the left, and on the right the
// menu of masters, transactions, reports and (when shown) tools, with the current date (F2),
// the period (Alt+F2) and the Home configuration (F12).
#include <string>
#include <vector>

#include "app/menu_screen.h"
#include "app/screen.h"

class Gateway : public Screen {
public:
    explicit Gateway(App& app);

    std::string title() override { return "Home"; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    void refresh() override { build(); }
    bool click(int x, int y) override;

    // Makes the rows afresh: inventory rows become gaps when inventory is off, and the tools
    // move to hidden_rows unless the App shows them.
    void build();

    std::vector<MenuItem> rows;
    std::vector<MenuItem> hidden_rows;
    int selected = 0;
    int box_x = 0, box_y = 0;

private:
    DockedMenuBox box;
    void run(const MenuItem& row);
    void move_selection(int step);
    // The F2 input box's answer: the new working date.
    void set_current_date(const std::string& text);
};

// The Home Configuration form (F12 at Home): whether the tools are shown.
std::unique_ptr<Screen> make_home_config(App& app, Gateway* home);
