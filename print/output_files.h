#pragma once
// Finished documents as files: writing the bytes, the time stamp and safe form of a title in
// file names, opening a file with its default program, and the state code printed for a state.
#include <string>

#include "print/page.h"

class App;

// Writes the bytes to the path through a temporary file beside it that replaces the path only
// when every byte reached the disk, so a failure leaves no half-written file and keeps what was
// there (PartFile). Makes the path's folder first (make_output_folder). Throws "Cannot write
// <path>: <the system's reason>" when the file cannot be made or written, and the program's
// words for a full disk ("The disk is full: ...").
void write_file(const std::string& path, const std::string& bytes);
// Local date and time as "%Y%m%d-%H%M%S".
std::string file_stamp();
// Every byte that is not an ASCII letter, digit or hyphen becomes "_".
std::string safe_file_name(const std::string& text);
// Opens the file with the user's default program (no shell is involved); never fails.
void shell_open(const std::string& path);
// The two-digit GST code of a state name (ASCII case ignored), or "".
std::string print_state_code(const std::string& state);

// Saves a document as a PDF in the Exports folder under safe_file_name(title) (cut so the whole
// name fits the file system) + "-" + file_stamp() + ".pdf" ("-2", "-3" ... added when that file
// exists), opens it and shows
// "PDF: <path>" on the message line, with a note of
// what the vector fallback left out. Errors are thrown to the caller's handler. Gives the path.
std::string save_pdf(App& app, const std::string& title, const PageCallback& document);
