#pragma once
// The program's App over a manual window with the company and office screens installed, its
// office client pointed at an office stub on 127.0.0.1, and the company list on the stack.
#include <chrono>
#include <string>
#include <thread>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/menu_screen.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "company/company_select.h"
#include "online/office_client.h"
#include "online/online_screens.h"
#include "online/online_session.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/background_steps.h"
#include "tests/support/office_stub.h"
#include "tests/support/temp_folder.h"

struct OnlineApp {
    OfficeStub office;
    TempFolder dir;
    ManualWindow window;
    App app{window};

    OnlineApp() {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        app.session_path = dir.file("session.dat");
        set_crash_log_path(dir.file("crash.log"));
        set_theme("Bexla", false);
        install_company_screens(app);
        install_online(app);
        install_online_screens(app);
        office.connect(*app.cloud);
        app.push(app.hooks.company_list(app));
    }
    ~OnlineApp() { settle(); }

    // Runs the background steps and their completions until none is left: no wait box on the
    // stack, no step holding the books, no sync round on its way and nothing posted, for a
    // while. A round still talking to the office posts nothing until it ends, however long a
    // busy machine makes it.
    bool settle() {
        int quiet = 0;
        return run_until(window, [&] {
            bool waiting = app.books_held() || app.sync_running || window.posted_waiting() > 0;
            for (const auto& s : app.screens) waiting = waiting || s->title() == "Please wait";
            quiet = waiting ? 0 : quiet + 1;
            return quiet >= 30;
        });
    }

    void key(int vk, bool ctrl = false, bool alt = false) { app.key(Key{vk, 0, ctrl, alt, false}); }
    void type(const std::string& text) {
        for (char c : text) app.key(Key{0, static_cast<char16_t>(static_cast<unsigned char>(c)), false, false, false});
    }
    // Ctrl+A accepts a form at once.
    void accept() { key('A', true); }
    std::string top_title() { return app.top() ? app.top()->title() : std::string(); }
    FormEditor* form() { return dynamic_cast<FormEditor*>(app.top()); }
    MenuScreen* menu() { return dynamic_cast<MenuScreen*>(app.top()); }
    CompanySelect* list() { return dynamic_cast<CompanySelect*>(app.top()); }

    // Signs in through the forms; code is typed into the two-step form when one comes.
    void sign_in(const std::string& email, const std::string& password, const std::string& code = "") {
        app.push(app.hooks.sign_in(app));
        form()->values["email"] = email;
        form()->values["pw"] = password;
        accept();
        settle();
        if (!code.empty() && top_title() == "Two-step verification") {
            form()->values["code"] = code;
            accept();
            settle();
        }
    }
    RecordingCanvas paint() {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        return c;
    }
};
