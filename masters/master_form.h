#pragma once
// Every master's creation, alteration and display form is made here: the kind's builder, then
// the dressing every kind shares (field gates with their F12 options, GST fields hidden while
// GST is off, the live name and alias check), and after a save the report back or a fresh
// creation form. Also the small readers the master forms and grids share.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/form_editor.h"
#include "app/grid_popup.h"
#include "core/master_renames.h"

class App;

using MasterDone = std::function<void(const std::string&)>;

// One field gate of a master kind: the setting "cfg.master." + kind + "." + key shows or hides
// its fields.
struct MasterGate {
    std::string key;
    std::string label;
    std::string def;
    std::vector<std::string> fields;
};

// Kind -> its gates, in order; built once.
const std::map<std::string, std::vector<MasterGate>>& master_gates();

// The kind's form (id 0 creates; name starts a new master's name), dressed and not pushed.
// An unknown kind gives the keyboard shortcuts help. A master that no longer exists is refused
// with a message.
std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, int64_t id, MasterDone done,
                                         const std::string& name);
// Gates, GST hiding, the name check and the F12 prefix, applied to a built form of the kind.
void dress_master_form(App& app, const std::string& kind, int64_t id, FormEditor& form);

// Appends a field (width 260, nothing else set) and returns it for the builder to finish; the
// reference holds only until the next field is added.
Field& add_field(FormEditor& form, const std::string& key, const std::string& label, int kind, int column);
// "" when the typed name may be used by the master (id 0: a new one), else the message.
std::string check_master_name(App& app, const std::string& kind, int64_t id, const std::string& typed,
                              const std::string& starting);
// After a save: closes the form, then hands the name to done, or announces the save and,
// after a creation, opens a fresh creation form of the kind.
void master_saved(App& app, const std::string& kind, bool created, const std::string& name, MasterDone done);
// Opens the master of that kind and name: for alteration, or for display to a user without
// the right to manage masters.
void open_field_master(App& app, const std::string& kind, const std::string& name);
std::unique_ptr<Screen> master_display_form(App& app, const std::string& kind, int64_t id);
// The order of master pick lists: "Primary" first, then by lower-cased bytes.
bool master_order(const std::string& a, const std::string& b);
// The pieces between the '|' characters, empty ones included ("" gives one empty piece).
std::vector<std::string> split_bars(const std::string& text);

// The form's title: the kind's display name and " Creation" (id 0) or " Alteration".
std::string master_title(const std::string& what, int64_t id);
// Alt+D of an alteration form deletes the master through Books; creation forms have none.
void set_master_delete(FormEditor& form, App& app, const char* kind, int64_t id);
// A grid column with the members every master grid sets; the rest stay empty.
GridColumn grid_column(const std::string& key, const std::string& heading, int kind, int width, char align);
// "Yes" or "No".
std::string yes_no(bool on);
// The typed date with the working date filling a missing month or year; 0 for a blank text.
// A text that is no date is refused with the field's label, so it is never stored as "none".
int32_t form_date(App& app, const std::string& text, const std::string& label);
// The master the form was opened on, or the refusal when it no longer exists.
template <class T>
const T& stored_master(const T* found, const std::string& what) {
    if (!found) throw std::runtime_error("This " + what + " no longer exists");
    return *found;
}
// The id of the master an "Under" names, `found` by its name; 0 for "Primary", nothing or a
// name no master has. A master deleted in another window after the form showed it is refused
// in words that say so, never taken for "Primary".
template <class T>
int64_t under_id(const std::vector<MasterRename>& renames, MasterKind kind, const std::string& what,
                 const std::string& under, const T* found) {
    if (found) return found->id;
    refuse_deleted_elsewhere(renames, kind, what, under);
    return 0;
}
// Runs the writes in one savepoint: when any of them fails, every one is undone and the
// masters in memory are read again before the failure goes on.
void all_or_nothing(App& app, const std::function<void()>& writes);
