#pragma once
// The stock of an item is never stored: these records carry what Books works out from its
// opening rows and inventory lines (core/books_stock.cpp).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One movement of one item. Opening rows have date, voucher and party 0, type and base
// "Opening" and an empty number.
struct StockMove {
    int32_t date = 0;
    int64_t voucher = 0;
    std::string type;
    std::string number;
    int64_t party = 0;
    int64_t item = 0;
    int64_t godown = 0;
    std::string batch;
    double qty = 0;      // signed: positive into stock, negative out of it
    int64_t amount = 0;  // the line's own value; 0 for a physical stock line
    bool physical = false;
    double line_qty = 0;  // as stored, before any sign; the counted quantity of a physical line
    std::string base;
    bool transfer = false;  // half of a move between places: changes no cost (BaseMoves::transfers)
};

// An item's figures over a period. Outward quantities and values are positive and carry the
// lines' own amounts (a sale at its sale value); only the closing value follows the item's
// valuation method.
struct StockValue {
    double opening_qty = 0;
    int64_t opening_value = 0;
    double in_qty = 0;
    int64_t in_value = 0;
    double out_qty = 0;
    int64_t out_value = 0;
    double closing_qty = 0;
    int64_t closing_value = 0;
    // Quantity at the last day per (godown id, batch), by godown and then batch byte order.
    std::map<std::pair<int64_t, std::string>, double> by_place;
};

// One item's sales of a period net of its credit notes: credit-note lines subtract.
struct ItemSales {
    double qty = 0;
    int64_t value = 0;  // paise
};

// The GST unit quantity codes as (code, name): "Not Applicable" first, then each code once, in
// code order. Built at the first call and kept for the life of the process.
const std::vector<std::pair<std::string, std::string>>& uqc_names();
