#pragma once
// The program's App over a manual window, its program folder a test's temporary folder, with
// the company, navigation and report screens installed and a books file open on the year
// 2026-27, for tests that open reports as the user reaches them.
#include <string>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/keys.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/navigation.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "reports/report_screen.h"
#include "tests/support/temp_folder.h"

struct ReportApp {
    ManualWindow window;
    App app{window};

    ReportApp(const TempFolder& dir, const std::string& books) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        install_app_screens(app);
        install_navigation(app);
        install_company_screens(app);
        install_report_screens(app);
        app.push(app.hooks.company_list(app));
        app.open_company(books);
        app.period_from = 20260401;
        app.period_to = 20270331;
    }

    // Opens the report of the request on the year, detailed (Alt+F5) when asked; null when it
    // cannot open.
    ReportScreen* open_report(RQuery q, bool detailed) {
        q.from = 20260401;
        q.to = 20270331;
        auto s = make_report_screen(app, q);
        if (!s) return nullptr;
        auto* report = static_cast<ReportScreen*>(s.get());
        app.push(std::move(s));
        if (detailed) app.key(Key{vk::F1 + 4, 0, false, true, false});
        return report;
    }
};
