#pragma once
// Reading Tally's XML export files and HTTP replies: the bytes (UTF-16 LE or 8-bit) to UTF-8,
// the text to a tree of elements, the number texts Tally puts in its values, and the one-line
// summary of an import. The scanner is tolerant: it builds a tree from any text, and notes
// the first sign of damage so that an import can refuse a broken file before writing.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One element: name as written, its own character data (decoded, in document order),
// attributes and child elements.
struct XNode {
    XNode() = default;
    // Children are freed one level at a time, so a deep tree never deepens the stack.
    ~XNode();
    XNode(const XNode&) = delete;
    XNode& operator=(const XNode&) = delete;

    std::string name;
    std::string text;
    std::map<std::string, std::string> attrs;
    std::vector<std::unique_ptr<XNode>> children;

    // Every direct child of exactly that name, in document order.
    std::vector<const XNode*> all(const std::string& child_name) const;
    // The trimmed text of the first direct child of that name; "" when there is none.
    std::string text_of(const std::string& child_name) const;
    // The NAME attribute, else NAME.LIST/NAME, else the NAME child.
    std::string master_name() const;
};

// Where a text first stops being well-formed XML: its byte position and what is wrong.
// Elements nested deeper than kMaxXmlDepth are not read at all.
struct XmlDamage {
    size_t at = std::string::npos;
    std::string what;
    bool found() const { return at != std::string::npos; }
};
inline constexpr int kMaxXmlDepth = 200;

// The counts of one Tally import with its issues in the order met. `duplicates` counts the
// saved vouchers that match one the books held before (same type, date and number).
struct TallyImportResult {
    int groups = 0, ledgers = 0, units = 0, stock_groups = 0, godowns = 0, items = 0, vtypes = 0,
        cost_centres = 0, vouchers = 0, skipped = 0, failed = 0;
    int duplicates = 0;
    std::vector<std::string> issues;

    // Adds the other's counts and appends its issues after these.
    void add(const TallyImportResult& other);
};

// UTF-16 LE (with or without FF FE) or 8-bit bytes to UTF-8, control characters dropped.
std::string tally_text_decode(const std::string& bytes);
// Reads text[pos, end) into parent (text and children); pos ends after what was consumed.
// The first damage met (bare '&', unterminated markup, a closing tag that does not match,
// an element left open, nesting past kMaxXmlDepth) goes to `damage` when it is given.
void parse_xml(const std::string& text, size_t& pos, size_t end, XNode* parent, XmlDamage* damage = nullptr);
// Entity and character references as Tally's reader resolves them: the five names, decimal
// and hexadecimal references (control characters other than tab, CR and LF write nothing);
// an '&' whose ';' is missing or more than 10 bytes on stays as written.
std::string tally_unescape(const std::string& text);
// The whole file decoded; throws "Cannot open " + path.
std::string read_tally_file(const std::string& path);

// The number in a Tally value text ("1,234.50", " 10 Nos", "12.50/Nos"); 0 when none.
double tally_number(const std::string& text);
// An amount text in paise, with Tally's sign (debit negative).
int64_t tally_amount(const std::string& text);
// The number before the '/' of a rate text.
double tally_rate(const std::string& text);
double tally_qty(const std::string& text);

// "Groups 1, Ledgers 2, ... Vouchers 9 (skipped 0, failed 0)", and when some vouchers matched
// ones already in the books, how many.
std::string tally_import_summary(const TallyImportResult& result);
