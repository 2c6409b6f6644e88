#pragma once
// The program's App over a manual window with a real company open and the company and master
// screens installed, for tests that drive master forms as the user does.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/form_editor.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "company/company_screens.h"
#include "core/utf16.h"
#include "masters/ledger_form.h"
#include "masters/master_screens.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/recording_canvas.h"
#include "platform/sound.h"
#include "tests/support/company_fixture.h"

struct MasterApp {
    CompanyFixture co;
    ManualWindow window;
    App app{window};

    // prepare changes the books before the App opens them.
    explicit MasterApp(const std::function<void(CompanyFixture&)>& prepare = {}) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        window.set_handler(&app);
        app.set_folders(co.dir.path().string());
        set_crash_log_path(co.dir.file("crash.log"));
        set_theme("Bexla", false);
        if (prepare) prepare(co);
        co.books.close();
        install_company_screens(app);
        install_master_screens(app);
        app.open_company(co.file);
        last_under().clear();
    }

    Books& books() { return app.books; }
    FormEditor* form() { return dynamic_cast<FormEditor*>(app.top()); }
    ConfirmBox* question() { return dynamic_cast<ConfirmBox*>(app.top()); }
    const Ledger* ledger(const std::string& name) { return books().ledger_by_name(name); }
    int64_t ledger_id(const std::string& name) {
        const Ledger* l = ledger(name);
        return l ? l->id : 0;
    }
    // The form of the kind pushed through the App's hook; null when the hook gave none.
    FormEditor* open(const std::string& kind, int64_t id, std::function<void(const std::string&)> done = nullptr,
                     const std::string& name = "") {
        auto s = app.hooks.master_form(app, kind, id, std::move(done), name);
        if (!s) return nullptr;
        app.push(std::move(s));
        return form();
    }
    // Types the text into the field (or a grid's cell, "0:rate") and commits it as Enter does;
    // false when it was refused (the editor's error line says why).
    static bool set_in(Editor& e, const std::string& key, const std::string& text) {
        e.relayout();
        e.focus(key);
        e.edit = utf8_to_utf16(text);
        e.fresh = false;
        return e.commit(false);
    }
    bool set(const std::string& key, const std::string& text) { return set_in(*form(), key, text); }
    // Ctrl+A accepts at once, without "Accept?".
    void accept() { app.key(Key{'A', 0, true, false, false}); }
    bool drawn(const std::string& text) {
        RecordingCanvas c(1280, 800);
        app.paint(c);
        const auto& all = c.texts();
        return std::any_of(all.begin(), all.end(), [&](const auto& t) { return t.text == text; });
    }
};
