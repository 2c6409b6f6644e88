/*
 * Builds the Print Settings menu and the popup forms that each edit one section of the settings
 * table, then saves a form's values back into the company. print_settings checks the right first.
 * Each menu row closes the menu and calls print_section, which lays out one field per table row
 * filled with the current values. Accepting the form hands its values to save_print_section. The
 * logo is handled specially throughout: the form shows "(kept)" for a stored logo, and the save
 * turns a file path into Base64 text.
 */
#include "print/print_settings_form.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/config_screen.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "core/db.h"
#include "core/held_files.h"
#include "core/text_fold.h"
#include "platform/picture_decode.h"
#include "print/base64_text.h"
#include "print/print_menus.h"
#include "print/print_settings.h"

namespace {

// This is 2 MB, that is 2 × 1024 × 1024 bytes, the limit named in the refusal below. It is
// compared with the file's size before any byte is read.
constexpr size_t kLogoMaxBytes = 2'097'152;

// Matches ASCII letters without regard to case, so "None" and "NONE" match. Text with extra
// characters, such as " none", is four-plus bytes long and does not.
bool is_none(const std::string& text) {
    if (text.size() != 4) return false;
    std::string low;
    for (char c : text) low += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return low == "none";
}

// The logo file's bytes as Base64 text: checked for size first, then decoded as a picture so a
// file that no layout could draw is refused now rather than at print time.
std::string logo_text(std::string path) {
    // Surrounding double quotes on a pasted path are removed. A lone quote at only one end is
    // kept.
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    // Reading the books of an open company this way would drop SQLite's locks on them.
    if (held_by_this_process(path)) throw std::runtime_error(held_file_refusal("Cannot open the logo file", path));
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("Cannot open the logo file: " + path);
    // The file was opened at its end, so tellg gives its size. A negative result means no position
    // could be read.
    const std::streamoff size = in.tellg();
    if (size < 0) throw std::runtime_error("Cannot open the logo file: " + path);
    if (static_cast<uint64_t>(size) > kLogoMaxBytes)
        throw std::runtime_error("Logo file is larger than 2 MB; use a smaller picture");
    // The read goes back to the start before the whole file is taken into memory.
    in.seekg(0);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An empty file gives empty text, which the save stores just as it would a removed logo.
    if (bytes.empty()) return "";
    try {
        decode_picture(bytes);
    } catch (const std::exception& e) {
        throw std::runtime_error("The logo file is not a usable PNG or JPEG picture: " + std::string(e.what()));
    }
    return base64_encode(bytes);
}

}  // namespace

void save_print_section(Books& books, const std::string& section, const std::map<std::string, std::string>& values) {
    // Every form that changes print settings saves here, whichever road opened it: the right is
    // checked at the save, not only where a menu hides its row.
    if (books.permission_hook) books.permission_hook("alter_company");
    // Every check (the logo's file above all) runs before the first write, and the writes share
    // one savepoint, so a failure leaves the whole section as it was.
    std::map<std::string, std::string> store;
    for (const PrintSettingDef& row : print_settings_table()) {
        if (row.section != section) continue;
        const auto it = values.find(row.key);
        // A key the form did not send is stored as empty, which print_setting then reads as the
        // table's default.
        const std::string value = trim(it == values.end() ? std::string() : it->second);
        if (row.key != "logo") {
            store[row.key] = value;
        } else if (is_none(value)) {
            store[row.key] = "";
        } else if (!value.empty() && value != "(kept)") {
            store[row.key] = logo_text(value);
        }
    }
    Tx tx(books.db);
    for (const auto& [key, value] : store) books.set_meta("prt." + key, value);
    tx.commit();
}

void print_section(App& app, const std::string& section, const std::string& title) {
    App* a = &app;
    auto form = std::make_unique<FormEditor>();
    form->title = "Print Settings: " + title;
    form->popup = true;
    bool two_columns = false;
    for (const PrintSettingDef& row : print_settings_table()) {
        if (row.section != section) continue;
        Field f;
        f.key = row.key;
        f.label = row.label;
        f.column = row.column;
        f.heading = row.heading;
        if (row.column == 1) two_columns = true;
        std::string value;
        if (row.key == "logo") {
            // The stored Base64 text is never shown. When "(kept)" comes back unchanged, the save
            // leaves the logo alone.
            value = app.books.meta("prt.logo").empty() ? "" : "(kept)";
        } else if (row.kind == 'y') {
            // Any stored value other than "Yes" shows as "No", so the field always holds one of
            // the two.
            value = print_setting_yes(app.books, row.key) ? "Yes" : "No";
        } else {
            value = print_setting(app.books, row.key);
        }
        if (row.kind == 'y') {
            f.kind = CellKind::yes_no;
            f.width = 70;
        } else if (row.kind == 'c') {
            f.kind = CellKind::list;
            f.width = 120;
            f.list_title = row.label;
            const std::string key = row.key;
            // The key is copied into the closure, so the list is built for this row whenever the
            // field asks for it.
            f.options = [key] { return option_list(print_setting_choices(key)); };
        } else {
            f.kind = CellKind::text;
            f.width = 280;
        }
        form->values[row.key] = value;
        form->fields.push_back(std::move(f));
    }
    // A form with any column 1 row gets two value columns and a wider box; in the table, only the
    // invoice section has such rows.
    if (two_columns) {
        form->value_x = 210;
        form->second_x = 540;
        form->second_value_dx = 180;
        form->box_width = 1040;
    } else {
        form->value_x = 300;
        form->box_width = 700;
    }
    if (section == "invoice")
        form->notes.push_back("The logo is stored inside the company, so it syncs to other computers with the books.");
    if (section == "report")
        form->notes.push_back(
            "On a printer, paper size and orientation are filled into the print dialog (it can still be changed there).");
    form->show_notes = !form->notes.empty();
    // If the save throws, the pop and the message are skipped and the form stays open with what
    // was typed.
    form->on_accept = [a, section](FormEditor& f) {
        save_print_section(a->books, section, f.values);
        a->pop();
        a->message("Print settings saved");
    };
    app.push(std::move(form));
}

void print_settings(App& app) {
    // Refused before the user types into a form the save would refuse.
    try {
        app.require("alter_company");
    } catch (const std::exception& e) {
        app.message(e.what(), true);
        return;
    }
    App* a = &app;
    // Each row's action first closes the menu, so the section form takes its place instead of
    // stacking over it.
    auto open = [a](std::string section, std::string title) {
        return [a, section = std::move(section), title = std::move(title)] {
            a->pop();
            print_section(*a, section, title);
        };
    };
    MenuPairs rows;
    // Rows with no action serve as headings for the rows below them.
    rows.emplace_back("#Vouchers", nullptr);
    rows.emplace_back("Invoice / voucher print", open("invoice", "Invoice"));
    rows.emplace_back("Bank details and declaration", open("bank", "Bank and Declaration"));
    rows.emplace_back("#Reports", nullptr);
    rows.emplace_back("Ledger Account print", open("ledger", "Ledger Account"));
    rows.emplace_back("Page size and reports", open("report", "Page and Reports"));
    app.push(std::make_unique<MenuScreen>(app, "Print Settings", rows, 1));
}

void install_print_screens(App& app) {
    // Each hook only forwards to a function here or in print_menus.h, so other screens can open
    // these forms through App.
    app.hooks.print_settings = [](App& a) { print_settings(a); };
    app.hooks.print_report = [](App& a, const ReportPrint& request) { print_report(a, request); };
    app.hooks.print_voucher = [](App& a, const Voucher& voucher) { print_voucher_obj(a, voucher); };
    app.hooks.print_voucher_id = [](App& a, int64_t id) { print_voucher_id(a, id); };
}
