#pragma once
// Wires the screens of the framework itself into the App's hooks: the F12 configuration and
// the keyboard Help.
class App;

void install_app_screens(App& app);
