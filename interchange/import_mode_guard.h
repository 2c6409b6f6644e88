#pragma once
// Import mode for the length of a Tally import: no permission is asked for the import's own
// changes, and on every way out the hook is put back and the books leave import mode.
#include <functional>
#include <string>
#include <utility>

#include "core/books.h"

// Puts the books' permission hook back and leaves import mode on every way out of a run.
class ImportModeGuard {
public:
    explicit ImportModeGuard(Books& b) : books(b), hook(std::move(b.permission_hook)) { books.permission_hook = nullptr; }
    ~ImportModeGuard() {
        books.permission_hook = std::move(hook);
        books.importing = false;
    }
    ImportModeGuard(const ImportModeGuard&) = delete;
    ImportModeGuard& operator=(const ImportModeGuard&) = delete;

private:
    Books& books;
    std::function<void(const std::string&)> hook;
};
