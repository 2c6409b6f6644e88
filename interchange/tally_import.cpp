#include "interchange/tally_import.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/dates.h"
#include "core/gstin.h"
#include "core/indian_states.h"
#include "core/ledger_totals.h"
#include "core/text_fold.h"

namespace {

using Objects = std::vector<const XNode*>;

void report(const TallyProgress& progress, const std::string& text) {
    if (progress) progress(text);
}

// "Damaged XML at line 12: a bare '&'. Nothing was imported"
std::string damage_message(const XmlDamage& damage) {
    return "Damaged XML at line " + std::to_string(damage.line) + ": " + damage.what + ". Nothing was imported";
}

// The kinds of object the import reads before the vouchers; others are passed over unread.
bool master_kind(const std::string& name) {
    static const char* const kinds[] = {"COMPANY", "GROUP",       "UNIT",   "STOCKGROUP", "GODOWN",
                                        "COSTCENTRE", "VOUCHERTYPE", "LEDGER", "STOCKITEM"};
    for (const char* kind : kinds)
        if (name == kind) return true;
    return false;
}

// From this many vouchers in a text (and at least a quarter of what the books hold), the text is
// saved in bulk: no savepoint per voucher, and the kept totals built once after the last one
// rather than row by row (building them reads every voucher of the books, hence the quarter).
constexpr size_t kBulkVouchers = 2000;

// What the first reading of a text keeps: its masters (few) and, of its vouchers (many), only
// their count and earliest date; the vouchers are read again one at a time when they are saved.
struct FirstReading {
    std::vector<std::unique_ptr<XNode>> masters;
    size_t vouchers = 0;
    int32_t earliest = 0;  // the earliest voucher date, deleted vouchers included
    size_t replaced = 0;   // characters that could not be read, and the line of the first
    size_t replaced_line = 0;
};

// Reads the whole text once. A damaged text, or one with nothing in Tally's messages, is
// refused here, before the books are touched.
FirstReading read_first(const TallyPieces& pieces) {
    FirstReading out;
    TallyXmlReader reader(pieces);
    while (std::unique_ptr<XNode> o = reader.next()) {
        if (o->name == "VOUCHER") {
            ++out.vouchers;
            const int32_t d = tally_date(o->text_of("DATE"));
            if (d != 0 && (out.earliest == 0 || d < out.earliest)) out.earliest = d;
        } else if (master_kind(o->name)) {
            out.masters.push_back(std::move(o));
        }
    }
    if (reader.damage().found()) throw std::runtime_error(damage_message(reader.damage()));
    out.replaced = reader.replaced();
    out.replaced_line = reader.replaced_line();
    if (reader.wrappers() == 0)
        throw std::runtime_error(
            "The file holds no Tally messages (TALLYMESSAGE elements): it is not a Tally export. Nothing was imported");
    return out;
}

int leading_int(const std::string& text) {
    const std::string t = trim(text);
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9' || v > 100000) break;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Objects whose parent never came: each an issue naming it and the parent it waited for.
void report_orphans(TallyImportResult& r, const std::string& kind, const Objects& orphans) {
    for (const XNode* o : orphans)
        r.issues.push_back(kind + " " + o->master_name() + ": parent '" + tally_parent(o->text_of("PARENT")) +
                           "' not found");
}

void import_groups(Books& books, const Objects& objects, TallyImportResult& r) {
    auto exists = [&books](const std::string& n) { return books.group_by_name(n) != nullptr; };
    auto save = [&books, &r](const XNode* o, const std::string& p) {
        const std::string n = o->master_name();
        try {
            Group g;
            g.name = n;
            const Group* parent = p.empty() ? nullptr : books.group_by_name(p);
            g.parent = parent ? parent->id : 0;
            const bool revenue = tally_yes(o->text_of("ISREVENUE"));
            const bool positive = tally_yes(o->text_of("ISDEEMEDPOSITIVE"));
            g.nature = revenue ? (positive ? 'E' : 'I') : (positive ? 'A' : 'L');
            g.gross = tally_yes(o->text_of("AFFECTSGROSSPROFIT"));
            g.subledger = tally_yes(o->text_of("ISSUBLEDGER"));
            books.save_group(g);
            ++r.groups;
        } catch (const std::exception& e) {
            r.issues.push_back("Group " + n + ": " + e.what());
        }
    };
    report_orphans(r, "Group", create_in_passes(r, objects, exists, save));
}

void import_units(Books& books, const Objects& objects, TallyImportResult& r) {
    for (const XNode* o : objects) {
        const std::string n = o->master_name();
        if (n.empty() || books.unit_by_symbol(n)) continue;
        try {
            Unit u;
            u.symbol = n;
            u.formal = o->text_of("ORIGINALNAME");
            const std::string places = o->text_of("DECIMALPLACES");
            const bool negative = !places.empty() && places[0] == '-';
            const int d = leading_int(negative ? places.substr(1) : places);
            u.decimals = negative ? -d : std::min(d, 4);
            books.save_unit(u);
            ++r.units;
        } catch (const std::exception& e) {
            r.issues.push_back("Unit " + n + ": " + e.what());
        }
    }
}

void import_stock_groups(Books& books, const Objects& objects, TallyImportResult& r) {
    report_orphans(r, "Stock group", create_in_passes(
        r, objects, [&books](const std::string& n) { return books.stock_group_by_name(n) != nullptr; },
        [&books, &r](const XNode* o, const std::string& p) {
            StockGroup g;
            g.name = o->master_name();
            g.parent = p.empty() ? 0 : books.stock_group_by_name(p)->id;
            g.addable = o->text_of("ISADDABLE") != "No";
            books.save_stock_group(g);
            ++r.stock_groups;
        }));
}

void import_godowns(Books& books, const Objects& objects, TallyImportResult& r) {
    report_orphans(r, "Godown", create_in_passes(
        r, objects, [&books](const std::string& n) { return books.godown_by_name(n) != nullptr; },
        [&books, &r](const XNode* o, const std::string& p) {
            Godown g;
            g.name = o->master_name();
            g.parent = p.empty() ? 0 : books.godown_by_name(p)->id;
            books.save_godown(g);
            ++r.godowns;
        }));
}

void import_cost_centres(Books& books, const Objects& objects, TallyImportResult& r) {
    report_orphans(r, "Cost centre", create_in_passes(
        r, objects, [&books](const std::string& n) { return books.cost_centre_by_name(n) != nullptr; },
        [&books, &r](const XNode* o, const std::string& p) {
            CostCentre c;
            c.name = o->master_name();
            c.parent = p.empty() ? 0 : books.cost_centre_by_name(p)->id;
            c.joining = tally_date(o->text_of("DATEOFJOIN"));
            c.designation = o->text_of("DESIGNATION");
            c.employee = c.joining != 0 || !c.designation.empty();
            c.pan = o->text_of("PANNUMBER");
            books.save_cost_centre(c);
            ++r.cost_centres;
        }));
}

void import_vtypes(Books& books, const Objects& objects, TallyImportResult& r) {
    std::map<std::string, std::string> parents;
    for (const XNode* o : objects) parents[o->master_name()] = o->text_of("PARENT");
    for (const XNode* o : objects) {
        const std::string n = o->master_name();
        if (n.empty() || books.vtype_by_name(n)) continue;
        const std::string base = tally_vtype_base(parents, n);
        if (base.empty()) {
            r.issues.push_back("Voucher type " + n + ": unsupported type, skipped");
            continue;
        }
        try {
            VoucherType t;
            t.name = n;
            t.base = base;
            t.abbr = o->text_of("ABBR");
            const std::string numbering = o->text_of("NUMBERINGMETHOD");
            t.numbering = numbering == "Manual" || numbering == "None" || numbering == "Automatic (Manual Override)" ||
                                  numbering == "Multi-user Auto"
                              ? numbering
                              : "Automatic";
            t.prevent_dup = tally_yes(o->text_of("PREVENTDUPLICATES"));
            t.active = o->text_of("ISACTIVE") != "No";
            t.single_entry = base == "Payment" || base == "Receipt" || base == "Contra";
            books.save_vtype(t);
            ++r.vtypes;
        } catch (const std::exception& e) {
            r.issues.push_back("Voucher type " + n + ": " + e.what());
        }
    }
}

// The working date becomes the date of the latest voucher, when there is one.
void move_working_date(Books& books) {
    const int64_t latest = books.db.scalar("SELECT COALESCE(MAX(date),0) FROM vouchers");
    if (latest == 0) return;
    books.set_meta("today", std::to_string(latest));
}

}  // namespace

bool tally_yes(const std::string& text) { return lower(trim(text)) == "yes"; }

int32_t tally_date(const std::string& text) {
    const std::string t = trim(text);
    int64_t v = 0;
    size_t digits = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        if (++digits > 8) return 0;  // no date has more digits
        v = v * 10 + (c - '0');
    }
    return valid_date(static_cast<int32_t>(v)) ? static_cast<int32_t>(v) : 0;
}

std::string tally_parent(const std::string& text) {
    // Tally marks its own values with the character 4 ("&#4; Primary"); the reader drops the
    // reference, a raw byte is dropped here.
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), '\x04'), t.end());
    t = trim(t);
    const std::string l = lower(t);
    return l == "not applicable" || l == "any" || l == "primary" ? std::string() : t;
}

std::string tally_duty_head(const std::string& text) {
    const std::string t = lower(text);
    const auto has = [&t](const char* part) { return t.find(part) != std::string::npos; };
    if (has("integrated") || t == "igst") return "IGST";
    if (has("central") || t == "cgst") return "CGST";
    if (has("state") || t.starts_with("ut") || has("sgst")) return "SGST/UTGST";
    if (has("cess")) return "Cess";
    return "";
}

int32_t tally_year_start(int32_t starting_from, int32_t books_from) {
    return starting_from != 0 && starting_from < books_from ? starting_from : books_from;
}

int64_t TallyFigures::amount(const std::string& text) {
    int64_t paise = 0;
    if (!tally_amount(text, paise) && fault.empty()) fault = "Amount '" + trim(text) + "' is not a plain decimal number";
    return paise;
}

double TallyFigures::qty(const std::string& text) {
    double q = 0;
    if (!tally_qty(text, q) && fault.empty()) fault = "Quantity '" + trim(text) + "' is not a plain decimal number";
    return q;
}

double TallyFigures::rate(const std::string& text) {
    double r = 0;
    if (!tally_rate(text, r) && fault.empty()) fault = "Rate '" + trim(text) + "' is not a plain decimal number";
    return r;
}

void take_company_details(Books& books, const std::vector<const XNode*>& objects, TallyImportResult& r) {
    if (objects.empty()) return;
    // The first text found for a field, among every COMPANY object and its REMOTECMPINFO lists.
    const auto find = [&objects](std::initializer_list<const char*> fields) {
        for (const XNode* o : objects) {
            for (const char* f : fields)
                if (std::string t = o->text_of(f); !t.empty()) return t;
            for (const XNode* info : o->all("REMOTECMPINFO.LIST"))
                for (const char* f : fields)
                    if (std::string t = info->text_of(f); !t.empty()) return t;
        }
        return std::string();
    };
    CompanyInfo d = books.info;
    std::string address;
    for (const XNode* o : objects) {
        for (const XNode* list : o->all("ADDRESS.LIST"))
            for (const XNode* line : list->all("ADDRESS"))
                if (std::string t = trim(line->text); !t.empty()) address += (address.empty() ? "" : ", ") + t;
        if (!address.empty()) break;
    }
    if (!address.empty()) d.address = address;
    if (std::string pin = find({"PINCODE"}); !pin.empty()) d.pin = pin;
    if (std::string email = find({"EMAIL"}); !email.empty()) d.email = email;
    if (std::string phone = find({"PHONENUMBER", "MOBILENUMBERS"}); !phone.empty()) d.phone = phone;
    if (std::string pan = find({"INCOMETAXNUMBER"}); !pan.empty()) d.pan = pan;
    if (std::string gstin = find({"GSTREGISTRATIONNUMBER", "GSTIN"}); !gstin.empty()) {
        if (gstin_valid(upper(gstin)))
            d.gstin = upper(gstin);
        else
            r.issues.push_back("Company GSTIN " + gstin + " fails check digit, kept blank");
    }
    // Every party of the company's own state is intra-state: a state the books cannot name
    // would make them all inter-state, so it is said rather than guessed.
    const std::string state = find({"REMOTECMPSTATE", "STATENAME"});
    if (!state.empty()) {
        if (std::string name = state_name(state); !name.empty())
            d.state = name;
        else
            r.issues.push_back("Company state '" + state + "' is not an Indian state, kept " + d.state);
    } else if (!d.gstin.empty()) {
        if (std::string name = gstin_state_name(d.gstin); !name.empty()) d.state = name;
    }
    const int32_t starting = tally_date(find({"STARTINGFROM"}));
    int32_t books_from = tally_date(find({"BOOKSFROM"}));
    if (books_from == 0) books_from = starting;
    if (books_from != 0) {
        d.books_from = books_from;
        d.fy_from = tally_year_start(starting, books_from);
    }
    books.alter_company(d);
}

std::string tally_vtype_base(const std::map<std::string, std::string>& parents, const std::string& name) {
    std::string current = name;
    for (int step = 0; step < 10; ++step) {
        const std::string l = lower(current);
        for (const std::string& base : voucher_bases())
            if (lower(base) == l) return base;
        auto it = parents.find(current);
        if (it == parents.end() || it->second.empty() || it->second == current) return "";
        current = it->second;
    }
    return "";
}

std::vector<const XNode*> create_in_passes(TallyImportResult& result, const std::vector<const XNode*>& objects,
                                           const std::function<bool(const std::string&)>& exists,
                                           const std::function<void(const XNode*, const std::string&)>& save) {
    std::vector<const XNode*> pending = objects;
    bool moved = true;
    while (!pending.empty() && moved) {
        moved = false;
        std::vector<const XNode*> later;
        for (const XNode* o : pending) {
            const std::string n = o->master_name();
            if (n.empty() || exists(n)) {
                moved = true;
                continue;
            }
            const std::string p = tally_parent(o->text_of("PARENT"));
            if (!p.empty() && !exists(p)) {
                later.push_back(o);
                continue;
            }
            moved = true;
            try {
                save(o, p);
            } catch (const std::exception& e) {
                result.issues.push_back(o->name + " " + n + ": " + e.what());
            }
        }
        pending = std::move(later);
    }
    return pending;
}

int64_t first_godown(const Books& books) {
    // Looked for by name: while a batch of masters is being saved the list is not in name order.
    const Godown* first = nullptr;
    for (const Godown& g : books.godowns)
        if (!first || g.name < first->name) first = &g;
    return first ? first->id : 0;
}

void add_voucher_issue(TallyImportResult& result, const std::string& text) {
    if (result.issues.size() < kMaxVoucherIssues) result.issues.push_back(text);
}

TallyImportResult import_tally_file(Books& books, const std::string& path, TallyProgress progress, bool new_company) {
    report(progress, "Reading " + path);
    // Opened now, so a file that cannot be read fails before anything else is reported.
    TallyPieces first = tally_file_pieces(path);
    return import_tally(books, [&path, &first]() {
        if (first) return std::exchange(first, nullptr);
        return tally_file_pieces(path);
    }, progress, new_company);
}

TallyImportResult import_tally_text(Books& books, std::string xml, TallyProgress progress, bool new_company) {
    const std::string text = std::move(xml);
    return import_tally(books, [&text] { return tally_text_pieces(text); }, progress, new_company);
}

TallyImportResult import_tally(Books& books, const std::function<TallyPieces()>& open, TallyProgress progress,
                               bool new_company) {
    report(progress, "Parsing XML...");
    FirstReading first = read_first(open());
    std::map<std::string, Objects> kinds;
    for (const auto& o : first.masters) kinds[o->name].push_back(o.get());
    const auto of = [&kinds](const char* kind) -> const Objects& {
        static const Objects none;
        auto it = kinds.find(kind);
        return it == kinds.end() ? none : it->second;
    };

    TallyImportResult r;
    if (first.replaced > 0) {
        r.issues.push_back(
            std::to_string(first.replaced) + (first.replaced == 1 ? " character" : " characters") +
            " of the file could not be read (half a UTF-16 pair, or bytes that are not text) and stand as "
            "\"\xEF\xBF\xBD\", the first on line " +
            std::to_string(first.replaced_line) + ": check the names and narrations there");
    }
    // What a failure must put back: the details and working date as they were (the voucher
    // phase may move the books' beginning) and the masters as the file holds them.
    const CompanyInfo info_before = books.info;
    const int32_t today_before = books.today;
    books.importing = true;
    try {
        Tx tx(books.db);
        const int64_t known_before = books.db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers");
        if (new_company) take_company_details(books, of("COMPANY"), r);
        {
            // Thousands of masters: each save reads back only itself, the batch all at its end.
            MasterBatch batch(books);
            import_groups(books, of("GROUP"), r);
            report(progress, "Masters: units, stock groups, godowns...");
            import_units(books, of("UNIT"), r);
            import_stock_groups(books, of("STOCKGROUP"), r);
            import_godowns(books, of("GODOWN"), r);
            import_cost_centres(books, of("COSTCENTRE"), r);
            import_vtypes(books, of("VOUCHERTYPE"), r);
            report(progress, "Masters: ledgers...");
            import_tally_ledgers(books, of("LEDGER"), r);
            report(progress, "Masters: stock items...");
            import_tally_items(books, of("STOCKITEM"), r);
            batch.commit();
        }
        kinds.clear();
        first.masters.clear();
        if (first.vouchers > 0) {
            move_books_beginning(books, first.earliest);
            const int64_t held = books.db.scalar("SELECT COUNT(*) FROM vouchers");
            const bool bulk = first.vouchers >= kBulkVouchers && static_cast<int64_t>(first.vouchers) * 4 >= held;
            if (bulk) books.drop_kept_triggers();
            // The second reading hands over one voucher at a time; a text that reads otherwise
            // now than it did a moment ago (a file changed meanwhile) is not half imported.
            TallyXmlReader reader(open());
            size_t n = 0;
            while (std::unique_ptr<XNode> o = reader.next()) {
                if (o->name != "VOUCHER") continue;
                if (++n % 500 == 0) report(progress, "Vouchers: " + std::to_string(n) + " / " + std::to_string(first.vouchers));
                import_tally_voucher(books, *o, r, known_before, bulk);
            }
            if (reader.damage().found() || n != first.vouchers)
                throw std::runtime_error("The file changed while it was being imported. Nothing was imported");
            if (bulk) {
                books.ensure_kept_tables();
                // The per-voucher check read totals the dropped triggers no longer kept: the
                // rebuilt ones say whether the whole file stays within what the books add up.
                if (!read_books_totals(books.db).fit())
                    throw std::runtime_error(
                        "The vouchers of this file would take the totals of the books past 40,000 lakh crore, more "
                        "than they can add up exactly. Nothing was imported");
            }
        }
        move_working_date(books);
        tx.commit();
    } catch (...) {
        books.importing = false;
        books.info = info_before;
        books.today = today_before;
        try {
            books.reload();
        } catch (const std::exception&) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
    books.importing = false;
    const int64_t latest = books.db.scalar("SELECT COALESCE(MAX(date),0) FROM vouchers");
    if (latest != 0) books.today = static_cast<int32_t>(latest);
    report(progress, "Import finished");
    return r;
}
