/*
 * Shows the open company's users in a popup menu and opens a form that creates, alters or deletes
 * one. open_company_users makes one row per user from users::list, and each row opens user_form
 * with its own copy of that user. user_form fills the FormEditor's values and fields and binds
 * accept to save_user_form and delete to delete_user. The menu and both actions first ask the App
 * for the manage_users right. When the saving or deleting user is the logged-in one, the App's
 * login record follows the change.
 */
#include "company/users_screens.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "core/text_fold.h"

namespace {

const char* const kOnlyAdmin = "Only an Administrator can manage users";

// The right to manage users as the App answers it: open to anyone while the company has no
// login and no online link; an online company's members need the right the office gave them.
bool may_manage(App& app) { return app.can("manage_users"); }

// Leaves the App with no login, no online link and no cached rights.
void clear_login(App& app) {
    app.login_user.clear();
    app.login_role.clear();
    app.online_company_id.clear();
    app.online_role.clear();
    app.permissions.clear();
}

// `first` tells whether the table was empty when the form opened. A refusal from users::save
// reaches the caller unchanged.
void save_user_form(FormEditor& form, App& app, const std::string& old_name, bool first) {
    if (!may_manage(app)) throw std::runtime_error(kOnlyAdmin);
    if (form.values["pw"] != form.values["pw2"]) {
        // Only the repeat is cleared, so it is retyped against the first entry.
        form.values["pw2"] = "";
        throw std::runtime_error("The two passwords are not the same");
    }
    users::User u;
    u.name = form.values["name"];
    // A label role_from_label does not know gives an empty role, which is passed to users::save as
    // it is.
    u.role = users::role_from_label(form.values["role"]);
    u.active = form.values["active"] == "Yes";
    users::save(app.books.db, old_name, u, form.values["pw"]);

    // The login record takes the trimmed name, since the form's text may carry blanks around it.
    const std::string name = trim(u.name);
    // The login is on only when an active user now exists; only then is the creator logged in.
    const bool login_on = first && users::login_required(app.books.db);
    if (login_on) {
        app.set_login(name, u.role);
    } else if (!first && !app.login_role.empty() && lower(old_name) == lower(app.login_user)) {
        // The record follows a user who altered himself.
        app.set_login(name, u.role);
    }
    const std::string company = app.books.info.name;
    // The menu was popped when this form opened, so popping the form and pushing a fresh menu
    // returns to a list that includes the saved user.
    app.pop();
    app.message(login_on ? "Company login is on: " + company + " asks for a password from now on" : "User saved");
    // A user who gave up his own right to manage users is not shown the menu again.
    if (may_manage(app)) open_company_users(app);
}

void delete_user(App& app, const std::string& name) {
    if (!may_manage(app)) throw std::runtime_error(kOnlyAdmin);
    // Names match without regard to letter case. An empty login_role means nobody is logged in, so
    // nobody can be deleting himself.
    const bool self = !app.login_role.empty() && lower(name) == lower(app.login_user);
    // Deleting yourself is allowed only while you are the only user.
    if (self && users::list(app.books.db).size() > 1)
        throw std::runtime_error("You cannot delete the user you are logged in as - another Administrator can");
    users::remove(app.books.db, name);
    // The last user removed himself: no login restricts the work any more.
    if (!app.login_user.empty() && lower(name) == lower(app.login_user)) clear_login(app);
}

}  // namespace

void open_company_users(App& app) {
    if (!app.company_open) return;
    if (!may_manage(app)) {
        app.message(kOnlyAdmin, true);
        return;
    }
    App* a = &app;
    const std::string company = app.books.info.name;
    const std::vector<users::User> all = users::list(app.books.db);
    MenuPairs rows;
    // Captions of user rows, set after the menu is made: a name that begins with "#" is still
    // a user, not a heading.
    std::vector<std::pair<size_t, std::string>> captions;
    // With no users, the only action offered is to create the first user, who must be an
    // Administrator.
    if (all.empty()) {
        rows.emplace_back("#No login yet: anyone using this PC can open " + company + ".", nullptr);
        rows.emplace_back("#Create the first user (an Administrator) to ask for a password every time it is opened.",
                          nullptr);
        // Each action pops this menu before pushing the form, so the form's save can push a fresh
        // menu in its place.
        rows.emplace_back("Create Administrator", [a] {
            a->pop();
            user_form(*a, nullptr);
        });
    } else {
        rows.emplace_back("#Users of " + company, nullptr);
        for (const users::User& u : all) {
            std::string caption = u.name + "   -   " + users::role_label(u.role);
            if (!u.active) caption += "   (switched off)";
            // Only the first 16 characters of the stored login time are shown.
            if (!u.last_login.empty()) caption += "   -   last login " + u.last_login.substr(0, 16);
            // This position is the index the row will have, taken before the row is added.
            captions.emplace_back(rows.size(), caption);
            // A leading "#" would make the row a heading, so the row is created without it: a name
            // "#x" starts out as "x", and a caption made only of "#" starts out as "-".
            const size_t skip = caption.find_first_not_of('#');
            rows.emplace_back(skip == std::string::npos ? std::string("-") : caption.substr(skip), [a, u] {
                a->pop();
                user_form(*a, &u);
            });
        }
        rows.emplace_back("#", nullptr);
        rows.emplace_back("Create User", [a] {
            a->pop();
            user_form(*a, nullptr);
        });
        rows.emplace_back("#A forgotten password is not read back: an Administrator sets a new one.", nullptr);
    }
    auto menu = std::make_unique<MenuScreen>(app, "Users and Passwords", rows, 1);
    // Puts each user row's full caption back once the menu has been made.
    for (const auto& [row, caption] : captions) menu->items[row].caption = caption;
    app.push(std::move(menu));
}

void user_form(App& app, const users::User* user) {
    // Read again here: the first user may only be an Administrator, and a later new user defaults
    // to Data Entry.
    const bool first = users::list(app.books.db).empty();
    const bool alter = user != nullptr;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = alter ? "User Alteration - " + user->name : (first ? "Create Administrator" : "Create User");
    f->popup = true;
    f->box_width = 600;
    f->value_x = 200;
    f->values = {
        {"name", alter ? user->name : std::string()},
        {"role", users::role_label(alter ? user->role : (first ? "admin" : "data_entry"))},
        {"pw", ""},
        {"pw2", ""},
        {"active", alter ? (user->active ? "Yes" : "No") : "Yes"},
    };
    f->notes = {
        "Administrator: everything, including users.  Accountant: vouchers (alter, delete), masters, reports, import, "
        "backup.",
        "Data Entry: new vouchers, masters and reports; saved vouchers cannot be altered.  Viewer: reports only.",
    };
    f->show_notes = true;

    // The returned reference points into f->fields and lasts only until the next add, since
    // push_back may move the vector. Each use finishes before the next call.
    auto add = [f](const char* key, const std::string& label, int kind) -> Field& {
        Field fl;
        fl.key = key;
        fl.label = label;
        fl.kind = kind;
        fl.width = 260;
        f->fields.push_back(fl);
        return f->fields.back();
    };
    add("name", "User name", CellKind::text);
    Field& role = add("role", "Role", CellKind::list);
    role.options = [first] {
        std::vector<Opt> out;
        for (const std::string& r : users::roles()) {
            // For the first user, Administrator is the only role on the list.
            if (first && r != "admin") continue;
            Opt o;
            o.text = users::role_label(r);
            out.push_back(o);
        }
        return out;
    };
    role.list_title = "Roles";
    // When altering, a blank password keeps the old one in users::save.
    add("pw", alter ? "New password (blank: keep)" : "Password", CellKind::text).masked = true;
    add("pw2", "Repeat the password", CellKind::text).masked = true;
    add("active", "Can log in", CellKind::yes_no);

    App* a = &app;
    // The name is copied because the user pointer need not outlive this call. Empty means a new
    // user to users::save.
    const std::string old_name = alter ? user->name : std::string();
    f->on_accept = [a, old_name, first](FormEditor& form) { save_user_form(form, *a, old_name, first); };
    // Only an existing user can be deleted from the form.
    if (alter) f->on_delete = [a, old_name] { delete_user(*a, old_name); };
    app.push(std::move(form));
}
