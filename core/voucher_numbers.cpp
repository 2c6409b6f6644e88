#include "core/voucher_numbers.h"

#include <algorithm>
#include <cstdio>

bool automatic_numbering(const std::string& method) {
    return method == "Automatic" || method == "Automatic (Manual Override)" || method == "Multi-user Auto";
}

int64_t number_part(std::string_view number, std::string_view prefix, std::string_view suffix) {
    // A view, never a copy: the first new voucher of a type reads every number the type holds.
    std::string_view s = number;
    if (!prefix.empty() && s.starts_with(prefix)) s.remove_prefix(prefix.size());
    if (!suffix.empty() && s.ends_with(suffix)) {
        s.remove_suffix(suffix.size());
        if (s.empty()) return -1;
    } else if (s.empty()) {
        return -1;
    }
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        // A number too long for 64 bits is no usable number part.
        if (value > (INT64_MAX - (c - '0')) / 10) return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string voucher_number_text(const std::string& prefix, int32_t width, const std::string& suffix, int64_t n) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", std::clamp(static_cast<int>(width), 0, 9),
                  static_cast<long long>(n));
    return prefix + digits + suffix;
}

void change_voucher_number(Db& db, int64_t voucher, const std::string& from, const std::string& to) {
    // Agst Ref bills elsewhere that settle this voucher's bills of the old name: same name,
    // same ledger. Other same-named bills are other bills and keep their names.
    const char* const settling =
        "FROM bills WHERE name=?1 AND kind='Agst Ref' AND (voucher IS NULL OR voucher<>?2) AND ledger IN (SELECT "
        "ledger FROM bills WHERE voucher=?2 AND name=?1)";
    {
        const std::string sql = std::string("INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) SELECT 'voucher',uid,0 "
                                            "FROM vouchers WHERE uid IS NOT NULL AND id IN (SELECT voucher ") +
                                settling + ")";
        Stmt s(db, sql.c_str());
        s.bind(from).bind(voucher);
        s.run();
    }
    {
        Stmt s(db, "UPDATE vouchers SET number=? WHERE id=?");
        s.bind(to).bind(voucher);
        s.run();
    }
    {
        const std::string sql = std::string("UPDATE bills SET name=?3 WHERE id IN (SELECT id ") + settling + ")";
        Stmt s(db, sql.c_str());
        s.bind(from).bind(voucher).bind(to);
        s.run();
    }
    for (const char* sql : {"UPDATE bills SET name=?3 WHERE voucher=?2 AND name=?1",
                            "UPDATE inv SET order_no=?3 WHERE voucher=?2 AND order_no=?1",
                            "UPDATE inv SET tracking_no=?3 WHERE voucher=?2 AND tracking_no=?1"}) {
        Stmt s(db, sql);
        s.bind(from).bind(voucher).bind(to);
        s.run();
    }
}
