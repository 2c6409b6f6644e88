#pragma once
// The one question asked before an action that would close screens holding input the user
// has not saved (shutting, switching, creating or restoring a company and the like).
#include <functional>

class App;

// True while a form, grid or voucher on the screen stack holds changes not yet saved.
bool holds_unsaved_input(const App& app);
// Runs the action at once when nothing unsaved is open. Otherwise asks "Quit without saving?":
// Yes closes the screens from the lowest one holding unsaved input upward, then runs the
// action; No (or Esc) leaves every screen and its input as it was.
void after_unsaved_question(App& app, std::function<void()> action);
