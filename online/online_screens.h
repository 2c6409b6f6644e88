#pragma once
// Wires the office screens into the App's hooks: the sign-in form, the members of the open
// online company, creating a company online, moving one online and re-reading the signed-in
// user's companies for the company list.
class App;

void install_online_screens(App& app);
