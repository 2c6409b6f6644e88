#pragma once
// The type-to-search pickers: a box with one input line over a list that narrows as the user
// types. GoTo is the Go To screen and the Change Voucher Type popup (whose rows and opening
// their builder supplies); PickOne chooses one master of a kind and hands back its id;
// TypePick chooses one voucher type name. Typing, list movement and the commit are the
// Editor's; these classes give the list, the drawing and what Enter does.
#include <functional>
#include <string>
#include <vector>

#include "app/editor.h"

class App;

class GoTo : public Editor {
public:
    explicit GoTo(std::string kind = "goto") : kind(std::move(kind)) {}

    std::string title() override { return own_title; }
    void draw(Painter& p, Rect area) override;
    bool key(const Key& k) override;
    // The Go To screen fills the screen; the others stand over the screen that opened them.
    bool is_popup() override { return kind != "goto"; }
    void layout(std::vector<Cell>& out) override;
    void accept() override {}

    // "goto" for the Go To screen, "voucher" for Change Voucher Type, "pick" for the pickers.
    std::string kind;
    // The committed text of the list field.
    std::string value;

    // Given by the builder of a Go To screen or a Change Voucher Type popup: the title, the
    // rows of the list, and what a committed entry opens. go runs after the picker has closed
    // itself, so what it pushes takes the picker's place.
    std::string own_title;
    std::function<std::vector<Opt>()> entries;
    std::function<void(App&, const std::string& kind, const std::string& text)> go;
};

// Chooses one master of a kind; on_pick receives its id.
class PickOne : public GoTo {
public:
    PickOne() : GoTo("pick") {}

    std::string title() override { return prompt; }
    bool key(const Key& k) override;
    void layout(std::vector<Cell>& out) override;

    // ledger, group, item, unit, godown, sgroup, category, cc, employee, vtype, budget, payhead
    std::string master_kind;
    std::string prompt;
    std::function<void(long long)> on_pick;
};

// Chooses one of the given voucher type names; on_pick receives the name.
class TypePick : public GoTo {
public:
    TypePick() : GoTo("pick") {}

    std::string title() override { return "Select Voucher Type"; }
    bool key(const Key& k) override;
    void layout(std::vector<Cell>& out) override;

    std::vector<std::string> names;
    std::function<void(const std::string&)> on_pick;
};

// Pushes a PickOne for the master kind with that title.
void pick_one(App& app, const std::string& master_kind, const std::string& prompt,
              std::function<void(long long)> on_pick);
// pick_one titled "Select " + the kind's display name.
void pick_master(App& app, const std::string& master_kind, const std::string& display_name,
                 std::function<void(long long)> on_pick);
