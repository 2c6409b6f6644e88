#pragma once
// One copy of the program on its own computer: its own data folder and manual window, the
// office client pointed at an office stub the copies share, and the rounds run as the program
// runs them (sync_now, its completion, apply_pulled).
#include <filesystem>
#include <functional>
#include <string>

#include "app/app.h"
#include "core/books.h"
#include "core/sync_outbox.h"
#include "online/office_client.h"
#include "online/online_session.h"
#include "platform/crash_log.h"
#include "platform/manual_window.h"
#include "platform/sound.h"
#include "tests/support/background_steps.h"
#include "tests/support/office_stub.h"
#include "tests/support/temp_folder.h"

struct OnlineCopy {
    TempFolder dir;
    ManualWindow window;
    App app{window};

    explicit OnlineCopy(OfficeStub& stub) {
        set_sound_output([](int, const std::string&) {});
        app.sounds = false;
        set_crash_log_path(dir.file("crash.log"));
        window.set_handler(&app);
        app.set_folders(dir.path().string());
        app.data_path = dir.file("Data");
        std::filesystem::create_directories(app.data_path);
        app.session_path = dir.file("cfg/session.dat");
        install_online(app);
        stub.connect(*app.cloud);
    }

    // Signs in as a finished sign-in does: tokens, profile, companies, online.
    void sign_in(const std::string& email, const std::string& password) {
        app.cloud->sign_in(email, password);
        app.cloud->load_me();
        app.online_companies = app.cloud->my_companies();
        app.offline = false;
        snapshot_status(app);
    }

    // Runs posted completions until the condition holds (background steps finish on their own).
    bool settle(const std::function<bool()>& done) { return run_until(window, done); }
    // One round: upload a batch, download what is newer and apply it when no form edits.
    bool round() {
        sync_now(app);
        return settle([this] { return !app.sync_running; });
    }
    // Opens the online company, downloading it when this computer has no copy yet; true once open.
    bool open(const std::string& company_id) {
        for (const cloud::Company& c : app.online_companies)
            if (c.id == company_id) open_online(app, c);
        return settle([this] { return app.company_open; });
    }
    bool join(const std::string& email, const std::string& password, const std::string& company_id) {
        sign_in(email, password);
        return open(company_id);
    }
    int64_t ledger(const std::string& name) {
        Ledger l;
        l.name = name;
        l.grp = app.books.group_by_name("Sundry Debtors")->id;
        return app.books.save_ledger(l);
    }
    int64_t outbox() { return docsync::outbox_count(app.books.db); }
};

// The office of a shop: Ravi owns the company, Meena is its accountant.
struct ShopOffice {
    OfficeStub stub;
    std::string company;
    ShopOffice() {
        stub.add_user("ravi@shop.in", "secret", "Ravi Kumar");
        stub.add_user("meena@shop.in", "pass2", "Meena");
        company = stub.add_company("ravi@shop.in", "Ravi Traders");
        stub.set_role(company, "meena@shop.in", "accountant");
    }
};
