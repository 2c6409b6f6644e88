#pragma once
// The one menu of the program: a titled box of rows chosen with a hotkey letter, the arrows
// and Enter, or the mouse. Next to the Home menu it is drawn docked beside the company panel;
// elsewhere as a centred box, over the whole screen area or, standalone, as a popup. Built
// with from_items it is a searchable list instead.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/screen.h"
#include "core/menu_item.h"

class App;
class Painter;

// The box of a menu docked beside the company panel (Home, and the menus opened over it): a title
// band over headings, gaps and rows, centred in the height of the screen area. Where the area is
// short (a message's box stands over its foot, the window is low) the gaps close up first, then
// the rows; where even that cannot hold them all, a run of rows around the selected one shows,
// with marks for those above and below it. The box always ends inside the area.
struct DockedMenuBox {
    // The box of the last paint.
    int x = 0, y = 0, w = 0, h = 0;

    // Lays the rows out in the area's height and draws the box at x, w wide, with its title.
    void draw(Painter& p, Rect area, int box_x, int box_w, const std::string& title, const std::vector<MenuItem>& rows,
              int selected);
    // The row that can be chosen drawn at y in the last paint; -1 for none.
    int row_at(int at) const;

private:
    std::vector<int> top_;     // each row's top; -1 for a row left out
    std::vector<int> height_;  // each row's height
    std::vector<bool> chosen_;  // whether the row can be chosen (not a heading)
};

using MenuPairs = std::vector<std::pair<std::string, std::function<void()>>>;

class MenuScreen : public Screen {
public:
    // A caption beginning with "#" is a heading (a lone "#" a spacer); every other row gets
    // as hotkey the first letter of its caption not taken by an earlier row.
    MenuScreen(App& app, std::string title, const MenuPairs& pairs, int standalone = 0);
    // A searchable standalone list of the pairs as plain rows, without headings or hotkeys.
    static std::unique_ptr<MenuScreen> from_items(App& app, std::string title, const MenuPairs& pairs);

    // Screen
    std::string title() override;
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    std::vector<Button> hints() override;
    bool is_popup() override { return standalone; }
    bool click(int x, int y) override;

    // Drawn beside the company panel: not standalone, and directly above the Home menu or
    // above a docked menu.
    bool docked();
    // Runs a copy of the row's action, so the action may close or rebuild the menu.
    void run(int row);
    // Rebuilds the rows of a searchable menu from the search text.
    void filter();
    void draw_docked(Painter& p, Rect area);

    std::string own_title;
    std::vector<MenuItem> items;
    int selected = 0;
    bool standalone = false;
    int min_width = 360;
    std::vector<int> column_weights;
    std::vector<std::string> notes;
    int pinned = 0;        // rows at the top of items that never scroll
    int scroll_top = 0;    // first scrolling row shown
    int box_x = -1, box_y = 0;  // the docked box of the last paint; box_x -1 when drawn centred
    bool searchable = false;
    std::string search;
    std::vector<MenuItem> all_items;

private:
    void draw_centred(Painter& p, Rect area);
    // The caption in its box with its hotkey letter marked over it.
    void draw_caption(Painter& p, const MenuItem& row, bool selected, int x, int y, int w, int h, char align);
    void move_selection(int step);
    bool search_key(const Key& k);

    // The docked box of the last paint, for the click test.
    DockedMenuBox docked_box;
    // What the last centred paint showed, for the click test.
    Rect last_area;
    bool last_all_fit = true;
    int last_pinned = 0;
    int last_window = 0;
    // The high half of a surrogate pair typed into the search, waiting for its low half.
    char16_t pending_high = 0;
};
