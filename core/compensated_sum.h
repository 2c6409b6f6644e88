#pragma once
// A sum of doubles with the rounding error of each addition carried along (Neumaier), as
// SQLite's own SUM adds reals: a total read from SQL and one added up here agree.
#include <cmath>

struct CompensatedSum {
    double real = 0;
    double carry = 0;
    void add(double x) {
        const double t = real + x;
        carry += std::fabs(real) >= std::fabs(x) ? (real - t) + x : (x - t) + real;
        real = t;
    }
    double value() const { return real + carry; }
};
