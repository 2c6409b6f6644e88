#pragma once
// The multiple masters grid: many groups, ledgers, stock groups or stock items created or
// altered at once, one per row, and saved together with Ctrl+A.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/grid_popup.h"

class App;

class MultiMaster : public GridPopup {
public:
    MultiMaster(App& app, const std::string& kind, bool alter);
    void draw(Painter& p, Rect area) override;
    Rect error_band(const Rect& list, int height) const override;
    std::vector<Button> hints() override;
    bool is_popup() override { return false; }
    void escape() override;
    bool follow_masters(int64_t since) override;
    std::pair<int, int> column_span() override;
    // The grid fills the work area: the list stands as an editor's does.
    Rect list_panel(int width) const override { return Editor::list_panel(width); }

    // The rows that count: named and, when altering, changed.
    int counted() const;
    // Saves every counted row in one savepoint, all of them or none.
    void save_all();

    App& host;  // the App the grid was made for
    std::string kind;  // "group", "ledger", "sgroup"; anything else is the stock item grid
    bool alter = false;
};

std::unique_ptr<Screen> make_multi_master(App& app, const std::string& kind, bool alter);
