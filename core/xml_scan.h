#pragma once
// Small text scans over XML as Excel writes it: fixed tag and attribute spellings are looked
// for, nothing is parsed.
#include <string>
#include <string_view>

// The value of `name` in a tag's text, unescaped: the exact text ` name="` up to the next
// double quote. "" when absent or unterminated; single-quoted values are not found.
std::string xml_attr(std::string_view tag, std::string_view name);

// Resolves &amp; &lt; &gt; &quot; &apos; and numeric character references (written in
// UTF-8); other references, and an '&' with no ';' after it, stay as written.
std::string xml_unescape(std::string_view text);

// The text of one shared-string item: every <t> run joined, unescaped.
std::string sst_item_text(std::string_view item);
