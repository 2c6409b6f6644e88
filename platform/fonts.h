#pragma once
// Font files found through fontconfig.
#include <cstdint>
#include <string>

struct FontFile {
    std::string path;   // empty when the system has no usable font at all
    int index = 0;      // face index inside the file
    bool bold = false;  // the face found is bold / italic itself (otherwise the caller fakes it)
    bool italic = false;
};

// The file of the face of `family` nearest to the style asked for; any sans-serif face when the
// family is not installed.
FontFile find_font_file(const std::string& family, bool bold, bool italic);

// The screen face: "DejaVu Sans" (which has "₹", "…", "—", "✕", "•", "▲", "▼" and "→"), else
// the system's sans-serif face. Looked up once per style for the life of the process.
const FontFile& screen_font_file(bool bold, bool italic);

// The printer face: "Arial", which fontconfig maps to Liberation Sans (the same metrics), else
// the system's sans-serif face. Looked up once per style for the life of the process.
const FontFile& printer_font_file(bool bold, bool italic);

// A face that has the character, nearest to the style asked for, of that family when one of
// it has the character; an empty path when no installed face has it.
FontFile find_font_with_char(uint32_t code_point, bool bold, bool italic, const std::string& family = "sans-serif");
