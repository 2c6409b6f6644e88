#pragma once
// Forms described field by field: the values live as texts keyed by field key, the visible
// fields are laid out as cells in a main column, a second column and a bottom group, and the
// finished values go to an accept hook.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/editor.h"

class App;

// One field of a form. Builders set only what they need.
struct Field {
    std::string key;    // key in FormEditor::values and of the laid-out cell
    std::string label;
    int kind = 0;       // a CellKind value
    std::function<std::vector<Opt>()> options;
    std::function<bool()> visible;  // empty: always visible; asked afresh at every layout
    int column = 0;     // 0 main, 1 second column, above 1 the bottom group (other values: second)
    std::string heading;  // group heading drawn above the field
    std::string master;   // master kind behind a pick list ("ledger" ...)
    std::string list_title;
    int width = 260;      // width of the value box
    std::function<void()> on_change;
    bool masked = false;
    // Empty text when the value is good, else the message shown.
    std::function<std::string(const std::string&)> validator;
    bool upper = false;   // typed value upper-cased before it is checked and stored
    bool quantity = false;  // the value is a quantity (Cell::quantity)
    // The master kind the value names where no `master` says it (a list that creates nothing,
    // such as a group's "Under"): the value follows that master's renames.
    std::string named;
};

// A field with its key, label, cell kind and value width; the rest as a new Field has it.
Field form_field(const std::string& key, const std::string& label, int kind, int width);

// A key of one form, shown in the button bar.
struct KeyAction {
    std::string key_text;  // as shown, e.g. "Alt+L"
    std::string label;
    int32_t code = 0;      // virtual key
    bool ctrl = false;
    bool alt = false;
    bool enabled = true;
    std::function<void()> action;
};

// A form key pressed with Alt ("Alt+L").
KeyAction alt_key_action(const std::string& key_text, const std::string& label, int32_t code,
                         std::function<void()> action);

// Answers the Screen questions title, config_prefix and config_options from the FormEditor's
// members of the same names, so that builders write `form->title = ...` as they read.
class FormBase : public Editor {
public:
    std::string title() override;
    std::string config_prefix() override;
    std::vector<ConfigOption> config_options() override;
};

class FormEditor : public FormBase {
public:
    // Screen
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    bool is_popup() override { return popup; }

    // Editor
    void layout(std::vector<Cell>& out) override;
    void draw_header(Painter& p, Rect area) override;
    // Each value of a field that names a master (`master` or `named`) follows its renames.
    bool follow_masters(int64_t since) override;
    // Runs the accept hook, after the confirm question when one is due.
    void accept() override;
    bool extra_key(const Key& k) override;
    // The foot of the popup's box, or of a full-screen form's notes.
    int content_end() override;

    // Height of the form's content: rows, notes and the reserved extra height.
    int content_height();
    // True when the value of the key is exactly "Yes" (an absent key is added empty).
    bool is_yes(const std::string& key);
    // The row y of every visible field (content coordinates, before scrolling); bottom
    // receives the y below the last row.
    std::vector<std::pair<const Field*, int>> place_rows(int* bottom = nullptr);

    std::string title;
    std::vector<Field> fields;
    std::map<std::string, std::string> values;
    std::function<void(FormEditor&)> on_accept;
    std::function<void(FormEditor&, const std::string&)> on_change;  // with the key of a stored value
    bool popup = false;
    int box_width = 0;        // popup width; 0 means 640
    int value_x = 226;        // label-to-value distance in the main column and bottom group
    int second_x = 560;       // x of the second column's labels
    int second_value_dx = 200;
    std::vector<std::string> notes;
    bool show_notes = false;
    std::string confirm = "Accept?";  // empty: accept without asking
    std::vector<KeyAction> keys;
    int extra_height = 0;     // room between the rows and the notes for a derived form's drawing
    bool warning = false;     // frame, band, title and notes in the error colour; notes always shown
    bool display_only = false;
    std::string config_prefix;               // scope of the F12 options
    std::vector<ConfigOption> config_options;  // rows of the F12 configuration
    std::function<void()> on_delete;         // when set, Alt+D deletes

protected:
    // Where the columns stand in the window the form has, from the left of the form (bx): the
    // labels' widths as last drawn give each column the room it needs, and no value box runs
    // past the form's right edge. Side by side as built when that fits; sharing the width, the
    // labels narrowed at most as far as any text is and the values down to a least width, when
    // that fits; else the second column stands under the main one.
    struct Columns {
        int box_w = 640;       // the popup's width, at most the window's
        int main_dx = 226;     // label-to-value distance of the main column and the bottom group
        int second_x = 560;    // x of the second column's labels
        int second_dx = 200;
        int main_right = 0;    // no value box of the main column or the bottom group ends past it
        int second_right = 0;
        bool stacked = false;  // the second column's rows follow the main column's
        bool operator==(const Columns&) const = default;
    };
    Columns columns();
    // The popup box's width fitted to the window (also the measure of a full-screen form's
    // title), the window's content measures as the App last painted them, and the popup's left
    // (bx) and top (by); both 0 for a full-screen form.
    int box_w() const;
    int win_w() const;
    int win_h() const;
    int box_x();
    int box_y();

private:
    // The widest visible label of the main column (with the bottom group) and of the second,
    // with the room after it, as the last drawing measured them; 0 before the first.
    int label_need_[2] = {0, 0};
    // The columns the cells were last laid out in: a drawing that finds others lays them out again.
    Columns laid_out_;
};

// The one-line input box: a date field when the label contains "Date", else a text field.
// The caller pushes the result; accepting closes the box, then calls on_done with the text.
std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& initial, std::function<void(const std::string&)> on_done);
