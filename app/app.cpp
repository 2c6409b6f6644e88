/*
 * Runs the shell around the screen stack. Window events become keys or clicks, and key() routes
 * each one to the calculator, the top screen or global_key's shortcuts, then to the after_key
 * hook. Screens leave the stack through a retired list. Timers drive the message line, sync
 * rounds, the wait box, progress steps, the key script and the idle checkpoint, and most of them
 * first check books_held, because a background thread may own the books. Settings are a small
 * Key=value file read and written here.
 */
#include "app/app.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/key_script.h"
#include "app/popup_screens.h"
#include "app/theme.h"
#include "core/text_fold.h"
#include "core/visible_text.h"
#include "platform/crash_log.h"
#include "platform/sound.h"

namespace fs = std::filesystem;

App::App(Window& w) : window(w) { set_theme(theme, dark); }

// The threads are swapped out under the mutex and joined outside it, so the mutex is not held
// while waiting on them.
App::~App() {
    // Background work must not outlive the object it reports to.
    std::vector<std::thread> running;
    {
        std::lock_guard<std::mutex> g(threads_mutex);
        running.swap(threads);
    }
    for (std::thread& t : running)
        if (t.joinable()) t.join();
    // Retired screens go first, then the stack is emptied from the top down, so each screen is
    // destroyed before the ones beneath it.
    retired.clear();
    while (!screens.empty()) screens.pop_back();
}

// --- start-up and settings ---

void App::set_folders(const std::string& folder) {
    program_folder = folder;
    // Each folder sits under the program folder; read_settings may then replace the data and
    // backup paths with its Data= and Backup= lines.
    data_path = (fs::path(folder) / "Data").string();
    exports_path = (fs::path(folder) / "Exports").string();
    backups_path = (fs::path(folder) / "Backups").string();
    settings_path = (fs::path(folder) / "BexlaERP.ini").string();
}

void App::read_settings() {
    std::ifstream in(settings_path, std::ios::binary);
    // A missing or unreadable settings file leaves every default in place.
    if (!in) return;
    std::string raw;
    char buffer[1024];
    // Lines longer than the buffer are read as several pieces, each taken as a line.
    while (in.getline(buffer, sizeof buffer) || in.gcount() > 0) {
        // getline sets failbit when it fills the buffer (1023 characters) before reaching a
        // newline, and clearing it lets the next piece be read. The loop condition also keeps a
        // last line with no newline, whose read sets eof but still leaves gcount above zero.
        const bool cut = in.fail() && !in.eof() && in.gcount() == static_cast<std::streamsize>(sizeof buffer - 1);
        if (cut) in.clear();
        const std::string line = trim(std::string(buffer));
        auto rest = [&](const char* key) -> const char* {
            const size_t n = std::char_traits<char>::length(key);
            return line.compare(0, n, key) == 0 ? line.c_str() + n : nullptr;
        };
        // Data= and Backup= need a value after the key, so an empty entry keeps the folder
        // set_folders gave; the other keys accept even an empty value. For example, "Dark=Yes"
        // turns dark mode on, while any Sounds= value other than "No" leaves sounds on.
        if (line.size() > 5 && rest("Data=")) data_path = line.substr(5);
        else if (line.size() > 7 && rest("Backup=")) backups_path = line.substr(7);
        else if (rest("Theme=")) theme = line.substr(6);
        else if (rest("Dark=")) dark = line.substr(5) == "Yes";
        else if (rest("Sounds=")) sounds = line.substr(7) != "No";
        else if (rest("OfficeAuth=")) office_auth_url = line.substr(11);
        else if (rest("OfficeKey=")) office_api_key = line.substr(10);
        else if (rest("OfficeRpc=")) office_rpc_url = line.substr(10);
        else if (rest("OfficeRpcKey=")) office_rpc_key = line.substr(13);
        // eof means the last piece has just been handled.
        if (in.eof()) break;
    }
}

void App::save_settings() {
    std::string text = "; Bexla ERP settings: the data and backup folders, theme, dark mode and sounds\r\n";
    text += "Data=" + data_path + "\r\n";
    text += "Backup=" + backups_path + "\r\n";
    text += "Theme=" + theme + "\r\n";
    text += std::string("Dark=") + (dark ? "Yes" : "No") + "\r\n";
    text += std::string("Sounds=") + (sounds ? "Yes" : "No") + "\r\n";
    // The office server is set up by hand on the PCs that use it; the others never see the keys.
    auto office = [&text](const char* key, const std::string& value) {
        if (!value.empty()) text += key + value + "\r\n";
    };
    office("OfficeAuth=", office_auth_url);
    office("OfficeKey=", office_api_key);
    office("OfficeRpc=", office_rpc_url);
    office("OfficeRpcKey=", office_rpc_key);
    // The file is rebuilt whole and truncated, so any line that is not one of these keys is
    // dropped.
    std::ofstream out(settings_path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("Cannot write " + settings_path);
    out << text;
    out.close();
    // close flushes the stream, so a write that failed only at the flush is caught by this second
    // check.
    if (!out) throw std::runtime_error("Cannot write " + settings_path);
}

void App::set_data_path(const std::string& path, bool save) {
    // With save false the path changes for this run only; with true every setting is written at
    // once, and a failure throws as in save_settings.
    data_path = path;
    if (save) save_settings();
}

void App::load_key_script(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A missing file yields empty text and adds no steps, but the marker and folder are still set.
    if (in) text << in.rdbuf();
    auto keys = parse_key_script_steps(utf8_to_utf16(text.str()));
    // Steps are appended, so a script loaded before the previous one ends plays after it.
    script.insert(script.end(), keys.begin(), keys.end());
    script_marker = path + ".done";
    script_folder = fs::path(path).parent_path().string();
    std::error_code ec;
    // A marker left by an earlier run is removed, so the marker exists again only once this script
    // has played to its end; a failed removal is ignored through ec.
    fs::remove(script_marker, ec);
}

bool App::work_running() {
    {
        std::lock_guard<std::mutex> g(threads_mutex);
        if (!threads.empty()) return true;
    }
    // A question a stepped job asks sits above its box and waits for the script's answer.
    return !screens.empty() && dynamic_cast<const ProgressScreen*>(screens.back().get());
}

void App::play_script() {
    int played = 0;
    // At most 40 keys are typed per tick, so each tick returns to the window's event loop; meeting
    // points do not count toward the 40.
    while (script_next < script.size() && played < 40) {
        const ScriptStep& step = script[script_next];
        // A mark step creates an empty file of that name in the script folder; an await step holds
        // the script until such a file exists.
        if (!step.mark.empty() || !step.await.empty()) {
            // A meeting point waits for the work the keys before it started, as a key does.
            if (books_held() || work_running()) break;
            const fs::path point = fs::path(script_folder) / (step.mark.empty() ? step.await : step.mark);
            std::error_code ec;
            if (!step.mark.empty()) {
                std::ofstream(point.string()).flush();
            } else if (!fs::exists(point, ec)) {
                break;  // looked at again at the next tick
            }
            ++script_next;
            continue;
        }
        const Key k = script[script_next++].key;
        // A pause key is consumed but not typed; it ends this tick's batch, and the next tick
        // continues after it.
        if (k.vk == kPauseKey) break;
        key(k);
        ++played;
    }
    // Once every step has played, the timer stops and the marker file records the size of the step
    // list, meeting points and pauses included, e.g. "done 12 keys".
    if (script_next >= script.size()) {
        window.kill_timer(kScriptTimer);
        if (FILE* f = std::fopen(script_marker.c_str(), "wb")) {
            std::fprintf(f, "done %zu keys\n", script.size());
            std::fclose(f);
        }
    }
}

// --- keys and the stack ---

void App::key(const Key& k) {
    // Screens popped during the previous key are destroyed here, once no handler of theirs can
    // still be running.
    retired.clear();
    if (screens.empty()) return;
    char buffer[96];
    // The typed character itself is not written: it may be part of a password. A typed key
    // shows as vk=0 ch=0.
    std::snprintf(buffer, sizeof buffer, "key vk=%d ch=%d ctrl=%d alt=%d on ", k.vk, 0, k.ctrl ? 1 : 0, k.alt ? 1 : 0);
    set_last_action(buffer + screens.back()->title());
    // While the calculator is open it takes every key, shortcuts included, and the top screen sees
    // none.
    if (calc_open && hooks.calculator_key) {
        hooks.calculator_key(*this, k);
        invalidate();
        return;
    }
    if (k.is('N', true, false)) {
        // The calculator opens with no target editor and no cell.
        if (hooks.open_calculator) hooks.open_calculator(*this, nullptr, "", "");
        return;
    }
    try {
        // What another window committed since the last key shows from this key on: the
        // company's details, and the masters when it wrote any (a name typed into a list finds
        // a ledger made there). Screens keep no pointer to a master from one key to the next.
        if (company_open && !books_held() && books.follow_file()) invalidate();
        Screen* s = screens.back().get();
        // A key the top screen does not take falls through to the shell shortcuts. An exception
        // from either is written to the crash log and shown as an error, so one failing key does
        // not end the run.
        if (!s->key(k)) global_key(k);
    } catch (const std::exception& e) {
        write_crash_line(std::string("ERROR ") + e.what(), 0, nullptr);
        message(std::string("Error: ") + e.what(), true);
    }
    try {
        // The after_key check is skipped while a stepped write is open, and its failure only
        // records last_sync_error.
        if (hooks.after_key && !books.step_write_open) hooks.after_key(*this);
    } catch (const std::exception& e) {
        last_sync_error = e.what();
    }
    invalidate();
}

bool App::global_key(const Key& k) {
    // Typed characters are never shortcuts; they belong to the screen.
    if (k.ch != 0) return false;
    const bool plain = !k.ctrl && !k.alt;
    const bool alt = k.alt && !k.ctrl;
    const bool ctrl = k.ctrl && !k.alt;
    const bool open = company_open;
    // offer and push_from both report the key as handled even when the hook is unset, so the user
    // sees "Not available yet" instead of nothing.
    auto offer = [&](const std::function<void(App&)>& hook) {
        if (hook) {
            hook(*this);
        } else {
            message("Not available yet");
        }
        return true;
    };
    auto push_from = [&](const std::function<std::unique_ptr<Screen>(App&)>& make) {
        if (make) {
            push(make(*this));
        } else {
            message("Not available yet");
        }
        return true;
    };
    if (alt && k.vk == 'K') return offer(hooks.company_menu);
    if ((plain && k.vk == vk::F1) || (ctrl && k.vk == 'H')) return push_from(hooks.help);
    // Alt+F1 has three meanings: with no company it switches companies, at Home it opens the exit
    // menu, and elsewhere it is passed to the top screen as Alt+F5, its detailed view.
    if (alt && k.vk == vk::F1) {
        if (!open) return offer(hooks.switch_company);
        if (at_home()) {
            if (hooks.exit_company_menu) {
                hooks.exit_company_menu(*this);
            } else {
                message("Not available yet");
            }
            return true;
        }
        if (screens.empty() || !screens.back()->key(Key{vk::F1 + 4, 0, false, true, false}))
            message("No detailed view on this screen");
        return true;
    }
    // Plain F3 switches company only while one is open; Alt+F3 alters the company when the login
    // may, and otherwise falls back to the company menu.
    if (plain && k.vk == vk::F1 + 2 && open) return offer(hooks.switch_company);
    if (alt && k.vk == vk::F1 + 2) {
        if (open && can("alter_company")) {
            if (hooks.company_form) {
                push(hooks.company_form(*this, true));
            } else {
                message("Not available yet");
            }
            return true;
        }
        return offer(hooks.company_menu);
    }
    if (ctrl && k.vk == vk::F1 + 2 && open) {
        // The company is shut only after a Yes in the confirm box.
        confirm("Shut " + books.info.name + "?", [this] {
            if (hooks.shut_company) hooks.shut_company(*this);
        });
        return true;
    }
    // F5 re-reads the company from its file and clears the sync error before syncing; without a
    // company it only refreshes the top screen.
    if (plain && k.vk == vk::F1 + 4) {
        if (open) {
            books.read_details();
            books.reload();
            sync_error = false;
            if (hooks.sync_now && !books.step_write_open) hooks.sync_now(*this);
        }
        if (!screens.empty()) screens.back()->refresh();
        message("Refreshed");
        return true;
    }
    if (alt && k.vk == vk::F1 + 1 && open) return push_from(hooks.period);
    // Screens that print or export handle these keys themselves; reaching here means the top
    // screen did not, so only a hint is shown.
    if ((ctrl || alt) && k.vk == 'P') {
        message("Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)");
        return true;
    }
    if (alt && k.vk == 'E') {
        message("Export works in reports (Alt+E)");
        return true;
    }
    if (alt && k.vk == 'Y') return offer(hooks.data_menu);
    if (plain && k.vk == vk::F12) {
        Screen* s = screens.empty() ? nullptr : screens.back().get();
        // The configuration opens only when the top screen lists options and the hook is set.
        if (s && !s->config_options().empty() && hooks.config) {
            push(hooks.config(*this, *s));
        } else {
            message("Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
        }
        return true;
    }
    if (alt && k.vk == 'G' && open) return push_from(hooks.goto_screen);
    if (alt && k.vk == 'O' && open) return offer(hooks.import_menu);
    if (plain && k.vk == vk::F1 + 10 && open) return push_from(hooks.features);
    // A voucher key reaching here was taken by no screen. Plain F10 is caught as well, although
    // voucher_type_for_key gives no type for it.
    if (open && (!voucher_type_for_key(k, "").empty() || (plain && k.vk == vk::F1 + 9))) {
        message("Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first");
        return true;
    }
    return false;
}

void App::click(int x, int y) {
    // Button zones from the last paint are tried first, and the first one containing the point
    // wins. -1, -3 and -2 are the window buttons; any other code is sent as that key with the
    // button's Ctrl and Alt.
    for (const ClickZone& z : zones) {
        if (!z.rect.contains(x, y)) continue;
        const int code = z.button.code;
        if (code == -1) {
            window.minimize();
        } else if (code == -3) {
            set_maximized(!window.maximized());
        } else if (code == -2) {
            ask_quit();
            invalidate();
        } else {
            key(Key{code, 0, z.button.ctrl, z.button.alt, false});
        }
        return;
    }
    // Only a point outside every zone reaches the top screen, and the window repaints only when
    // the screen reports a hit.
    if (!screens.empty() && screens.back()->click(x, y)) invalidate();
}

void App::push(std::unique_ptr<Screen> screen) {
    if (!screen) return;
    // Every screen on the stack points back to this App once it is pushed.
    screen->app = this;
    screens.push_back(std::move(screen));
    invalidate();
}

void App::pop() {
    if (!screens.empty()) {
        // Popped screens move to retired instead of being destroyed, because a screen that pops
        // itself inside its key handler must outlive that call. The screen below is refreshed so
        // it shows what the popped one changed.
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
        if (!screens.empty()) screens.back()->refresh();
    }
    invalidate();
}

void App::pop_to_bottom() {
    // Leaves only the bottom screen and refreshes it; a stack of one screen or none is left as it
    // is.
    while (screens.size() > 1) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
    }
    if (!screens.empty()) screens.back()->refresh();
    invalidate();
}

void App::retire_all() {
    // Unlike pop, nothing is refreshed or repainted, since no screen remains.
    while (!screens.empty()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
    }
}

bool App::retire(Screen* screen) {
    // Works anywhere in the stack, not only at the top; the screens around it are not refreshed.
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        if (it->get() == screen) {
            retired.push_back(std::move(*it));
            screens.erase(it);
            return true;
        }
    }
    return false;
}

void App::confirm(const std::string& question, std::function<void()> yes, std::function<void()> no) {
    // A question containing "delete" in any case plays sound 2, and others play sound 0; "Delete
    // ledger Cash?" lowercases to contain "delete".
    if (sounds) play_sound(lower(question).find("delete") != std::string::npos ? 2 : 0);
    push(std::make_unique<ConfirmBox>(question, std::move(yes), std::move(no), false));
}

void App::confirm_leave(const std::string& question, std::function<void()> yes) {
    if (sounds) play_sound(0);
    push(std::make_unique<ConfirmBox>(question, std::move(yes), nullptr, true));
}

void App::message(const std::string& text, bool error) {
    // Messages often quote what a file held; a control character in it would cut the line.
    message_text = visible_text(text);
    message_error = error;
    // Errors stay 6 s and sound, plain messages 3.5 s. From ticks 10000, a plain message gets
    // message_until 13500, and the timer repaints once that time has passed.
    const int ms = error ? 6000 : 3500;
    message_from = ticks();
    message_ms = ms;
    message_until = message_from + ms;
    if (error && sounds) play_sound(1);
    window.set_timer(kMessageTimer, ms);
    invalidate();
}

bool App::at_home() const {
    // Popups are skipped, so Home under a confirm box still counts as home; an empty stack, or one
    // holding only popups, does not.
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (!(*it)->is_popup()) return (*it)->title() == "Home";
    return false;
}

bool App::can(const std::string& permission) const {
    // With no online company and no login role every right is granted; otherwise only the rights
    // in permissions count.
    if (online_company_id.empty() && login_role.empty()) return true;
    return permissions.count(permission) > 0;
}

bool App::any_editing() const {
    for (const auto& s : screens)
        if (s->is_editing()) return true;
    return false;
}

void App::set_maximized(bool on) {
    window.set_maximized(on);
    invalidate();
}

void App::quit() { window.quit(0); }

void App::ask_quit() { confirm("Quit Bexla ERP?", [this] { quit(); }); }

void App::sound(int kind) {
    if (!sounds) return;
    play_sound(kind);
}

// --- window events ---

void App::on_key(const KeyPress& k) {
    // Each key press or click restarts the idle countdown, so the checkpoint runs only after 3 s
    // without one.
    window.set_timer(kIdleTimer, kIdleMs);
    key(Key{k.vk, k.ch, k.ctrl, k.alt, k.shift});
}

void App::on_click(int device_x, int device_y) {
    window.set_timer(kIdleTimer, kIdleMs);
    const double s = window.scale();
    // Clicks arrive in device pixels and are scaled to layout units: at scale 1.5, device (300,
    // 150) becomes (200, 100).
    click(static_cast<int>(device_x / s), static_cast<int>(device_y / s));
}

void App::on_wheel(int notches) {
    // Each wheel event moves three lines whatever its notch count: positive notches scroll up, all
    // others down.
    const int code = notches > 0 ? vk::Up : vk::Down;
    for (int i = 0; i < 3; ++i) key(Key{code, 0, false, false, false});
}

void App::on_timer(int id) {
    switch (id) {
        case kMessageTimer:
            window.kill_timer(kMessageTimer);
            invalidate();
            break;
        // A run writing in steps (bulk deletion, a saver's savepoint held between slices): a sync
        // round now could upload or write what a Stop rolls back, so it waits for a later tick.
        case kSyncSoonTimer:
            if (books.step_write_open) break;
            // Past the step-write check the timer stops whether or not the books are free, so a
            // round skipped here waits for kSyncTimer.
            window.kill_timer(kSyncSoonTimer);
            if (hooks.sync_now && !books_held()) hooks.sync_now(*this);
            break;
        case kSyncTimer:
            if (hooks.sync_now && !books_held() && !books.step_write_open) hooks.sync_now(*this);
            break;
        case kWaitTimer: {
            bool waiting = false;
            // Repainting continues while any screen on the stack, not only the top one, is titled
            // "Please wait", and the timer stops itself once none is.
            for (const auto& s : screens) waiting = waiting || s->title() == "Please wait";
            if (waiting) {
                invalidate();
            } else {
                window.kill_timer(kWaitTimer);
            }
            break;
        }
        case kScriptTimer:
            // A script types as a user who waits for the work his last key started: while a
            // background job or a stepped job runs, its box would swallow the keys (a job's
            // thread takes the books a moment after its box shows, and gives them back a
            // moment before the box goes).
            if (!books_held() && !work_running()) play_script();
            break;
        case kProgressTimer:
            progress_tick();
            break;
        case kIdleTimer:
            window.kill_timer(kIdleTimer);
            // What cannot be folded now (a reader, another window) waits for the next pause
            // or the close; nothing is lost either way.
            if (!books_held() && books.db.is_open()) checkpoint_idle(books.db);
            break;
        default:
            break;
    }
}

void App::on_paint(Canvas& canvas) {
    try {
        // A paint error is logged and swallowed, so the window stays open.
        paint(canvas);
    } catch (const std::exception& e) {
        set_last_action(std::string("paint: ") + e.what());
        write_crash_line("PAINT ERROR", 0, nullptr);
    }
}

// Closing the window quits at once, without the question ask_quit puts.
void App::on_close() { window.quit(0); }

// --- small tables ---

std::string role_display_name(const std::string& role) {
    if (role == "owner") return "Office Administrator";
    if (role == "admin") return "Administrator";
    if (role == "accountant") return "Accountant";
    if (role == "data_entry") return "Data Entry";
    if (role == "viewer") return "Viewer (reports only)";
    // A role with no display name shows as its key unchanged.
    return role;
}

std::string voucher_type_for_key(const Key& k, const std::string& current) {
    // Typed characters and Ctrl+Alt combinations name no voucher type.
    if (k.ch != 0 || (k.ctrl && k.alt)) return "";
    const int f = k.vk - vk::F1 + 1;  // 4 for F4 ...
    const bool plain = !k.ctrl && !k.alt;
    if (plain) {
        switch (f) {
            case 4: return "Contra";
            case 5: return "Payment";
            case 6: return "Receipt";
            case 7: return "Journal";
            case 8: return "Sales";
            case 9: return "Purchase";
            default: return "";
        }
    }
    // Alt+F6 and Alt+F8 both give Credit Note, and Alt+F5 and Alt+F9 both give Debit Note.
    if (k.alt) {
        switch (f) {
            case 5: return "Debit Note";
            case 6: return "Credit Note";
            case 7: return "Stock Journal";
            case 8: return "Credit Note";
            case 9: return "Debit Note";
            default: return "";
        }
    }
    // With Ctrl, some types depend on the current voucher: Ctrl+F8 gives "Purchase Order" when
    // current is "Purchase", "Purchase Order" or "Receipt Note", and "Sales Order" otherwise.
    switch (f) {
        case 4: return "Payroll";
        case 6: return current == "Purchase" || current == "Receipt Note" ? "Rejections Out" : "Rejections In";
        case 7: return "Physical Stock";
        case 8:
            return current == "Purchase" || current == "Purchase Order" || current == "Receipt Note" ? "Purchase Order"
                                                                                                    : "Sales Order";
        case 9: return "Purchase Order";
        case 10: return "Memorandum";
        default: return "";
    }
}
