/*
 * Lists the members of the open online company and lets a permitted user add an office login,
 * change a member's role or remove a member. Every cloud call runs through App::busy as a
 * background step with a completion callback. Each completion first checks on_stack, because the
 * screen may have closed while the call was running, and each successful change reloads the list.
 * Roles are kept as keys and shown by display name, and role_from_display maps a display name back
 * to its key. may_change_members is checked when an action starts and again when its choice is
 * confirmed.
 */
#include "online/company_members.h"

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/painter.h"
#include "app/theme.h"
#include "company/users.h"
#include "core/text_fold.h"

namespace {

// The screen is still on the stack (a step's completion may come after it was closed).
bool on_stack(App* a, const Screen* s) {
    // Only pointers are compared here, so a closed screen is never dereferenced.
    return std::any_of(a->screens.begin(), a->screens.end(), [s](const auto& p) { return p.get() == s; });
}

}  // namespace

// A linear search over the role keys. Text that matches no display name gives an empty key, which
// callers treat as no role.
std::string role_from_display(const std::string& text) {
    for (const std::string& key : users::roles())
        if (role_display_name(key) == text) return key;
    return "";
}

// The rows follow the order of users::roles() and carry no detail.
std::vector<Opt> member_role_options() {
    std::vector<Opt> out;
    for (const std::string& key : users::roles()) {
        Opt o;
        o.text = role_display_name(key);
        out.push_back(o);
    }
    return out;
}

bool may_change_members(App& app) {
    // An admin session or the manage_users permission passes. Otherwise the user is told why, and
    // callers simply return on false.
    if (app.session_admin || app.can("manage_users")) return true;
    app.message("Your role (" + role_display_name(app.online_role) + ") cannot manage users in this company",
                true);
    return false;
}

std::unique_ptr<UsersScreen> make_users_screen() { return std::make_unique<UsersScreen>(); }

void UsersScreen::load() {
    App* a = app;
    UsersScreen* self = this;
    // The company is captured now, so the request goes to the company that was open when the load
    // began.
    const std::string company = a->online_company_id;
    // The worker fills this shared list and the completion copies it; sharing it keeps it alive
    // between the two steps.
    auto list = std::make_shared<std::vector<cloud::Member>>();
    a->busy(
        "Loading users", [a, company, list] { *list = a->cloud->company_users(company); },
        [a, self, list] {
            if (!on_stack(a, self)) return;
            self->members = *list;
            // A selection past the new end goes back to the first row. For example, with row 4
            // selected and a reload returning 3 members, selected becomes 0.
            if (self->selected >= static_cast<int>(self->members.size())) self->selected = 0;
        },
        nullptr);
}

void UsersScreen::draw(Painter& p, Rect area) {
    // The requested flag makes the automatic load happen only on the first paint.
    if (!requested) {
        requested = true;
        // The first load starts after this paint, from the message loop: a background step
        // pushes its wait box, which must not happen while the stack is being drawn.
        App* a = app;
        UsersScreen* self = this;
        a->window.post([a, self] {
            if (on_stack(a, self)) self->load();
        });
    }
    const int x0 = area.left, y0 = area.top, R = area.right;
    p.fill(area.left, area.top, area.width(), area.height(), Theme::background);
    p.text(x0 + 24, y0 + 10, std::min(800, R - x0 - 48), 26, "Users of " + app->books.info.name, Theme::heading, 4,
           'l');
    // The columns as built where the window is wide enough; in a narrower one the role keeps
    // its width at the right and the login and the name share what is left.
    int user_w = 360, name_x = x0 + 400, name_w = 260, role_x = x0 + 680, role_w = 220;
    // Example with left 0 and right 800: 680 + 220 = 900 exceeds 784, so role_x = 584. Then shared
    // = 544, user_w = 315 - 12 = 303, name_x = 343 and name_w = 229.
    if (role_x + role_w > R - 16) {
        role_w = 200;
        role_x = R - 16 - role_w;
        const int shared = role_x - 12 - (x0 + 28);
        user_w = shared * 58 / 100 - 12;
        name_x = x0 + 28 + user_w + 12;
        name_w = role_x - 12 - name_x;
    }
    p.fill(x0 + 16, y0 + 48, R - 32 - x0, 24, Theme::band);
    p.text(x0 + 28, y0 + 48, user_w, 24, "User", Theme::label, 3, 'l');
    p.text(name_x, y0 + 48, name_w, 24, "Name", Theme::label, 3, 'l');
    p.text(role_x, y0 + 48, role_w, 24, "Role", Theme::label, 3, 'l');
    int y = y0 + 76;
    for (size_t i = 0; i < members.size(); ++i, y += 22) {
        const cloud::Member& m = members[i];
        const bool sel = static_cast<int>(i) == selected;
        if (sel) p.fill(x0 + 16, y, R - 32 - x0, 22, Theme::selection);
        const Rgba colour = sel ? Theme::selection_text : Theme::text;
        // Members with no user id are never marked as the session user.
        const bool you = !m.user_id.empty() && m.user_id == app->session_user;
        p.text(x0 + 28, y, user_w, 22, m.email + (you ? "  (you)" : ""), colour, 0, 'l');
        p.text(name_x, y, name_w, 22, m.full_name, colour, 0, 'l');
        p.text(role_x, y, role_w, 22, role_display_name(m.role), colour, 1, 'l');
    }
    y += 24;
    static const char* const kNotes[] = {
        "Office administrators always have full access to every company of the business; they are not listed here.",
        "Company Administrator: everything including users.   Accountant: vouchers, masters, import, backup.",
        "Data Entry: new vouchers and masters, no alteration of saved vouchers.   Viewer: reports only.",
        ("Alt+C: give an office staff login access.   Enter: change role or remove.   New logins are made in the "
         "office software."),
    };
    // A note wider than the window goes on over another line.
    const int note_w = R - 60 - x0;
    for (const char* note : kNotes) {
        if (p.text_width(note, 2) <= note_w) {
            p.text(x0 + 28, y, note_w, 20, note, Theme::label, 2, 'l');
            y += 20;
        } else {
            // The result of wrap_text is taken as a count of lines, and each line advances y by
            // 20.
            y += 20 * p.wrap_text(x0 + 28, y, note_w, 20, 3, note, Theme::label, 2);
        }
    }
}

bool UsersScreen::key(const Key& k) {
    // Typed characters are consumed here so they do nothing on this screen.
    if (k.ch != 0) return true;
    const int n = static_cast<int>(members.size());
    const bool plain = !k.ctrl && !k.alt;
    // Plain Esc or Ctrl+Q closes the screen.
    if ((k.vk == vk::Escape && plain) || k.is('Q', true, false)) {
        app->pop();
        return true;
    }
    if (k.vk == vk::Up && plain && n > 0) {
        // Moving up wraps around: with 4 members and row 0 selected, selected becomes (0 + 4 - 1)
        // % 4 = 3.
        selected = (selected + n - 1) % n;
        return true;
    }
    if (k.vk == vk::Down && plain && n > 0) {
        selected = (selected + 1) % n;
        return true;
    }
    if (k.vk == vk::Enter && plain && n > 0) {
        // The clamp keeps the index in range even if selected is stale.
        choose_role(members[static_cast<size_t>(std::clamp(selected, 0, n - 1))]);
        return true;
    }
    if (k.is('C', false, true)) {
        add_user();
        return true;
    }
    // F1 + 4 is the F5 key shown in buttons().
    if (k.is(vk::F1 + 4)) {
        load();
        return true;
    }
    return false;
}

std::vector<Button> UsersScreen::buttons() {
    return {
        Button{"Alt+C", "Add User", 'C', false, true, true},
        Button{"Enter", "Change Role", vk::Enter, false, false, true},
        Button{"F5", "Refresh", vk::F1 + 4, false, false, true},
    };
}

std::vector<Button> UsersScreen::hints() { return {Button{"Esc", "Back", vk::Escape, false, false, true}}; }

void UsersScreen::add_user() {
    if (!may_change_members(*app)) return;
    App* a = app;
    UsersScreen* self = this;
    auto staff = std::make_shared<std::vector<cloud::Staff>>();
    a->busy(
        "Reading office staff",
        [a, staff] {
            // Without the staff list the login is typed instead.
            try {
                *staff = a->cloud->office_staff();
            } catch (const std::exception&) {
                // A failed staff read leaves the list empty, and the form then falls back to a
                // typed login.
                staff->clear();
            }
        },
        [a, self, staff] {
            if (on_stack(a, self)) self->add_user_form(*staff);
        },
        nullptr);
}

void UsersScreen::add_user_form(const std::vector<cloud::Staff>& staff) {
    App* a = app;
    UsersScreen* self = this;
    const std::string company = a->online_company_id;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = "Give access to " + a->books.info.name;
    f->popup = true;
    f->box_width = 700;
    f->confirm = "Give access?";
    // A new member starts with the Data Entry role.
    f->values = {{"email", ""}, {"role", role_display_name("data_entry")}};
    f->notes = {"Only existing office staff logins can be added. Make new logins in the office software "
                "(Employees > Create user account)."};
    // Office administrators reach every company already: they are not offered.
    std::vector<Opt> offered;
    for (const cloud::Staff& s : staff) {
        if (s.role == "admin") continue;
        Opt o;
        o.text = s.email;
        o.detail = s.full_name;
        offered.push_back(o);
    }
    Field email = form_field("email", "Office login (e-mail)", CellKind::text, 320);
    email.list_title = "Office staff";
    // With staff to offer, the login cell switches to the rate kind with the staff as its options;
    // without staff it stays a plain text cell.
    if (!offered.empty()) {
        email.kind = CellKind::rate;
        email.options = [offered] { return offered; };
    }
    Field role = form_field("role", "Role in this company", CellKind::list, 260);
    role.options = member_role_options;
    role.list_title = "Roles";
    f->fields = {email, role};
    f->on_accept = [a, self, f, company](FormEditor&) {
        const std::string login = trim(f->values["email"]);
        const std::string key = role_from_display(f->values["role"]);
        // The check rejects a missing login or role before any request is sent.
        if (login.empty() || key.empty()) throw std::runtime_error("Pick the login and a role");
        if (!may_change_members(*a)) return;
        a->busy(
            "Giving access", [a, company, login, key] { a->cloud->add_member(company, login, key); },
            [a, self, f] {
                // The form is retired only on success. On failure it stays open with the error
                // text set by the handler below.
                a->retire(f);
                if (on_stack(a, self)) self->load();
                a->message("Access given");
            },
            [a, f](const std::string& text) {
                f->error = text;
                a->invalidate();
            });
    };
    a->push(std::move(form));
}

void UsersScreen::choose_role(const cloud::Member& member) {
    App* a = app;
    UsersScreen* self = this;
    const std::string company = a->online_company_id;
    // The email and user id are copied because a reload replaces members, which would leave a
    // reference dangling.
    const std::string email = member.email;
    const std::string user = member.user_id;
    MenuPairs rows;
    for (const Opt& o : member_role_options()) {
        const std::string key = role_from_display(o.text);
        rows.emplace_back(o.text, [a, self, company, email, key] {
            // The menu closes before the permission check and the background call.
            a->pop();
            if (!may_change_members(*a)) return;
            // A role change uses the same add_member call as adding, with the member's email and
            // the new key.
            a->busy(
                "Changing role", [a, company, email, key] { a->cloud->add_member(company, email, key); },
                [a, self] {
                    if (on_stack(a, self)) self->load();
                },
                nullptr);
        });
    }
    rows.emplace_back("Remove from this company", [a, self, company, user] {
        a->pop();
        if (!may_change_members(*a)) return;
        // Removal asks for confirmation first and identifies the member by user id rather than by
        // email.
        a->confirm("Remove this user?", [a, self, company, user] {
            a->busy(
                "Removing user", [a, company, user] { a->cloud->remove_member(company, user); },
                [a, self] {
                    if (on_stack(a, self)) self->load();
                },
                nullptr);
        });
    });
    a->push(std::make_unique<MenuScreen>(*a, "Role for " + email, rows, 1));
}
