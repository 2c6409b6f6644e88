/*
 * Installs factories in the App's config and help hooks, each call building a fresh screen.
 */
#include "app/app_screens.h"

#include "app/app.h"
#include "app/config_screen.h"
#include "app/help_screen.h"

void install_app_screens(App& app) {
    app.hooks.config = [](App& a, Screen& s) -> std::unique_ptr<Screen> { return make_config(a, &s); };
    app.hooks.help = [](App&) -> std::unique_ptr<Screen> { return make_help(); };
}
