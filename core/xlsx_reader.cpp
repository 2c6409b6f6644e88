#include "core/xlsx_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "core/dates.h"
#include "core/inflate.h"
#include "core/number_text.h"
#include "core/xml_scan.h"

namespace {

constexpr std::string_view::size_type npos = std::string_view::npos;

// Excel's own sheet size: references beyond it come from damaged or hostile files.
constexpr size_t kMaxRows = 1048576;
constexpr size_t kMaxColumns = 16384;

[[noreturn]] void unreadable() { throw std::runtime_error("The sheet could not be read"); }

// The leading integer of a text (after spaces, with a sign), 0 without digits; held to
// +-1e18 so that no text overflows it.
long long to_int(std::string_view s) {
    constexpr long long kHuge = 1000000000000000000LL;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v >= kHuge / 10 ? kHuge : v * 10 + (s[i] - '0');
    return negative ? -v : v;
}

// Calls f with every tag that starts with `start` (from its '<' to its '>', or to the end
// of the text when it has none), in order.
template <typename F>
void each_tag(std::string_view text, std::string_view start, F f) {
    size_t at = 0;
    while ((at = text.find(start, at)) != npos) {
        size_t gt = text.find('>', at + start.size());
        size_t end = gt == npos ? text.size() : gt + 1;
        f(text.substr(at, end - at));
        at = end;
    }
}

bool ascii_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The unit a custom number format writes after the number, such as Kg in #,##0.00 "Kg";
// "" for dates, times, percentages and currencies.
std::string unit_suffix(std::string_view code) {
    code = code.substr(0, code.find(';'));
    std::string out;
    bool seen_digit = false;
    for (size_t i = 0; i < code.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(code[i]);
        if (c == '"') {
            size_t close = code.find('"', i + 1);
            if (close == npos) break;
            if (seen_digit) out.append(code.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '\\') {
            if (seen_digit && i + 1 < code.size()) out.push_back(code[i + 1]);
            ++i;
        } else if (c == '[') {
            size_t close = code.find(']', i + 1);
            if (close == npos) break;
            i = close;
        } else if (c == '#' || c == '0' || c == '?') {
            out.clear();
            seen_digit = true;
        } else if (c < 0x40) {
            if (seen_digit) out.push_back(' ');
        } else if (ascii_letter(c) && seen_digit) {
            out.push_back(static_cast<char>(c));
        }
    }
    bool has_letter = false;
    for (char c : out) has_letter = has_letter || ascii_letter(static_cast<unsigned char>(c));
    if (!has_letter) return "";
    size_t first = out.find_first_not_of(' ');
    size_t last = out.find_last_not_of(' ');
    return out.substr(first, last - first + 1);
}

// What a number format shows of a date serial: the day, the time of day, both or neither.
// Quoted text, escaped characters, [colours] and [h] durations, and the spacing and fill
// characters after '_' and '*' say nothing; d and y are the day, h and s the time, and m is
// the month unless only a time stands beside it (then it is the minutes).
struct DateParts {
    bool day = false;
    bool time = false;
};

DateParts date_parts(std::string_view code) {
    code = code.substr(0, code.find(';'));
    DateParts parts;
    bool minutes_or_month = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const char c = static_cast<char>(code[i] | 0x20);  // ASCII letters in lower case
        if (code[i] == '"') {
            size_t close = code.find('"', i + 1);
            if (close == npos) break;
            i = close;
        } else if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
            ++i;
        } else if (code[i] == '[') {
            size_t close = code.find(']', i + 1);
            if (close == npos) break;
            i = close;
        } else if (c == 'd' || c == 'y') {
            parts.day = true;
        } else if (c == 'h' || c == 's') {
            parts.time = true;
        } else if (c == 'm') {
            minutes_or_month = true;
        }
    }
    if (minutes_or_month && !parts.time) parts.day = true;
    return parts;
}

// The built-in formats (not written in the styles part) that show a date; 22 also a time.
DateParts builtin_date_parts(long long id) {
    switch (id) {
    case 14: case 15: case 16: case 17: case 27: case 28: case 29: case 30: case 31: case 36: case 50: case 51:
    case 54: case 57: case 58:
        return {true, false};
    case 22:
        return {true, true};
    default:
        return {};
    }
}

// How a cell style shows a number: the unit suffix of its format ("" for most) and whether
// the number is a date.
struct CellStyle {
    const std::string* unit = nullptr;
    DateParts date;
};

// Each cell style, in style order. The suffixes live in `units`, one per format, so a long
// format code shared by many styles is held once.
std::vector<CellStyle> read_styles(std::string_view styles, std::map<long long, std::string>& units) {
    std::map<long long, std::string> codes;
    each_tag(styles, "<numFmt ", [&](std::string_view tag) {
        codes[to_int(xml_attr(tag, "numFmtId"))] = xml_attr(tag, "formatCode");
    });
    std::map<long long, DateParts> dates;
    for (const auto& [id, code] : codes) {
        units[id] = unit_suffix(code);
        dates[id] = date_parts(code);
    }

    static const std::string none;
    std::vector<CellStyle> table;
    size_t from = styles.find("<cellXfs");
    if (from == npos) return table;
    size_t to = styles.find("</cellXfs>", from);
    std::string_view xfs = styles.substr(from, to == npos ? npos : to - from);
    each_tag(xfs, "<xf ", [&](std::string_view tag) {
        const long long id = to_int(xml_attr(tag, "numFmtId"));
        auto unit = units.find(id);
        auto date = dates.find(id);
        table.push_back({unit != units.end() ? &unit->second : &none,
                         date != dates.end() ? date->second : builtin_date_parts(id)});
    });
    return table;
}

// A date serial as its date, and its time of day when the format shows one; "" when the
// value is no date the books know (before 1901 or after 2999).
std::string date_from_serial(const std::string& value, DateParts parts, bool from_1904) {
    double serial = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), serial);
    if (ec != std::errc() || end != value.data() + value.size() || !(serial >= 1 && serial < 1e7)) return "";
    const auto whole = static_cast<int32_t>(serial);
    // Excel counts 1900 as a leap year, so its serials of 1 March 1900 on are a day ahead of
    // the calendar; the days before that are before the books' first day anyway.
    const int32_t base = date_to_days(from_1904 ? 19040101 : 18991230);
    const int32_t date = days_to_date(base + whole);
    if (!valid_date(date)) return "";
    std::string text = date_text(date);
    if (!parts.time) return text;
    const auto seconds = static_cast<int>(std::lround((serial - whole) * 86400.0));
    if (seconds == 0 || seconds >= 86400) return text;  // none, or rounded to the next midnight
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d", seconds / 3600, seconds / 60 % 60);
    text += buf;
    if (seconds % 60 != 0) {
        std::snprintf(buf, sizeof buf, ":%02d", seconds % 60);
        text += buf;
    }
    return text;
}

// The number of characters of UTF-8 text (bytes that begin one).
size_t characters(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The markup of one cell or shared text: past this it cannot hold a text a cell may have (a
// character can be written as a ten-byte reference, and rich text wraps runs in formatting),
// so it is refused before it is decoded.
constexpr size_t kMaxCellMarkup = kXlsxMaxCellChars * 64;

[[noreturn]] void cell_too_long(size_t row, size_t column) {
    throw std::runtime_error("Cell " + xlsx_column_letters(column + 1) + std::to_string(row + 1) +
                             " is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read");
}
[[noreturn]] void shared_text_too_long() {
    throw std::runtime_error(
        "A text of the workbook is longer than a spreadsheet cell can be (32,767 characters) - the workbook cannot be read");
}

// Counts what a read holds, so that a small file cannot make it hold gigabytes (one shared
// string of a megabyte named by a million cells, a million cells at column XFD ...).
struct Budget {
    const char* message;
    size_t used = 0;
    void take(size_t bytes) {
        if (bytes > kInflateMaxOutput - used) throw std::runtime_error(message);
        used += bytes;
    }
};

std::string number_text(std::string value) {
    if (value.find_first_of(".eE") == npos) return value;
    double d = std::strtod(value.c_str(), nullptr);
    char buf[64];
    if (d == std::floor(d) && d > -1e15 && d < 1e15)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
    else
        std::snprintf(buf, sizeof buf, "%.10g", d);
    return buf;
}

struct SheetReader {
    const std::vector<std::string>& shared;
    const std::vector<CellStyle>& styles;
    bool from_1904 = false;
    Budget& budget;
    std::vector<XlsxCellRef>& uncalculated;

    // The text of one cell; `formula_unset` tells a formula cell whose value is missing.
    std::string cell_text(std::string_view tag, std::string_view content, bool& formula_unset) const {
        std::string value;
        size_t v = content.find("<v>");
        if (v != npos) {
            size_t end = content.find("</v>", v + 3);
            if (end != npos) value = xml_unescape(content.substr(v + 3, end - v - 3));
        }
        std::string type = xml_attr(tag, "t");
        // A formula's text result may be empty ("str"); any other result is written as a value.
        formula_unset = value.empty() && type != "str" && has_formula(content);
        if (type == "s") {
            long long i = to_int(value);
            return i >= 0 && static_cast<unsigned long long>(i) < shared.size() ? shared[static_cast<size_t>(i)] : "";
        }
        if (type == "b") return value == "1" ? "TRUE" : "FALSE";
        if (type == "inlineStr") return sst_item_text(content);
        if (!type.empty() && type != "n") return value;
        const CellStyle* style = nullptr;
        long long s = to_int(xml_attr(tag, "s"));
        if (s > 0 && static_cast<unsigned long long>(s) < styles.size()) style = &styles[static_cast<size_t>(s)];
        if (style && style->date.day) {
            std::string date = date_from_serial(value, style->date, from_1904);
            if (!date.empty()) return date;
        }
        value = number_text(std::move(value));
        if (!value.empty() && style && !style->unit->empty()) value += " " + *style->unit;
        return value;
    }

    static bool has_formula(std::string_view content) {
        for (size_t at = content.find("<f"); at != npos; at = content.find("<f", at + 2)) {
            const size_t after = at + 2;
            if (after < content.size() && std::string_view(" \t\r\n/>").find(content[after]) != npos) return true;
        }
        return false;
    }

    // True when the row holds data: a text, or a formula without its value.
    bool read_cells(std::string_view content, size_t row_index, std::vector<std::string>& row) const {
        bool data = false;
        size_t at = 0;
        while ((at = content.find("<c", at)) != npos) {
            size_t after = at + 2;
            if (after >= content.size()) break;
            if (content[after] != ' ' && content[after] != '>') {  // <col>, <customPr> ...
                at = after;
                continue;
            }
            size_t gt = content.find('>', after);
            if (gt == npos) break;  // a tag cut short ends the row
            std::string_view tag = content.substr(at, gt - at + 1);
            std::string_view inner;
            if (content[gt - 1] == '/') {
                at = gt + 1;
            } else {
                // without its </c> the cell takes the rest of the row
                size_t end = content.find("</c>", gt + 1);
                if (end == npos) end = content.size();
                inner = content.substr(gt + 1, end - gt - 1);
                at = end == content.size() ? end : end + 4;
            }

            std::string ref = xml_attr(tag, "r");
            size_t column = 0, letters = 0;
            while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z') {
                column = column * 26 + static_cast<size_t>(ref[letters] - 'A' + 1);
                if (column > kMaxColumns) unreadable();
                ++letters;
            }
            column = letters > 0 ? column - 1 : row.size();
            if (column >= kMaxColumns) unreadable();

            if (inner.size() > kMaxCellMarkup) cell_too_long(row_index, column);
            bool formula_unset = false;
            std::string text = cell_text(tag, inner, formula_unset);
            if (characters(text) > kXlsxMaxCellChars) cell_too_long(row_index, column);
            if (formula_unset)
                uncalculated.push_back({static_cast<int32_t>(row_index), static_cast<int32_t>(column)});
            data = data || formula_unset || !text.empty();
            if (row.size() <= column) {
                budget.take((column + 1 - row.size()) * sizeof(std::string));
                row.resize(column + 1);
            }
            budget.take(text.size());
            row[column] = std::move(text);
        }
        return data;
    }

    std::vector<std::vector<std::string>> read(std::string_view sheet) const {
        std::vector<std::vector<std::string>> rows;
        size_t with_data = 0;
        size_t at = 0;
        while ((at = sheet.find("<row", at)) != npos) {
            size_t after = at + 4;
            if (after < sheet.size() && std::string_view(" \t\r\n/>").find(sheet[after]) == npos) {  // <rowBreaks>
                at = after;
                continue;
            }
            size_t gt = sheet.find('>', after);
            if (gt == npos) break;
            std::string_view tag = sheet.substr(at, gt - at + 1);
            std::string_view content;
            if (sheet[gt - 1] == '/') {
                at = gt + 1;
            } else {
                size_t end = sheet.find("</row>", gt + 1);
                if (end == npos) break;
                content = sheet.substr(gt + 1, end - gt - 1);
                at = end + 6;
            }
            long long r = to_int(xml_attr(tag, "r"));
            size_t number = r > 0 ? static_cast<size_t>(std::min<long long>(r, kMaxRows + 1)) : rows.size() + 1;
            if (number > kMaxRows) unreadable();
            if (rows.size() < number) {
                budget.take((number - rows.size()) * sizeof(std::vector<std::string>));
                rows.resize(number);
            }
            // Rows without data cost nothing here; each row with some counts towards the limit.
            if (read_cells(content, number - 1, rows[number - 1]) && ++with_data > kXlsxMaxDataRows)
                throw std::runtime_error("The sheet has more than 100,000 rows - split it into workbooks of fewer rows");
        }
        return rows;
    }
};

const std::string* part(const ZipContents& zip, const std::string& name) {
    auto it = zip.find(name);
    return it == zip.end() ? nullptr : &it->second;
}

}  // namespace

std::vector<XlsxSheetPart> xlsx_sheets(const ZipContents& zip) {
    const std::string* workbook = part(zip, "xl/workbook.xml");
    if (!workbook) throw std::runtime_error("Not an Excel workbook");
    std::map<std::string, std::string> targets;
    if (const std::string* rels = part(zip, "xl/_rels/workbook.xml.rels")) {
        each_tag(*rels, "<Relationship ", [&](std::string_view tag) {
            targets[xml_attr(tag, "Id")] = xml_attr(tag, "Target");
        });
    }
    std::vector<XlsxSheetPart> sheets;
    Budget budget{"damaged Excel file"};  // many sheet tags naming one long target each copy it
    each_tag(*workbook, "<sheet ", [&](std::string_view tag) {
        auto target = targets.find(xml_attr(tag, "r:id"));
        std::string path = target == targets.end() ? "" : target->second;
        if (!path.empty() && path[0] == '/') path.erase(0, 1);
        else if (path.compare(0, 3, "xl/") != 0) path.insert(0, "xl/");
        XlsxSheetPart sheet{xml_attr(tag, "name"), std::move(path)};
        budget.take(sizeof(XlsxSheetPart) + sheet.name.size() + sheet.path.size());
        sheets.push_back(std::move(sheet));
    });
    return sheets;
}

std::vector<std::string> xlsx_sheet_names(std::string_view file) {
    std::vector<std::string> names;
    for (XlsxSheetPart& s : xlsx_sheets(zip_read(file))) names.push_back(std::move(s.name));
    return names;
}

std::string xlsx_column_letters(size_t column) {
    std::string out;
    for (size_t m = column; m > 0; m = (m - 1) / 26) out.insert(out.begin(), char('A' + (m - 1) % 26));
    return out;
}

std::string uncalculated_cell_text(int32_t row_number, const std::string& column) {
    return "Row " + std::to_string(row_number) + ", " + column +
           ": a formula without a value - open and save the file in a spreadsheet program first";
}

XlsxSheetData xlsx_read_sheet(std::string_view file, int index) {
    ZipContents zip = zip_read(file);

    std::map<long long, std::string> units;
    std::vector<CellStyle> styles;
    if (const std::string* s = part(zip, "xl/styles.xml")) styles = read_styles(*s, units);

    std::vector<XlsxSheetPart> sheets = xlsx_sheets(zip);
    if (index < 0 || static_cast<size_t>(index) >= sheets.size())
        throw std::runtime_error("The workbook has no sheet " + std::to_string(static_cast<long long>(index) + 1));

    // Workbooks made on old Macs count their date serials from 1904.
    bool from_1904 = false;
    if (const std::string* wb = part(zip, "xl/workbook.xml")) {
        each_tag(*wb, "<workbookPr", [&](std::string_view tag) {
            const std::string flag = xml_attr(tag, "date1904");
            from_1904 = flag == "1" || flag == "true";
        });
    }

    Budget budget{"The sheet could not be read"};
    std::vector<std::string> shared;
    if (const std::string* sst = part(zip, "xl/sharedStrings.xml")) {
        std::string_view text = *sst;
        size_t at = 0;
        while ((at = text.find("<si", at)) != npos) {
            size_t end = text.find("</si>", at);
            std::string_view markup = text.substr(at, end == npos ? npos : end - at);
            if (markup.size() > kMaxCellMarkup) shared_text_too_long();
            std::string item = sst_item_text(markup);
            if (characters(item) > kXlsxMaxCellChars) shared_text_too_long();
            budget.take(sizeof(std::string) + item.size());
            shared.push_back(std::move(item));
            if (end == npos) break;
            at = end + 5;
        }
    }

    XlsxSheetPart& chosen = sheets[static_cast<size_t>(index)];
    const std::string* sheet = part(zip, chosen.path);
    if (!sheet) unreadable();
    XlsxSheetData data;
    data.name = std::move(chosen.name);
    data.sheets = sheets.size();
    data.rows = SheetReader{shared, styles, from_1904, budget, data.uncalculated}.read(*sheet);
    return data;
}

std::vector<std::vector<std::string>> xlsx_read(std::string_view file, int index) {
    return xlsx_read_sheet(file, index).rows;
}
