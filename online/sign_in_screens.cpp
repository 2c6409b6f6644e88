/*
 * Builds the sign-in form, the two-step code form, and the closing step that loads the office
 * profile and company list. Each accept handler first checks the typed values, throwing a message,
 * then runs the network call through App::busy. That call has a background part, a completion
 * part, and an error part made by show_on. Sign-in either finishes at once or, when the client
 * reports a pending second factor, hands over to the code form. Both paths end in finish_sign_in,
 * which saves the session and replaces every screen with the company list.
 */
#include "online/sign_in_screens.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "core/text_fold.h"
#include "online/office_client.h"
#include "online/online_session.h"

namespace {

// A failure of a step started from a form shows on that form, which stays open.
std::function<void(const std::string&)> show_on(App* a, FormEditor* form) {
    // The error goes to the form's own error line when there is a form. invalidate redraws so the
    // text appears.
    return [a, form](const std::string& text) {
        if (form) {
            form->error = text;
        } else {
            a->message(text, true);
        }
        a->invalidate();
    };
}

// The digits of a typed code: spaces, hyphens and anything else are dropped.
std::string code_digits(const std::string& typed) {
    // Example: "123 456" gives "123456", while "12-34" gives "1234", which the length check then
    // rejects.
    std::string digits;
    for (char c : typed)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

std::string signed_in_text(const std::string& full_name, const std::string& email, bool admin) {
    // The full name is shown when known, otherwise the e-mail address.
    return "Signed in as " + (full_name.empty() ? email : full_name) + (admin ? " (office administrator)" : "");
}

}  // namespace

std::unique_ptr<FormEditor> make_sign_in(App& app) {
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = "Sign in";
    f->popup = true;
    f->box_width = 680;
    f->confirm = "";
    f->notes = {"Not used in Bexla ERP.",
                "Forgot the password? Use 'Forgot password' in the office software or ask the office administrator."};
    f->values = {{"email", ""}, {"pw", ""}};
    f->fields.push_back(form_field("email", "Login e-mail", CellKind::text, 300));
    Field pw = form_field("pw", "Password", CellKind::text, 300);
    pw.masked = true;
    f->fields.push_back(pw);
    App* a = &app;
    f->on_accept = [a, f](FormEditor&) {
        const std::string email = trim(f->values["email"]);
        // The password goes exactly as typed: blanks around it are part of it.
        const std::string password = f->values["pw"];
        // Empty fields stop here, before any network call.
        if (email.empty() || password.empty()) throw std::runtime_error("Enter e-mail and password");
        a->busy(
            "Signing in", [a, email, password] { a->cloud->sign_in(email, password); },
            [a, f] {
                // An empty pending_factor means the office asked for no second step.
                if (a->cloud->pending_factor.empty()) {
                    finish_sign_in(a, f);
                    return;
                }
                // The code form takes the sign-in form's place.
                a->retire(f);
                a->push(make_code_form(*a));
            },
            show_on(a, f));
    };
    return form;
}

std::unique_ptr<FormEditor> make_code_form(App& app) {
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    f->title = "Two-step verification";
    f->popup = true;
    f->box_width = 620;
    f->confirm = "";
    f->notes = {"Open your authenticator app (the same one you use for the office software) and type the current code."};
    f->values = {{"code", ""}};
    f->fields.push_back(form_field("code", "6-digit code", CellKind::text, 120));
    App* a = &app;
    f->on_accept = [a, f](FormEditor&) {
        const std::string code = code_digits(f->values["code"]);
        // Exactly six digits must remain after other characters are dropped.
        if (code.size() != 6) throw std::runtime_error("Type the 6 digits shown in the authenticator app");
        a->busy(
            "Checking the code", [a, code] { a->cloud->verify_code(code); }, [a, f] { finish_sign_in(a, f); },
            show_on(a, f));
    };
    return form;
}

void finish_sign_in(App* app, FormEditor* form) {
    App* a = app;
    // Shared so the background part can fill the list and the completion part can read it, each
    // lambda holding its own pointer.
    auto list = std::make_shared<std::vector<cloud::Company>>();
    a->busy(
        "Opening your companies",
        [a, list] {
            cloud::Client& client = *a->cloud;
            try {
                // The profile is read before the companies; either failure clears the tokens.
                client.load_me();
                *list = client.my_companies();
            } catch (...) {
                // A sign-in that cannot read its companies leaves nobody signed in.
                client.access_token.clear();
                client.refresh_token.clear();
                // Rethrowing hands the failure to show_on, so the form shows it.
                throw;
            }
        },
        [a, list] {
            a->online_companies = *list;
            // offline is cleared before save_session, so the session is written as signed in
            // rather than deleted as signed out.
            a->offline = false;
            save_session(*a);
            // Every screen, the form included, is retired before the company list is pushed. The
            // list appears only when the hook is set.
            a->retire_all();
            if (a->hooks.company_list) a->push(a->hooks.company_list(*a));
            a->message(signed_in_text(a->session_name, a->session_email, a->session_admin));
        },
        show_on(a, form));
}
