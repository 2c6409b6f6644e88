/*
 * Stores an online copy's role in the books' meta as sync_role, with its rights as one
 * space-separated sync_rights text, and reads them back into an OnlineLink.
 */
#include "company/online_copy_role.h"

#include "company/users.h"

namespace {

std::string rights_text(const std::set<std::string>& rights) {
    std::string text;
    // The set iterates in sorted order, so {"view_reports", "backup_data"} becomes "backup_data
    // view_reports" and the same rights always give the same text.
    for (const std::string& r : rights) text += (text.empty() ? "" : " ") + r;
    return text;
}

}  // namespace

void keep_online_role(Books& books, const std::string& role, const std::set<std::string>& rights) {
    // An empty role keeps nothing and leaves any earlier role in place.
    if (role.empty()) return;
    const std::string text = rights_text(rights);
    if (books.meta("sync_role") != role) books.set_meta("sync_role", role);
    if (books.meta("sync_rights") != text) books.set_meta("sync_rights", text);
}

OnlineLink kept_online_link(Books& books, const std::string& company_id) {
    const std::string role = books.meta("sync_role");
    // A copy that never kept a role falls back to viewer rights.
    if (role.empty()) return OnlineLink{company_id, "viewer", users::permissions("viewer")};
    std::set<std::string> rights;
    const std::string text = books.meta("sync_rights");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        // Empty pieces left by doubled spaces are skipped, not inserted as rights.
        if (end > start) rights.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return OnlineLink{company_id, role, rights};
}
