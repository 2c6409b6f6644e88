/*
 * Each push function first checks its App hook and shows not_available when the hook is unset;
 * otherwise it pushes the screen the hook builds. A hook that returns no screen leaves the stack
 * unchanged.
 */
#include "company/navigation.h"

#include <memory>
#include <utility>

#include "app/app.h"
#include "company/company_menus.h"
#include "company/goto_entries.h"
#include "core/report_records.h"

void install_navigation(App& app) {
    // Go To is always installed here, unlike the other hooks, which push functions only read.
    app.hooks.goto_screen = [](App& a) -> std::unique_ptr<Screen> { return make_goto(a, "goto"); };
}

void push_report(App& app, RQuery& query) {
    if (!app.hooks.report_screen) return not_available(app);
    if (auto s = app.hooks.report_screen(app, query)) app.push(std::move(s));
}

void push_vtype_register(App& app, const std::string& vtype) {
    if (!app.hooks.vtype_register) return not_available(app);
    // This hook returns nothing, so pushing its register is the hook's own job.
    app.hooks.vtype_register(app, vtype);
}

void push_voucher(App& app, const std::string& vtype, int64_t id) {
    if (!app.hooks.voucher_screen) return not_available(app);
    if (auto s = app.hooks.voucher_screen(app, vtype, id)) app.push(std::move(s));
}

void push_master_form(App& app, const std::string& kind, int64_t id) {
    if (!app.hooks.master_form) return not_available(app);
    if (auto s = app.hooks.master_form(app, kind, id, nullptr, "")) app.push(std::move(s));
}

void push_multi_master(App& app, const std::string& kind, bool alter) {
    if (!app.hooks.multi_master) return not_available(app);
    if (auto s = app.hooks.multi_master(app, kind, alter)) app.push(std::move(s));
}
