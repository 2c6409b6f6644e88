#pragma once
// The one application object: the window, the screen stack with its retired list, the
// message line, theme and settings, the open books, background and progress steps.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/key_script.h"
#include "app/keys.h"
#include "app/screen.h"
#include "core/books.h"
#include "core/gst_records.h"
#include "core/online_records.h"
#include "platform/window.h"

class Painter;
class ProgressScreen;
namespace cloud {
class Client;
}
struct BackgroundJob;

// A rectangle of the last paint and the button it stands for. Codes -1, -2 and -3 are the
// window buttons minimise, close and maximise/restore.
struct ClickZone {
    Rect rect;
    Button button;
};

// The online company a copy belongs to: its id (empty for a local company), the role and
// rights the office gave this login.
struct OnlineLink {
    std::string id;
    std::string role;
    std::set<std::string> permissions;
};

// Screens of the subsystems above the shell, reached through these hooks so the shell does
// not depend on them. Each is set once at start-up; an unset hook is not offered.
struct AppHooks {
    std::function<std::unique_ptr<Screen>(App&)> company_list;
    std::function<std::unique_ptr<Screen>(App&)> help;
    std::function<void(App&)> company_menu;
    std::function<void(App&)> data_menu;
    std::function<void(App&)> import_menu;
    // Home's "Import (Excel, Bank Statement)" menu, and the bank statement import it offers.
    std::function<void(App&)> import_tools_menu;
    std::function<void(App&)> import_bank_statement;
    // Home's "Auto Entry" menu of the auto entry tools.
    std::function<void(App&)> auto_entry_menu;
    std::function<void(App&)> switch_company;
    std::function<std::unique_ptr<Screen>(App&, bool alter)> company_form;
    std::function<std::unique_ptr<Screen>(App&)> period;
    std::function<std::unique_ptr<Screen>(App&)> goto_screen;
    std::function<std::unique_ptr<Screen>(App&)> features;
    std::function<std::unique_ptr<Screen>(App&, Screen&)> config;
    std::function<void(App&)> shut_company;
    std::function<void(App&)> after_key;   // the sync round's "changes waiting" check
    std::function<void(App&)> sync_now;
    std::function<void(App&)> exit_company_menu;  // Alt+F1 at Home
    std::function<std::unique_ptr<Screen>(App&)> home;
    // Company logins: whether the open books need one, the login form, a role's rights.
    std::function<bool(Books&)> login_required;
    std::function<std::unique_ptr<Screen>(App&)> login;
    std::function<std::set<std::string>(const std::string& role)> role_permissions;
    std::function<std::string(const std::string& role)> role_label;
    std::function<void(App&)> offer_upgrade;
    // Forgets downloaded documents that wait to be applied (a company closes or opens).
    std::function<void(App&)> documents_cleared;
    // The calculator line: opened over an editor's number cell (or with no target), and
    // given every key while it is open.
    std::function<void(App&, Screen* editor, const std::string& cell, const std::string& text)> open_calculator;
    std::function<void(App&, const Key&)> calculator_key;
    // Draws the calculator panel while it is open.
    std::function<void(App&, Painter&, int W, int H)> draw_calculator;
    // Copies what a finished background step wrote for the screens (the online session).
    std::function<void(App&)> snapshot_status;
    // A master's creation (id 0) or alteration form; done receives the saved master's name.
    std::function<std::unique_ptr<Screen>(App&, const std::string& kind, int64_t id,
                                          std::function<void(const std::string&)> done, const std::string& name)>
        master_form;
    // Fetches a GSTIN's registration details from the GST portal in a form of its own; done
    // runs on the UI thread only after a successful fetch.
    std::function<void(App&, const std::string& gstin, std::function<void(const GstinDetails&)> done)> gstin_fetch;
    // Opens the master of that kind named in a field (Ctrl+Enter on a list field).
    std::function<void(App&, const std::string& kind, const std::string& name)> open_field_master;
    // Draws the open company's information panel into a column (menus docked beside Home).
    std::function<void(Painter&, App&, int x, int width, int top, int bottom)> draw_company_panel;
    // The pick list of the masters of a kind (ledger, group, item ...), for the master pickers.
    std::function<std::vector<Opt>(Books&, const std::string& kind)> master_options;
    // A restored company and the office: whether the office sign-in is usable now, and, on Yes
    // to putting it online, opening the restored books.db and uploading it as a restored one.
    std::function<bool(App&)> online_ready;
    std::function<void(App&, const std::string& books_path)> upload_restored;
    // Moves the open local company online (the online company screens).
    std::function<void(App&)> upload_company;
    // What the menus and Go To open in the reports, vouchers and master grids: the report screen
    // of a request (core/report_records.h), the register of a voucher type (or of every type
    // of a base), a voucher screen (id 0: a new voucher of the type), the grid of several
    // masters of a kind, and the report catalogue in its order.
    std::function<std::unique_ptr<Screen>(App&, struct RQuery& query)> report_screen;
    std::function<void(App&, const std::string& vtype)> vtype_register;
    std::function<std::unique_ptr<Screen>(App&, const std::string& vtype, int64_t id)> voucher_screen;
    std::function<std::unique_ptr<Screen>(App&, const std::string& kind, bool alter)> multi_master;
    // From a report: a new voucher of a type on a date (0: the current voucher date), and a new,
    // unsaved copy of a saved voucher. Each shows its own error and gives no screen on failure.
    std::function<std::unique_ptr<Screen>(App&, const std::string& vtype, int32_t date)> new_voucher;
    std::function<std::unique_ptr<Screen>(App&, int64_t id)> duplicate_voucher;
    // The print and export menus of a report (the table as shown, or its selected lines).
    std::function<void(App&, const struct ReportPrint& request)> print_report;
    // With rows, the table is a long list's frame and its first part's rows are read from them.
    std::function<void(App&, const struct RTable& table, std::shared_ptr<const struct ReportRows> rows)> export_report;
    // The Tally XML import form over the open company, or (new_company) the prompt that first
    // makes a company for the import.
    std::function<void(App&, bool new_company)> tally_xml_import;
    // The form that imports from a running Tally, into the open company or a new one.
    std::function<void(App&, bool new_company)> tally_live_import;
    // The Print Settings menu (from the company menu and a print form).
    std::function<void(App&)> print_settings;
    // The print menu of one voucher: built in memory by the voucher screen, or a stored one by
    // its id (after saving, when its type prints after saving).
    std::function<void(App&, const struct Voucher& voucher)> print_voucher;
    std::function<void(App&, int64_t id)> print_voucher_id;
    // The data menu's Export to Tally: writes the open company's Tally files and says so.
    std::function<void(App&)> export_to_tally;
    struct ReportEntry {
        std::string title, key, arg, group;  // arg: the voucher type of a register entry
    };
    std::function<std::vector<ReportEntry>()> report_catalogue;
    // The office for the company screens: the sign-in form, the members of the open online
    // company, creating a company online (moving one online is upload_company), opening an online
    // company, signing out, writing the session file, and (on a background thread holding the
    // App lock) reading the signed-in user and his companies.
    std::function<std::unique_ptr<Screen>(App&)> sign_in;
    std::function<std::unique_ptr<Screen>(App&)> online_users;
    // then (may be empty) runs once the new company is open, as a new-company import wants.
    std::function<void(App&, const CompanyInfo& info, std::function<void()> then)> create_online_company;
    std::function<void(App&, const ::cloud::Company& company)> open_online;
    std::function<void(App&)> sign_out;
    std::function<void(App&)> save_session;
    std::function<std::vector<::cloud::Company>(App&)> read_online_companies;
};

class App : public WindowHandler {
public:
    struct StepState {
        int32_t done = 0;
        int32_t total = 0;
        std::string note;
    };

    // Timer ids.
    static constexpr int kMessageTimer = 1;
    static constexpr int kSyncSoonTimer = 2;
    static constexpr int kSyncTimer = 3;
    static constexpr int kWaitTimer = 4;
    static constexpr int kScriptTimer = 6;
    static constexpr int kProgressTimer = 7;
    // Runs once input has paused: folds the books' write-ahead log back into the file.
    static constexpr int kIdleTimer = 8;
    static constexpr int kIdleMs = 3000;

    explicit App(Window& window);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // --- start-up ---
    // Sets the folders from the program folder and reads the settings file over them.
    void set_folders(const std::string& program_folder);
    void read_settings();
    void save_settings();
    void set_data_path(const std::string& path, bool save);
    // Queues the keys of a script file; the marker file is the script path + ".done".
    void load_key_script(const std::string& path);

    // --- keys, clicks and the screen stack ---
    void key(const Key& k);
    bool global_key(const Key& k);
    void click(int x, int y);
    void push(std::unique_ptr<Screen> screen);
    void pop();
    void pop_to_bottom();
    void retire_all();
    // Takes one screen out of the stack wherever it stands; false when it is not there.
    bool retire(Screen* screen);
    Screen* top() const { return screens.empty() ? nullptr : screens.back().get(); }
    void confirm(const std::string& question, std::function<void()> yes, std::function<void()> no = {});
    void confirm_leave(const std::string& question, std::function<void()> yes);
    void message(const std::string& text, bool error = false);
    bool at_home() const;
    bool can(const std::string& permission) const;
    bool any_editing() const;
    void invalidate() { window.invalidate(); }
    void set_maximized(bool on);
    void quit();
    // Asks "Quit Bexla ERP?" and quits on yes.
    void ask_quit();

    // --- companies ---
    // Closes what is open and opens that company's books.db: into Home, or to the login form
    // when it has active users. An online company is opened with its link (id, role and
    // rights), which the open keeps; a local open has none. Never throws.
    void open_company(const std::string& path, const OnlineLink& link = {});
    // Runs `open` (which opens the company at `path`) at once, or first builds what opening the
    // file would build that takes longer the more vouchers it holds (kept totals, the indexes they
    // search by: a file from an earlier build) behind a wait box, on a connection of its own.
    void prepare_company(const std::string& path, std::function<void()> open);
    void enter_company();
    void login_done(const std::string& user, const std::string& role);
    void set_login(const std::string& user, const std::string& role);
    void shut_company();
    // The permission hook of the books: throws the refusal when the right is not held.
    void require(const std::string& permission) const;

    // --- settings, theme, sounds ---
    void sound(int kind);

    // --- long work ---
    // False when no thread could be started (the message line says so; nothing runs).
    bool run_in_background(std::function<void()> work, std::function<void()> done, bool take_lock);
    // The wait box shows the title, and under it `note`: what kind of work it is (work online says
    // so). With `stop` set, Esc on the wait box asks `stop_question`; Yes calls stop on this
    // thread (the work is expected to give up soon and fail). With `once_shown` the work begins
    // only after a paint has drawn the wait box, so the user reads what is happening before the
    // wait.
    void busy(const std::string& title, std::function<void()> work, std::function<void()> done,
              std::function<void(const std::string&)> fail, std::function<void()> stop = {},
              const std::string& stop_question = "", const std::string& note = "This can take a moment",
              bool once_shown = false);
    void progress(const std::string& title, std::function<bool(StepState&)> step, std::function<void()> done,
                  std::function<void()> fail, const std::string& stop_question);
    void progress_tick();
    // True while a background step holds the books: the UI thread must not touch them.
    bool books_held() const { return books_in_use.load(); }

    // --- painting ---
    void paint(Canvas& canvas);

    // WindowHandler
    void on_key(const KeyPress& k) override;
    void on_click(int device_x, int device_y) override;
    void on_wheel(int notches) override;
    void on_timer(int id) override;
    void on_paint(Canvas& canvas) override;
    void on_close() override;

    uint32_t ticks() const { return window.ticks(); }

    Window& window;
    AppHooks hooks;
    Books books;
    bool company_open = false;
    std::string data_path, exports_path, backups_path, program_folder, settings_path;
    int32_t period_from = 0, period_to = 0;
    std::vector<std::unique_ptr<Screen>> screens;
    int32_t content_width = 1084, content_height = 690;
    bool show_hidden = false;
    std::string theme = "Bexla";
    bool dark = false;
    bool sounds = true;
    std::vector<std::unique_ptr<Screen>> retired;
    std::string message_text;
    uint32_t message_until = 0;
    bool message_error = false;
    // When the message was given and how long one line of it shows: a message wrapped over
    // several lines shows that many times as long.
    uint32_t message_from = 0;
    int message_ms = 0;
    std::vector<ClickZone> zones;
    // The exclusive lock of background steps.
    std::mutex lock;
    // Company login and the online company's role and rights (a local login fills them too).
    std::string login_user, login_role;
    std::string online_company_id;
    std::string online_role;
    std::set<std::string> permissions;
    std::string session_path;
    bool calc_open = false;
    // The last sync round or apply failed, and its text.
    bool sync_error = false;
    std::string last_sync_error;

    // --- the online session (set and used by online/ through the hooks) ---
    // No sign-in has completed in this run: no round runs and nothing is downloaded.
    bool offline = true;
    std::vector<::cloud::Company> online_companies;
    bool sync_running = false;
    // The office refused an upload: the unsent changes are kept and no round runs for this
    // company until it is opened again.
    bool sync_stopped = false;
    std::vector<docsync::Doc> pulled_docs;
    int64_t pulled_rev = 0;
    bool pulled_waiting = false;
    std::string upload_mode = "edit";   // "edit", or "import"/"restore" after a bulk load
    // The UI thread's copies of the client's sign-in (App lock free when copied).
    std::string session_email, session_name, session_user, session_refresh, session_server;
    bool session_admin = false;
    bool signed_in = false;
    // The office server's addresses and keys: settings of this PC, empty unless set.
    std::string office_auth_url, office_api_key, office_rpc_url, office_rpc_key;

    // The key script.
    std::vector<ScriptStep> script;
    size_t script_next = 0;
    std::string script_marker;
    std::string script_folder;  // where its meeting points are

    // The office client (declared last: from here on, in this class, `cloud` names it).
    std::shared_ptr<::cloud::Client> cloud;

private:
    // The connection prepare_company opened to the file it looked at, while its `open` runs:
    // the open of that file goes on with it.
    Db* prepared_db = nullptr;
    std::string prepared_path;

    bool work_running();
    void play_script();
    void draw_button_bar(Painter& p, int W, int H);
    void finish_background(BackgroundJob* job);

    std::atomic<bool> books_in_use{false};
    std::mutex threads_mutex;
    std::vector<std::thread> threads;
};

// The current period on entering a company: the financial year holding the later of the
// books-begin and working dates, starting no earlier than the books begin.
std::pair<int32_t, int32_t> period_for(int32_t fy_from, int32_t books_from, int32_t today);
// Display name of a role key.
std::string role_display_name(const std::string& role);
// The voucher type a function key names ("" for none).
std::string voucher_type_for_key(const Key& k, const std::string& current);
