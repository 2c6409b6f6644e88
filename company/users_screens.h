#pragma once
// The local users of the open company on screen: the "Users and Passwords" popup that lists
// them with a row to create one, and the form that creates, alters or deletes a user.
#include <memory>

#include "company/users.h"

class App;
class FormEditor;

// Pushes the menu; refuses a login whose role may not manage users.
void open_company_users(App& app);
// Pushes the form for a new user (user null) or for a copy of that user.
void user_form(App& app, const users::User* user);
