#pragma once
// Reads a ZIP archive held in memory (the container of .xlsx workbooks): every stored or
// deflated entry, uncompressed, by name.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// Entry name (bytes as stored) to the entry's uncompressed bytes.
using ZipContents = std::map<std::string, std::string>;

// No entry may unpack to more: a few hundred kilobytes of a hostile workbook could otherwise
// make one text of hundreds of megabytes for every later step to carry.
inline constexpr size_t kZipMaxEntryBytes = size_t{128} << 20;

// Throws "Not an Excel (.xlsx) file" (shorter than any archive), "Not an Excel (.xlsx) file
// (save it as Excel Workbook)" (no end-of-central-directory record), "damaged Excel file"
// (central directory cut short), "The workbook is too large to import (a part unpacks to over
// 128 MB)" (an entry past kZipMaxEntryBytes, refused before it is unpacked) and the inflater's
// "damaged file (...)" texts, also when the entries together would pass kInflateMaxOutput. Entries of other methods, or whose data lies
// outside the file, are left out. CRCs, flags and ZIP64 records are not looked at.
ZipContents zip_read(std::string_view file);
