#pragma once
// What drawing needs to know of the characters of a text: the scripts that are shaped in a
// face of their own (the Indian scripts, and Arabic, written right to left), the marks and
// joiners that belong to the character before them, the characters that take the script
// around them (spaces, digits, punctuation), and the clusters a cut must keep whole.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct Script {
    const char* tag;     // ISO 15924 name, as the shaping engine takes it ("Deva")
    const char* family;  // the face asked of fontconfig first ("Noto Sans Devanagari")
    bool right_to_left;
};

// The code point starting at byte i of the UTF-8 text; i moves past it. A broken sequence
// gives U+FFFD and moves one byte.
uint32_t next_code_point(std::string_view utf8, size_t& i);

// The shaped script of a letter or sign; null for Latin and every other character that the
// main face draws without shaping.
const Script* script_of(uint32_t code_point);

// A combining mark, vowel sign, virama, nukta or joiner: drawn with the character before it.
bool is_mark(uint32_t code_point);

// A character of no script of its own (blank, digit, punctuation, currency sign): it stays in
// the run of the script around it when that run's face has it.
bool is_common(uint32_t code_point);

// Byte offsets where the clusters of the text begin (0 first, when the text is not empty): a
// letter with its marks, and in the Indian scripts that join letters, the consonants joined
// by a virama. Cutting a text between two clusters never leaves a mark without its letter.
std::vector<size_t> cluster_starts(std::string_view utf8);
