#include "company/login_form.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/app.h"
#include "company/users.h"
#include "core/text_fold.h"

void LoginForm::escape() {
    App* a = app;
    if (!a) return;
    // The company was opened only to ask: nothing stays open when the user gives up.
    if (a->books.db.is_open()) a->books.close();
    a->pop();
    a->message("Company not opened");
}

bool LoginForm::extra_key(const Key& k) {
    if (k.ch == 0 && k.vk == 'Q' && k.ctrl && !k.alt) {
        escape();
        return true;
    }
    return FormEditor::extra_key(k);
}

void check_login_form(LoginForm& form, App& app) {
    // Repeated guessing is slowed down after five wrong tries in this form.
    if (form.failures > 4) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string role = users::check_login(app.books.db, form.values["user"], form.values["pw"]);
    if (role.empty()) {
        ++form.failures;
        form.values["pw"] = "";
        form.focus("pw");
        throw std::runtime_error("Wrong user name or password");
    }
    // The login is recorded under the name as it was created, whatever its letter case now.
    std::string name = trim(form.values["user"]);
    for (const users::User& u : users::list(app.books.db)) {
        if (lower(u.name) == lower(name)) {
            name = u.name;
            break;
        }
    }
    app.login_done(name, role);
}

std::unique_ptr<LoginForm> make_login(App& app) {
    auto form = std::make_unique<LoginForm>();
    LoginForm* f = form.get();
    f->title = "Login - " + app.books.info.name;
    f->popup = true;
    f->box_width = 600;
    f->value_x = 150;
    f->confirm = "";
    f->values = {{"user", ""}, {"pw", ""}};
    Field user;
    user.key = "user";
    user.label = "User name";
    user.kind = CellKind::text;
    user.width = 260;
    f->fields.push_back(user);
    Field pw;
    pw.key = "pw";
    pw.label = "Password";
    pw.kind = CellKind::text;
    pw.width = 260;
    pw.masked = true;
    f->fields.push_back(pw);
    f->notes = {"This company asks for a user name and password.", "Esc: back to Select Company."};
    f->show_notes = true;
    App* a = &app;
    f->on_accept = [a, f](FormEditor&) { check_login_form(*f, *a); };
    return form;
}
