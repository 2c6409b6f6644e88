#pragma once
// Reads a ZIP archive held in memory (the container of .xlsx workbooks): every stored or
// deflated entry, uncompressed, by name.
#include <map>
#include <string>
#include <string_view>

// Entry name (bytes as stored) to the entry's uncompressed bytes.
using ZipContents = std::map<std::string, std::string>;

// Throws "Not an Excel (.xlsx) file" (shorter than any archive), "Not an Excel (.xlsx) file
// (save it as Excel Workbook)" (no end-of-central-directory record), "damaged Excel file"
// (central directory cut short) and the inflater's "damaged file (...)" texts, also when the
// entries together would pass kInflateMaxOutput. Entries of other methods, or whose data lies
// outside the file, are left out. CRCs, flags and ZIP64 records are not looked at.
ZipContents zip_read(std::string_view file);
