/*
 * Fills the App's master hooks, so that menus, Go To, pickers and list fields reach the master
 * forms through the App. Building a form reports a refusal as a message rather than throwing, and
 * the multiple-master grid opens only while a company is open.
 */
#include "masters/master_screens.h"

#include <exception>

#include "app/app.h"
#include "masters/master_form.h"
#include "masters/master_options.h"
#include "masters/multi_master.h"

void install_master_screens(App& app) {
    app.hooks.master_form = [](App& a, const std::string& kind, int64_t id, MasterDone done,
                               const std::string& name) -> std::unique_ptr<Screen> {
        try {
            std::unique_ptr<Screen> s = make_master_form(a, kind, id, std::move(done), name);
            return s;
        } catch (const std::exception& e) {
            // A refusal thrown while the form is built, such as a master that no longer exists, is
            // shown as a message and gives a null screen, so every caller must check for null
            // before pushing.
            a.message(e.what(), true);
            return nullptr;
        }
    };
    app.hooks.master_options = [](Books& books, const std::string& kind) { return master_options(books, kind); };
    app.hooks.open_field_master = open_field_master;
    app.hooks.multi_master = [](App& a, const std::string& kind, bool alter) -> std::unique_ptr<Screen> {
        if (!a.company_open) return nullptr;
        return make_multi_master(a, kind, alter);
    };
}
