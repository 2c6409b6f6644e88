#pragma once
// Every file the program writes for the user (exports, PDFs, return files, Tally files,
// templates, backups, restored books) goes into a folder that may not exist yet, on a fresh
// program folder above all: its writer makes the folder first through this one function.
#include <string>

// Makes the folder and every missing folder above it; an existing folder is fine, and so is an
// empty text (the current folder). Throws "Cannot make the folder <folder>: <the system's
// reason>" ("Not a directory", "Permission denied", "No space left on device", "File name too
// long" ...) when it cannot be made.
void make_output_folder(const std::string& folder);
