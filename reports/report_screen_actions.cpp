/*
 * Carries out the voucher actions a report offers: deleting the vouchers of the marked lines,
 * duplicating the one under the cursor and starting a new one from it. Each action finds its
 * voucher through the line's key and hands the work to the books or to an App hook. Deletions end
 * by clearing the selection and rebuilding the table, so no mark outlives the rows it named. It
 * also sets the App's hooks that open report screens, registers and the catalogue.
 */
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "company/master_menus.h"
#include "core/bulk_delete.h"
#include "core/number_text.h"
#include "reports/report_catalogue.h"
#include "reports/report_screen.h"

namespace {

// A key "voucher:<id>" yields the id read past its eight-character prefix; a null line or any
// other key gives 0, which every caller here takes as "no voucher".
int64_t voucher_of(const RLine* line) {
    if (!line || line->key.rfind("voucher:", 0) != 0) return 0;
    return std::strtoll(line->key.c_str() + 8, nullptr, 10);
}

}  // namespace

// One voucher is deleted at once; several go to a BulkDelete stepped under a progress dialog. The
// callbacks hold `self` as a plain pointer, so the screen has to outlive the confirm and progress
// dialogs.
void ReportScreen::delete_vouchers() {
    const std::vector<int64_t> ids = voucher_ids();
    App* a = app;
    if (ids.empty()) {
        a->message("No voucher on the selected lines", true);
        return;
    }
    ReportScreen* self = this;
    const std::string question =
        ids.size() == 1 ? "Delete this voucher?" : "Delete " + int_text(static_cast<int64_t>(ids.size())) + " vouchers?";
    a->confirm(question, [a, self, ids] {
        // The selection is cleared and the table rebuilt whether or not the delete threw.
        if (ids.size() == 1) {
            try {
                a->books.delete_voucher(ids[0]);
                a->message("Voucher deleted");
            } catch (const std::exception& e) {
                a->message(e.what(), true);
            }
            self->selected.clear();
            self->rebuild();
            return;
        }
        std::shared_ptr<BulkDelete> run;
        // A failure while setting up the run shows its message and starts no progress dialog.
        try {
            run = std::make_shared<BulkDelete>(a->books, ids);
        } catch (const std::exception& e) {
            a->message(e.what(), true);
            return;
        }
        const int32_t total = static_cast<int32_t>(ids.size());
        a->progress(
            "Deleting the vouchers",
            [run, total](App::StepState& s) {
                // Each step works through up to 200 vouchers; `next` counts those done, so 450 ids
                // show 200, 400, then 450 of 450.
                const bool more = run->step(200);
                s.done = static_cast<int32_t>(run->next);
                s.total = total;
                s.note = "All are deleted together: stopping deletes none";
                return more;
            },
            [a, self, run] {
                // The count is read before cancel, which may change the run's state.
                const size_t deleted = run->next;
                run->cancel();  // already committed: only lets go of the guard
                self->selected.clear();
                self->rebuild();
                a->message(int_text(static_cast<int64_t>(deleted)) + " vouchers deleted");
            },
            [a, self, run] {
                // The stop path also rebuilds, so the table matches the books either way.
                run->cancel();
                self->selected.clear();
                self->rebuild();
                a->message("Stopped - no voucher was deleted", true);
            },
            "Stop deleting? None will be deleted");
    });
}

void ReportScreen::duplicate_voucher() {
    const int64_t id = voucher_of(current_line());
    if (id == 0) {
        app->message("Alt+2 duplicates a voucher: put the cursor on a voucher line", true);
        return;
    }
    // Without the hook the user is told and nothing opens; a hook returning null pushes no screen.
    if (!app->hooks.duplicate_voucher) return app->message("Not available yet");
    if (auto s = app->hooks.duplicate_voucher(*app, id)) app->push(std::move(s));
}

void ReportScreen::new_voucher() {
    const int64_t id = voucher_of(current_line());
    // Off a voucher line a new Sales voucher opens; on one, the new voucher takes that voucher's
    // type and date, falling back to Sales when its type is not found.
    if (id == 0) return open_vtype(*app, "Sales", 0, nullptr);
    const Voucher v = app->books.load_voucher(id);
    const VoucherType* t = app->books.vtype_by_id(v.vtype);
    if (!app->hooks.new_voucher) return app->message("Not available yet");
    if (auto s = app->hooks.new_voucher(*app, t ? t->name : "Sales", v.date)) app->push(std::move(s));
}

void install_report_screens(App& app) {
    app.hooks.report_screen = [](App& a, RQuery& q) { return make_report_screen(a, q); };
    app.hooks.vtype_register = [](App& a, const std::string& vtype) { open_vtype_register(a, vtype); };
    app.hooks.report_catalogue = [] {
        std::vector<AppHooks::ReportEntry> out;
        for (const ReportDef& d : report_catalogue()) out.push_back({d.title, d.key, d.arg, d.group});
        return out;
    };
}
