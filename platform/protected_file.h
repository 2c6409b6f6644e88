#pragma once
// The file of the online session, readable only by the user who wrote it: the bytes are sealed
// with a secret key kept in a file of its own beside it ("<file>.key", mode 0600, made on the
// first save). A missing, damaged or foreign file simply reads as absent.
#include <filesystem>
#include <string>

// Seals the data and writes it as the whole file (replacing it in one step, so a crash leaves
// the old file or the new one, never half of one). The folder must exist. True when written.
bool save_session_file(const std::filesystem::path& path, const std::string& data);

// Reads and opens a file written by save_session_file. True when it was read and its seal
// holds; `data` is replaced only then.
bool load_session_file(const std::filesystem::path& path, std::string& data);
