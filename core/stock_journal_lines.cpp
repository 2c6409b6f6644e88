/*
 * Orders a stock journal's lines by role for display and labels each role; the returned pointers
 * point into `lines`.
 */
#include "core/stock_journal_lines.h"

#include <algorithm>

std::vector<const InvLine*> lines_in_reading_order(const std::vector<InvLine>& lines) {
    std::vector<const InvLine*> out;
    for (const InvLine& l : lines) out.push_back(&l);
    // Roles 1, other and 2 rank 0, 1 and 2. stable_sort keeps input order within a rank, so roles
    // [2,0,1] come out as [1,0,2].
    auto rank = [](const InvLine* l) { return l->role == 1 ? 0 : l->role == 2 ? 2 : 1; };
    std::stable_sort(out.begin(), out.end(), [&](const InvLine* a, const InvLine* b) { return rank(a) < rank(b); });
    return out;
}

std::string stock_role_mark(int32_t role) {
    if (role == 1) return "  (consumed)";
    if (role == 2) return "  (produced)";
    return "";
}
