/*
 * Lists the units a company starts with, one entry per unit, in the header's field order. The list
 * is built once and shared by every caller.
 */
#include "core/seed_units.h"

// Every call returns the same vector, its entries in the order written below. The third field is
// the decimal places: 3 for Kg, 2 for Ltr, 0 for Nos.
const std::vector<SeedUnit>& seed_units() {
    // As a function-local static, the vector is built on the first call, once even when threads
    // race, by the language's rules. It lives until the program exits, so the returned reference
    // stays valid.
    static const std::vector<SeedUnit> units = {
        {"Nos", "Numbers", 0, "NOS"},        {"Pcs", "Pieces", 0, "PCS"},
        {"Kg", "Kilograms", 3, "KGS"},       {"Gms", "Grams", 0, "GMS"},
        {"Qtl", "Quintal", 2, "QTL"},        {"Ton", "Tonnes", 3, "TON"},
        {"MT", "Metric Ton", 3, "MTS"},      {"Ltr", "Litre", 2, "LTR"},
        {"Ml", "Millilitre", 0, "MLT"},      {"Kl", "Kilolitre", 3, "KLR"},
        {"Mtr", "Metre", 2, "MTR"},          {"Cm", "Centimetre", 0, "CMS"},
        {"Km", "Kilometre", 2, "KME"},       {"Sq.Ft", "Square Feet", 2, "SQF"},
        {"Sq.Mtr", "Square Metre", 2, "SQM"}, {"Sq.Yd", "Square Yards", 2, "SQY"},
        {"Cbm", "Cubic Metre", 3, "CBM"},    {"Ccm", "Cubic Centimetre", 0, "CCM"},
        {"Yds", "Yards", 2, "YDS"},          {"Box", "Box", 0, "BOX"},
        {"Bag", "Bags", 0, "BAG"},           {"Bale", "Bale", 0, "BAL"},
        {"Bdl", "Bundles", 0, "BDL"},        {"Bkl", "Buckles", 0, "BKL"},
        {"Btl", "Bottles", 0, "BTL"},        {"Bunch", "Bunches", 0, "BUN"},
        {"Can", "Cans", 0, "CAN"},           {"Ctn", "Cartons", 0, "CTN"},
        {"Doz", "Dozens", 0, "DOZ"},         {"Drm", "Drums", 0, "DRM"},
        {"Grs", "Gross", 0, "GRS"},          {"GGK", "Great Gross", 0, "GGK"},
        {"Gyd", "Gross Yards", 0, "GYD"},    {"Pac", "Packs", 0, "PAC"},
        {"Prs", "Pairs", 0, "PRS"},          {"Roll", "Rolls", 0, "ROL"},
        {"Set", "Sets", 0, "SET"},           {"Tab", "Tablets", 0, "TBS"},
        {"TGM", "Ten Gross", 0, "TGM"},      {"Thd", "Thousands", 0, "THD"},
        {"Tube", "Tubes", 0, "TUB"},         {"UGS", "US Gallons", 2, "UGS"},
        {"Unt", "Units", 0, "UNT"},          {"BOU", "Billion of Units", 0, "BOU"},
        {"Oth", "Others", 0, "OTH"},
    };
    return units;
}
