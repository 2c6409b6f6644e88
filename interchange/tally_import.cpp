#include "interchange/tally_import.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/dates.h"
#include "core/text_fold.h"

namespace {

using Objects = std::vector<const XNode*>;

void report(const TallyProgress& progress, const std::string& text) {
    if (progress) progress(text);
}

// "Damaged XML at line 12: a bare '&'. Nothing was imported"
std::string damage_message(const std::string& xml, const XmlDamage& damage) {
    const size_t upto = std::min(damage.at, xml.size());
    const auto line = 1 + std::count(xml.begin(), xml.begin() + static_cast<std::ptrdiff_t>(upto), '\n');
    return "Damaged XML at line " + std::to_string(line) + ": " + damage.what + ". Nothing was imported";
}

// The elements directly inside every TALLYMESSAGE, in document order. A damaged text is
// refused here, before the books are touched.
std::vector<std::unique_ptr<XNode>> cut_objects(const std::string& xml) {
    std::vector<std::unique_ptr<XNode>> objects;
    XmlDamage damage;
    size_t p = 0;
    while (true) {
        const size_t open = xml.find("<TALLYMESSAGE", p);
        if (open == std::string::npos) break;
        const size_t close = xml.find("</TALLYMESSAGE>", open);
        if (close == std::string::npos) {
            // A file cut short: importing the part before would lose the rest unseen.
            damage.at = open;
            damage.what = "a TALLYMESSAGE element is never closed (is the file complete?)";
            break;
        }
        XNode holder;
        size_t pos = xml.find('>', open) + 1;
        parse_xml(xml, pos, close, &holder, &damage);
        if (damage.found()) break;
        for (auto& child : holder.children) objects.push_back(std::move(child));
        holder.children.clear();
        p = close + 15;
    }
    if (damage.found()) throw std::runtime_error(damage_message(xml, damage));
    return objects;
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
    for (const XNode* o : create_in_passes(r, objects, exists, save))
        r.issues.push_back("Group " + o->master_name() + ": parent not found");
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
    create_in_passes(
        r, objects, [&books](const std::string& n) { return books.stock_group_by_name(n) != nullptr; },
        [&books, &r](const XNode* o, const std::string& p) {
            StockGroup g;
            g.name = o->master_name();
            g.parent = p.empty() ? 0 : books.stock_group_by_name(p)->id;
            g.addable = o->text_of("ISADDABLE") != "No";
            books.save_stock_group(g);
            ++r.stock_groups;
        });
}

void import_godowns(Books& books, const Objects& objects, TallyImportResult& r) {
    create_in_passes(
        r, objects, [&books](const std::string& n) { return books.godown_by_name(n) != nullptr; },
        [&books, &r](const XNode* o, const std::string& p) {
            Godown g;
            g.name = o->master_name();
            g.parent = p.empty() ? 0 : books.godown_by_name(p)->id;
            books.save_godown(g);
            ++r.godowns;
        });
}

void import_cost_centres(Books& books, const Objects& objects, TallyImportResult& r) {
    create_in_passes(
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
        });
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
    std::string t = trim(text);
    const std::string l = lower(t);
    return l == "not applicable" || l == "any" ? std::string() : t;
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

int64_t first_godown(const Books& books) { return books.godowns.empty() ? 0 : books.godowns.front().id; }

void add_voucher_issue(TallyImportResult& result, const std::string& text) {
    if (result.issues.size() < kMaxVoucherIssues) result.issues.push_back(text);
}

TallyImportResult import_tally_file(Books& books, const std::string& path, TallyProgress progress) {
    report(progress, "Reading " + path);
    std::string text = read_tally_file(path);
    return import_tally_text(books, std::move(text), progress);
}

TallyImportResult import_tally_text(Books& books, std::string xml, TallyProgress progress) {
    report(progress, "Parsing XML...");
    const std::vector<std::unique_ptr<XNode>> objects = cut_objects(xml);
    std::string().swap(xml);
    std::map<std::string, Objects> kinds;
    for (const auto& o : objects) kinds[o->name].push_back(o.get());
    const auto of = [&kinds](const char* kind) -> const Objects& {
        static const Objects none;
        auto it = kinds.find(kind);
        return it == kinds.end() ? none : it->second;
    };

    TallyImportResult r;
    // What a failure must put back: the details and working date as they were (the voucher
    // phase may move the books' beginning) and the masters as the file holds them.
    const CompanyInfo info_before = books.info;
    const int32_t today_before = books.today;
    books.importing = true;
    try {
        Tx tx(books.db);
        const int64_t known_before = books.db.scalar("SELECT COALESCE(MAX(id),0) FROM vouchers");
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
        import_tally_vouchers(books, of("VOUCHER"), r, progress, known_before);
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
    books.reload();
    report(progress, "Import finished");
    return r;
}
