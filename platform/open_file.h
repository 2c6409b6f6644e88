#pragma once
// Opening a finished file with the user's default program for its kind.
#include <string>

// Starts xdg-open with the path as its one argument (no shell sees it) and does not wait
// for it. Never fails: a missing xdg-open or a file kind without a program opens nothing.
void open_with_default_program(const std::string& path);
