#pragma once
// The program's App over a manual window with a company whose year holds the fixture
// statements (April and May 2026, the year a new company starts in), its bank and suspense
// ledgers, and the bank statement import installed, for tests that drive the import as the
// user does.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "app/popup_screens.h"
#include "app/table_preview.h"
#include "bank/bank_import_screens.h"
#include "platform/manual_window.h"
#include "reports/report_screen.h"
#include "tests/support/master_app.h"
#include "tests/support/temp_folder.h"

inline std::string bank_fixture(const std::string& name) { return std::string(BEXLA_TEST_DATA) + "/bank/" + name; }

struct BankApp {
    int64_t bank = 0, suspense = 0;  // set while the fixture below is made
    MasterApp master;
    App& app = master.app;
    ManualWindow& window = master.window;
    TempFolder& dir = master.co.dir;

    // prepare changes the books before the App opens them.
    explicit BankApp(const std::function<void(Books&)>& prepare = {})
        : master([&](CompanyFixture& co) {
              bank = co.ledger("SBI Current", "Bank Accounts");
              suspense = co.ledger("Suspense", "Suspense A/c");
              if (prepare) prepare(co.books);
          }) {
        install_report_screens(app);
        install_bank_import(app);
        unsetenv("SZ_PICK_FILE");
    }
    ~BankApp() { unsetenv("SZ_PICK_FILE"); }
    BankApp(const BankApp&) = delete;
    BankApp& operator=(const BankApp&) = delete;

    Books& books() { return app.books; }
    FormEditor* form() { return dynamic_cast<FormEditor*>(app.top()); }
    TablePreview* preview() { return dynamic_cast<TablePreview*>(app.top()); }
    ConfirmBox* question() { return dynamic_cast<ConfirmBox*>(app.top()); }
    ProgressScreen* progress() { return dynamic_cast<ProgressScreen*>(app.top()); }
    void key(int32_t code, bool ctrl = false, bool alt = false) { app.key(Key{code, 0, ctrl, alt, false}); }
    void type(char16_t ch) { app.key(Key{0, ch, false, false, false}); }

    // Runs posted work until the background step has ended (its wait box is gone).
    bool settle() {
        for (int i = 0; i < 20000; ++i) {
            window.run_posted();
            if (!dynamic_cast<WaitScreen*>(app.top())) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Imports the file as if the user picked it from the Import menu, and waits for the read.
    bool import(const std::string& path) {
        setenv("SZ_PICK_FILE", path.c_str(), 1);
        app.hooks.import_bank_statement(app);
        return settle();
    }
    // Types the text into the form's field and commits it as Enter does; false when refused.
    bool set(const std::string& key, const std::string& text) { return master.set(key, text); }
    // Ctrl+A: accepts a form at once (the import's forms ask nothing) or saves a preview.
    void accept() { key('A', true); }
    int64_t count(const std::string& sql) { return books().db.scalar(sql.c_str()); }
};
