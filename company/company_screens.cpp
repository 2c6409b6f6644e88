/*
 * Fills the App's hook table with the company session's screens, so the app layer can reach them
 * through the hooks alone. Each hook is either a plain function or a lambda that builds its screen
 * anew on every call. Switching and shutting a company do not act at once: they go through
 * after_unsaved_question, which runs the action later.
 */
#include "company/company_screens.h"

#include "app/app.h"
#include "app/form_editor.h"
#include "app/unsaved_input.h"
#include "company/company_form.h"
#include "company/company_menus.h"
#include "company/company_panel.h"
#include "company/company_select.h"
#include "company/features_form.h"
#include "company/gateway.h"
#include "company/login_form.h"
#include "company/period_form.h"

void install_company_screens(App& app) {
    AppHooks& h = app.hooks;
    // A fresh CompanySelect, and likewise a fresh Gateway below, is built on each call.
    h.company_list = [](App& a) -> std::unique_ptr<Screen> { return std::make_unique<CompanySelect>(a); };
    h.home = [](App& a) -> std::unique_ptr<Screen> { return std::make_unique<Gateway>(a); };
    h.company_menu = company_menu;
    h.data_menu = data_menu;
    h.import_menu = import_menu;
    // Keys reach these from any screen, a half-typed voucher among them.
    h.switch_company = [](App& a) { after_unsaved_question(a, [&a] { switch_company(a); }); };
    h.company_form = [](App& a, bool alter) -> std::unique_ptr<Screen> { return make_company_form(a, alter); };
    h.period = [](App& a) -> std::unique_ptr<Screen> {
        // The period form edits the App's own period_from and period_to in place; the last
        // argument is passed as nullptr.
        return make_period(a, &a.period_from, &a.period_to, nullptr);
    };
    h.exit_company_menu = exit_company_menu;
    h.shut_company = [](App& a) { after_unsaved_question(a, [&a] { a.shut_company(); }); };
    h.draw_company_panel = draw_company_panel;
    h.login = [](App& a) -> std::unique_ptr<Screen> { return make_login(a); };
    h.features = [](App& a) -> std::unique_ptr<Screen> { return make_features(a); };
}
