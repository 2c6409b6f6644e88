#pragma once
// One laid-out field or grid cell of an Editor, and the marker values that pick-list rows
// carry in their detail.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"

// How typed text is handled in a cell.
struct CellKind {
    static constexpr int32_t text = 0;
    static constexpr int32_t number = 1;
    static constexpr int32_t amount = 2;
    static constexpr int32_t date = 3;
    static constexpr int32_t yes_no = 4;
    static constexpr int32_t list = 5;       // must match a row of the pick list
    static constexpr int32_t rate = 6;       // rows offered, other text accepted
    static constexpr int32_t read_only = 7;
};

// Values of Opt::detail that mark special rows. The split literals keep the letters out of
// the hexadecimal escapes.
inline const std::string kListHeadsMarker = std::string("\x01") + "heads";
inline const std::string kListCreateMarker = std::string("\x1C") + "reate";
inline const std::string kListEndMarker = std::string("\x1E") + "nd";

struct Cell {
    std::string key;  // unique within one layout; focus and lookups go by it
    int32_t kind = CellKind::text;
    std::string label;  // empty: no label and no colon
    int32_t label_x = 0;
    int32_t value_x = 0;
    int32_t y = 0;  // within the content, before scrolling
    int32_t value_w = 0;
    char align = 'l';
    std::function<std::string()> get;
    // Stores committed text; may throw, and the exception's text becomes the error line.
    std::function<void(const std::string&)> set;
    std::function<std::vector<Opt>()> options;
    std::string list_title;  // "List" when empty
    std::string master;      // master kind behind a list field; empty = none
    uint8_t font = 0;
    bool focusable = true;
    bool masked = false;
    bool pinned = false;  // footer cell: not scrolled, drawn only with the footer
    std::string group;
    bool ends_group = false;  // an empty value leaves the group
    std::function<void()> on_change;
    bool upper = false;
    // A quantity: while it is not being typed in it reads grouped as amounts do ("2,500"),
    // whatever form the typed text took.
    bool quantity = false;
};

// The focus stops at the cell and typing goes into it.
inline bool editable(const Cell& c) { return c.focusable && c.kind != CellKind::read_only; }
