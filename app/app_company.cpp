#include <exception>
#include <map>

#include "app/app.h"
#include "core/dates.h"

namespace {

// The financial year that holds the later of the books-begin and working dates, starting no
// earlier than the books begin.
std::pair<int32_t, int32_t> current_period(int32_t fy_from, int32_t books_from, int32_t today) {
    const int32_t d = std::max(books_from, today);
    const int32_t md = fy_from % 10000;
    int32_t s = (d / 10000) * 10000 + md;
    if (s > d) s -= 10000;
    const int32_t from = std::max(books_from, s);
    const int32_t to = add_days((s / 10000 + 1) * 10000 + md, -1);
    return {from, to};
}

const std::map<std::string, std::string>& permission_words() {
    static const std::map<std::string, std::string> words = {
        {"view_reports", "view reports"},
        {"enter_vouchers", "enter vouchers"},
        {"alter_vouchers", "alter saved vouchers"},
        {"delete_vouchers", "delete or cancel vouchers"},
        {"manage_masters", "create or alter masters"},
        {"import_data", "import data"},
        {"restore_data", "restore data"},
        {"backup_data", "take backups"},
        {"manage_users", "manage users"},
        {"alter_company", "alter company details"},
    };
    return words;
}

// Opening books of this many vouchers builds their kept totals behind a wait box: it takes more
// than a moment, and nothing would be drawn meanwhile.
constexpr int64_t kPrepareBehindWaitBox = 10000;

}  // namespace

void App::prepare_company(const std::string& path, std::function<void()> open) {
    Db probe;
    const Books::OpeningBuilds builds = Books::opening_builds(probe, path, kPrepareBehindWaitBox);
    if (!builds) {
        // The open goes on with the connection that looked: the file's layout is read once.
        struct Handed {
            App& app;
            Handed(App& a, Db& db, const std::string& file) : app(a) {
                app.prepared_db = &db;
                app.prepared_path = file;
            }
            ~Handed() { app.prepared_db = nullptr; }
        } handed(*this, probe, path);
        open();
        return;
    }
    // The work reads and writes the file through its own books, never the App's: the UI thread
    // keeps those (closed, or another company's) while the wait box is up. It begins once the
    // box is on the screen, so the list is never left frozen without a word.
    busy(
        builds.lasting_ids ? "Preparing the books of " + builds.company + " for this version - once only"
                           : "Building the company's totals (only this once)",
        [path] {
            Books prepared;
            prepared.open(path);
        },
        std::move(open), nullptr, {}, "", "Reading the vouchers on this PC - this can take a moment", true);
}

void App::open_company(const std::string& path, const OnlineLink& link) {
    try {
        books.close();
        company_open = false;
        login_user.clear();
        login_role.clear();
        online_company_id = link.id;
        online_role = link.role;
        permissions = link.permissions;
        if (prepared_db && prepared_path == path)
            books.open(path, *prepared_db);
        else
            books.open(path);
        sync_error = false;
        last_sync_error.clear();
        if (hooks.documents_cleared) hooks.documents_cleared(*this);
        // A local open leaves no online link behind; an online copy keeps the one it came with.
        if (link.id.empty() && !books.meta("sync_company").empty()) books.set_meta("sync_company", "");
        const bool needs_login = hooks.login_required && hooks.login_required(books);
        if (!needs_login) {
            enter_company();
            return;
        }
        retire_all();
        if (hooks.company_list) push(hooks.company_list(*this));
        if (hooks.login) {
            push(hooks.login(*this));
        } else {
            throw std::runtime_error("This company needs a login, which this version cannot show yet");
        }
    } catch (const std::exception& e) {
        if (!company_open) {
            books.close();
            retire_all();
            if (hooks.company_list) push(hooks.company_list(*this));
        }
        message(e.what(), true);
    }
}

void App::enter_company() {
    books.permission_hook = [this](const std::string& right) { require(right); };
    company_open = true;
    show_hidden = false;
    auto [from, to] = current_period(books.info.fy_from, books.info.books_from, books.today);
    period_from = from;
    period_to = to;
    retire_all();
    if (hooks.home) push(hooks.home(*this));
    invalidate();
    if (books.data_version() < Books::kDataVersion && hooks.offer_upgrade) hooks.offer_upgrade(*this);
}

void App::login_done(const std::string& user, const std::string& role) {
    set_login(user, role);
    enter_company();
    message("Welcome, " + user + " (" + (hooks.role_label ? hooks.role_label(role) : role) + ")");
}

void App::set_login(const std::string& user, const std::string& role) {
    login_user = user;
    login_role = role;
    online_company_id.clear();
    online_role = role;
    permissions = hooks.role_permissions ? hooks.role_permissions(role) : std::set<std::string>{};
}

void App::shut_company() {
    books.close();
    books.permission_hook = nullptr;
    company_open = false;
    show_hidden = false;
    online_company_id.clear();
    online_role.clear();
    permissions.clear();
    login_user.clear();
    login_role.clear();
    if (hooks.documents_cleared) hooks.documents_cleared(*this);
    retire_all();
    if (hooks.company_list) push(hooks.company_list(*this));
    invalidate();
}

void App::require(const std::string& permission) const {
    if (online_company_id.empty() && login_role.empty()) return;
    if (permissions.count(permission)) return;
    auto it = permission_words().find(permission);
    throw std::runtime_error("Your role (" + role_display_name(online_role) + ") cannot " +
                             (it == permission_words().end() ? permission : it->second) + " in this company");
}

std::pair<int32_t, int32_t> period_for(int32_t fy_from, int32_t books_from, int32_t today) {
    return current_period(fy_from, books_from, today);
}
