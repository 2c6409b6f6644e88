#pragma once
// What a Tally export could not put in its files, counted by kind, so the export never drops
// anything without saying so.
#include <string>
#include <string_view>
#include <vector>

struct TallyLeftOut {
    struct Count {
        std::string one, many;  // "employee", "employees"
        int n = 0;
    };
    std::vector<Count> counts;  // in the order first met

    // Counts one more of a kind, named in the singular and the plural.
    void add(std::string_view one, std::string_view many);
    bool empty() const { return counts.empty(); }
    // "2 employees, 1 voucher of an unknown type"; "" when nothing was left out.
    std::string text() const;
};
