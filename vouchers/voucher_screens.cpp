// Connects the voucher screen to the App: Home's voucher rows, Go To, the last voucher type
// and the reports reach it through these hooks.
#include "app/app.h"
#include "vouchers/voucher_screen.h"

void install_voucher_screens(App& app) {
    app.hooks.voucher_screen = [](App& a, const std::string& vtype, int64_t id) {
        return make_voucher_screen(a, vtype, id);
    };
    app.hooks.new_voucher = [](App& a, const std::string& vtype, int32_t date) {
        return make_new_voucher(a, vtype, date);
    };
    app.hooks.duplicate_voucher = [](App& a, int64_t id) { return make_duplicate_voucher(a, id); };
}
