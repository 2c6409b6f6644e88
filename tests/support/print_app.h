#pragma once
// The program's App over a manual window with a company open and the print screens installed.
#include <string>

#include "app/app.h"
#include "app/theme.h"
#include "core/books.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "print/print_settings_form.h"
#include "tests/support/temp_folder.h"

struct PrintApp {
    TempFolder dir;
    ManualWindow window;
    App app{window};
    PrintApp() {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        install_print_screens(app);
        CompanyInfo info;
        info.name = "Sharma Traders";
        app.open_company(Books::create_company(app.data_path, info, 0));
    }
};
