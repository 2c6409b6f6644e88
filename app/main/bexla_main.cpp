// Bexla ERP: start-up, the window's event loop and shutdown.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "app/app_screens.h"
#include "app/calculator.h"
#include "company/backup_restore.h"
#include "company/users_hooks.h"
#include "app/theme.h"
#include "bank/bank_import_screens.h"
#include "company/company_screens.h"
#include "company/navigation.h"
#include "core/hsn_list.h"
#include "gst/gst_reports_install.h"
#include "gst/gstin_fetch.h"
#include "interchange/tally_export.h"
#include "interchange/tally_import_screens.h"
#include "interchange/import_menu.h"
#include "masters/master_screens.h"
#include "online/online_screens.h"
#include "online/online_session.h"
#include "platform/crash_log.h"
#include "print/report_export.h"
#include "platform/program_folders.h"
#include "platform/program_resources.h"
#include "platform/sdl_window.h"
#include "print/print_settings_form.h"
#include "reports/report_screen.h"
#include "tools/auto_entry_menu.h"
#include "vouchers/voucher_screen.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const std::string folder = program_folder();
    set_crash_log_path((fs::path(folder) / "crash.log").string());
    install_crash_handlers();
    // The crash log path is set before the handlers are installed, so a crash from here on is
    // written to crash.log in the program folder rather than to an unset path.
    set_window_thread();

    auto window = make_sdl_window("Bexla ERP");
    App app(*window);
    hsn_load_packed(program_resource("HSNSAC"));
    app.set_folders(folder);
    // Settings are read before set_theme, which takes app.theme and app.dark as they stand after
    // this call.
    app.read_settings();
    set_theme(app.theme, app.dark);
    app.session_path = (fs::path(appdata_folder()) / "BexlaERP" / "session.dat").string();
    // Each install call gets the same App and runs once, in this order, before the first screen is
    // pushed and before the event loop starts.
    install_app_screens(app);
    install_navigation(app);
    install_calculator(app);
    install_user_hooks(app);
    install_backup_restore(app);
    install_company_screens(app);
    install_master_screens(app);
    install_report_screens(app);
    install_voucher_screens(app);
    install_print_screens(app);
    install_report_export(app);
    install_gst_reports();
    install_gstin_fetch(app);
    install_tally_export(app);
    install_tally_import(app);
    install_import_menu(app);
    install_bank_import(app);
    install_auto_entry(app);
    install_online(app);
    install_online_screens(app);
    // The first screen is the company list only where an installed module has set that hook;
    // otherwise nothing is pushed here.
    if (app.hooks.company_list) app.push(app.hooks.company_list(app));
    window->set_timer(App::kSyncTimer, 20000);
    // Scans for "--play" followed by a file name; i + 1 < argc keeps a trailing "--play" with no
    // argument from reading past argv, and each such pair found loads a script.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--play") app.load_key_script(argv[i + 1]);
    // The script timer is started only when loading left a non-empty script to play.
    if (!app.script.empty()) window->set_timer(App::kScriptTimer, 30);
    const int code = window->run(app);
    // The books are closed only after run has returned, and the loop's exit code becomes the
    // program's.
    app.books.close();
    return code;
}
