#include "app/unsaved_input.h"

#include <memory>

#include "app/app.h"
#include "app/editor.h"

namespace {

// The lowest screen of the stack holding unsaved input; null when none does.
Screen* lowest_unsaved(const App& app) {
    for (const std::unique_ptr<Screen>& s : app.screens) {
        const auto* e = dynamic_cast<const Editor*>(s.get());
        if (e && e->dirty) return s.get();
    }
    return nullptr;
}

}  // namespace

bool holds_unsaved_input(const App& app) { return lowest_unsaved(app) != nullptr; }

void after_unsaved_question(App& app, std::function<void()> action) {
    Screen* lowest = lowest_unsaved(app);
    if (!lowest) {
        if (action) action();
        return;
    }
    App* a = &app;
    app.confirm("Quit without saving?", [a, lowest, action = std::move(action)] {
        // The screens are dropped before the action runs, so that no later step (a company
        // menu, a form) ever shows over input the user has just given up.
        bool found = false;
        for (const std::unique_ptr<Screen>& s : a->screens) found = found || s.get() == lowest;
        while (found && !a->screens.empty()) {
            const bool last = a->screens.back().get() == lowest;
            a->retire(a->screens.back().get());
            if (last) break;
        }
        if (!a->screens.empty()) a->screens.back()->refresh();
        a->invalidate();
        if (action) action();
    });
}
