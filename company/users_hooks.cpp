/*
 * Points the App's login, rights and role-label hooks at the users module; the login check reads
 * the open books' table.
 */
#include "company/users_hooks.h"

#include "app/app.h"
#include "company/users.h"

void install_user_hooks(App& app) {
    app.hooks.login_required = [](Books& books) { return users::login_required(books.db); };
    app.hooks.role_permissions = [](const std::string& role) { return users::permissions(role); };
    app.hooks.role_label = [](const std::string& role) { return users::role_label(role); };
}
