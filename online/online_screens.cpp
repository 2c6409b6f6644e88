/*
 * Fills the App's hook table with the sign-in form, the members screen, company creation, upload,
 * opening, sign-out and session functions, so the app reaches the office only through these
 * entries.
 */
#include "online/online_screens.h"

#include "app/app.h"
#include "app/form_editor.h"
#include "online/company_members.h"
#include "online/office_client.h"
#include "online/online_companies.h"
#include "online/online_session.h"
#include "online/sign_in_screens.h"

void install_online_screens(App& app) {
    AppHooks& h = app.hooks;
    h.sign_in = [](App& a) -> std::unique_ptr<Screen> { return make_sign_in(a); };
    h.online_users = [](App&) -> std::unique_ptr<Screen> { return make_users_screen(); };
    h.create_online_company = create_online_company;
    h.upload_company = upload_company;
    h.open_online = open_online;
    h.sign_out = sign_out;
    h.save_session = [](App& a) { save_session(a); };
    // The signed-in user is re-read first; then that user's companies are returned for the company
    // list.
    h.read_online_companies = [](App& a) {
        a.cloud->load_me();
        return a.cloud->my_companies();
    };
}
