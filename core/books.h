#pragma once
// The open company: its database, details, working date and settings. Every subsystem reads
// and changes a company's books through this one object.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/company_info.h"
#include "core/db.h"

class Books {
public:
    Books() = default;
    ~Books() = default;  // members go in reverse order: the connection closes last
    Books(const Books&) = delete;
    Books& operator=(const Books&) = delete;

    // --- layout of the file, settings and upgrade ---
    // Creates missing tables, indexes and columns, then the synchronisation objects.
    // Idempotent: on a current file it writes nothing.
    void ensure_schema();
    bool has_column(const std::string& table, const std::string& column);
    // The value under key; "" for a stored NULL; def when the key is missing.
    std::string meta(std::string_view key, std::string_view def = "");
    void set_meta(std::string_view key, std::string_view value);
    int data_version();
    void set_data_version();
    static std::vector<std::string> upgrade_steps();
    void upgrade();
    void seed_units_and_types();
    // One history line unless a bulk run is on; never throws.
    void log_history(std::string_view kind, std::string_view action, std::string_view name,
                     std::string_view info);

    // SQL condition over the vouchers row of the alias: the vouchers that count.
    std::string posted_filter(std::string_view alias) const;

    static constexpr int kDataVersion = 4;

    Db db;
    std::string path;
    CompanyInfo info;
    int32_t today = 0;
    bool importing = false;
    bool quiet = false;
    std::function<void(const std::string&)> permission_hook;
};

// Company feature switches ("f_" + key); all on by default except "discount".
bool feature_on(Books& books, std::string_view key);
bool party_regroup_on(Books& books);
