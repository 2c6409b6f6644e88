#pragma once
// The GST units every company is seeded with: symbol, formal name, decimals and the unit
// quantity code of the GST returns.
#include <vector>

struct SeedUnit {
    const char* symbol;
    const char* formal;
    int decimals;
    const char* uqc;
};

const std::vector<SeedUnit>& seed_units();
