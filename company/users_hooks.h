#pragma once
// Connects the company users to the App: whether an opened company asks for a login, the
// rights of a role and its label.
class App;

void install_user_hooks(App& app);
