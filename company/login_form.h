#pragma once
// The login asked for when a company with active users is opened: a user name and a password
// over the company list. A right login enters the company as that user; Esc or Ctrl+Q closes
// the company's books again and goes back to the list.
#include <memory>

#include "app/form_editor.h"

class App;

class LoginForm : public FormEditor {
public:
    void escape() override;
    bool extra_key(const Key& k) override;

    int failures = 0;  // wrong logins given in this form so far
};

// Builds the form for the opened company; the caller pushes it.
std::unique_ptr<LoginForm> make_login(App& app);
// The accept hook: checks the name and password and enters the company on a right login;
// throws "Wrong user name or password" (the password emptied and focused) otherwise.
void check_login_form(LoginForm& form, App& app);
