#pragma once
// File names made from company, party and report names: a long name must not make the file
// name longer than the file system takes, or the backup or export would fail.
#include <cstddef>
#include <string>

// The longest file name (one path component) the usual file systems take, in bytes.
inline constexpr size_t kFileNameBytes = 255;

// The name part of a file name, cut at its end on a whole UTF-8 character so that it and
// `tail_bytes` more (a time stamp, a folder number, an ending) fit in kFileNameBytes.
std::string file_name_part(const std::string& name, size_t tail_bytes);
