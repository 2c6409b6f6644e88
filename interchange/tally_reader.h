#pragma once
// Reading Tally's XML export files and HTTP replies: the bytes (UTF-16 LE or 8-bit) to UTF-8,
// the text to a tree of elements, the number texts Tally puts in its values, and the one-line
// summary of an import. The reader takes the text in pieces and hands over one object at a
// time, checking on the way that the whole text is well-formed, so an import can refuse a
// broken file before writing anything.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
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

// Where a text first stops being well-formed XML: its byte position in the decoded text, the
// line that holds it (from 1) and what is wrong.
struct XmlDamage {
    size_t at = std::string::npos;
    size_t line = 0;
    std::string what;
    bool found() const { return at != std::string::npos; }
};
// Bounds of the reader, far past anything Tally writes: elements nested deeper, a tag (with
// its attributes) longer, or character data of one element (or a comment) larger are damage.
inline constexpr int kMaxXmlDepth = 200;
inline constexpr size_t kMaxXmlTagBytes = 64 * 1024;
inline constexpr size_t kMaxXmlTextBytes = 4 * 1024 * 1024;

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

// Bytes of a Tally text, UTF-16 LE (with or without FF FE) or 8-bit, to UTF-8 a block at a time,
// control characters dropped; half a UTF-16 pair becomes the replacement character U+FFFD. Fed in any cut, it gives the same text as one call over the whole.
class TallyDecoder {
public:
    // Appends the UTF-8 of the bytes to out; a few may wait for the bytes after them.
    void feed(std::string_view bytes, std::string& out);
    // The end of the bytes: what still waits is written (a lone last high surrogate, as U+FFFD)
    // or dropped (an odd last byte).
    void finish(std::string& out);

private:
    enum class Form { unknown, utf16, eight_bit };
    void decide(bool at_end, std::string& out);
    void take(std::string_view bytes, std::string& out);
    Form form_ = Form::unknown;
    std::string head_;    // the first bytes, held until they tell the form
    int odd_ = -1;        // the first byte of a UTF-16 unit whose second has not come
    uint32_t high_ = 0;   // a high surrogate waiting for the unit after it
    size_t skip_ = 0;     // byte-order mark bytes still to drop
};
std::string tally_text_decode(const std::string& bytes);

// The decoded text of a Tally file or reply in pieces: each call appends the next piece to out
// and answers false once the text has ended.
using TallyPieces = std::function<bool(std::string& out)>;
// A file read and decoded a block at a time; throws "Cannot open " + path.
TallyPieces tally_file_pieces(const std::string& path);
// A decoded text held by the caller (it must outlive the pieces), in slices of `piece` bytes.
TallyPieces tally_text_pieces(const std::string& text, size_t piece = size_t(1) << 20);

// Reads XML from pieces, one object at a time, and checks the whole text on the way: every
// element closed by its own name, nesting, sizes, comments, bare '&'. The objects are the
// elements directly inside each `wrapper` element ("TALLYMESSAGE"), or with an empty wrapper
// the top-level elements. Only the object being read is held, with the unread rest of its piece.
class TallyXmlReader {
public:
    explicit TallyXmlReader(TallyPieces pieces, std::string wrapper = "TALLYMESSAGE");
    // The next object, whole; null at the end of the text or at the first damage.
    std::unique_ptr<XNode> next();
    const XmlDamage& damage() const { return damage_; }
    // How many wrapper elements were opened so far.
    size_t wrappers() const { return wrappers_; }
    // How many characters of the text handed over so far could not be read (half a UTF-16 pair,
    // bytes that are not UTF-8) and stand as the replacement character U+FFFD; the line of the
    // first.
    size_t replaced() const { return replaced_; }
    size_t replaced_line() const { return replaced_line_; }

private:
    bool fill();
    void note(size_t index, const std::string& what);
    void add_text(size_t from, size_t to);
    void keep_readable(std::string& text, size_t start, size_t index);
    // 0: more text is needed first; 1: a token was taken; 2: an object is complete.
    int take_markup();
    int take_start_tag(size_t lt, size_t gt);

    TallyPieces pieces_;
    std::string wrapper_;
    std::string buf_;
    size_t pos_ = 0;
    size_t base_ = 0;       // position in the whole text of buf_[0]
    size_t base_line_ = 1;  // the line of buf_[0]
    bool ended_ = false;
    XmlDamage damage_;
    std::vector<std::string> open_;   // every open element's name, outermost first
    long wrapper_at_ = -1;            // index in open_ of the wrapper being read, -1 for none
    size_t wrappers_ = 0;
    size_t replaced_ = 0;
    size_t replaced_line_ = 0;
    std::unique_ptr<XNode> object_;   // the object being read
    std::vector<XNode*> nodes_;       // it and its open descendants
};

// The tree of a whole decoded text: every top-level element goes into root's children. Reading
// stops at the first damage, which is returned.
XmlDamage parse_xml(const std::string& text, XNode& root);
// Entity and character references as Tally's reader resolves them: the five names, decimal
// and hexadecimal references (control characters other than tab, CR and LF write nothing);
// an '&' whose ';' is missing or more than 10 bytes on stays as written.
std::string tally_unescape(const std::string& text);
// The whole file decoded; throws "Cannot open " + path.
std::string read_tally_file(const std::string& path);

// The number in a Tally value text (" 10 Nos", "30 Days", "Rs 1,000"): its digits, '-' and '.'
// up to the first blank after them or a '/'; 0 when none. For the figures that are neither an
// amount nor a quantity (discounts, tax rates, credit periods, decimal places).
double tally_number(const std::string& text);
// The readers of amounts, quantities and rates. Each takes a plain decimal number (grouping
// commas between digits allowed, blanks around it); an empty text is 0. Anything else (an
// exponent, letters glued to the digits, a second point) answers false and leaves the value
// alone: such a figure is never guessed at.
// An amount in paise, exactly from its digits, with Tally's sign (debit negative).
bool tally_amount(const std::string& text, int64_t& paise);
// A quantity: the number, then optionally a blank and the unit (" -5 Nos").
bool tally_qty(const std::string& text, double& qty);
// A rate: the number before the '/' of a price per unit ("12.50/Nos"), or the whole text.
bool tally_rate(const std::string& text, double& rate);

// "Groups 1, Ledgers 2, ... Vouchers 9 (skipped 0, failed 0)", and when some vouchers matched
// ones already in the books, how many.
std::string tally_import_summary(const TallyImportResult& result);
// Its end alone: "Vouchers 9 (skipped 0, failed 0)" and how many matched vouchers in the books.
std::string tally_vouchers_summary(const TallyImportResult& result);
