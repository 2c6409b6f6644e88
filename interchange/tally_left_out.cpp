/*
 * Counts left-out records per kind, matching each kind by its singular name, and renders the
 * counts as one comma-separated line.
 */
#include "interchange/tally_left_out.h"

void TallyLeftOut::add(std::string_view one, std::string_view many) {
    for (Count& c : counts)
        if (c.one == one) {
            ++c.n;
            return;
        }
    counts.push_back({std::string(one), std::string(many), 1});
}

std::string TallyLeftOut::text() const {
    std::string out;
    for (const Count& c : counts) {
        if (!out.empty()) out += ", ";
        // A count of one takes the singular, for example "1 employee"; any other count takes the
        // plural.
        out += std::to_string(c.n) + " " + (c.n == 1 ? c.one : c.many);
    }
    return out;
}
