#pragma once
// The records the GST returns and the GST portal fetch pass between their builders, screens
// and writers. Plain values owned by their holder; amounts in rupees are doubles and are not
// rounded here, rates are percentages (18.0 is 18 %), dates yyyymmdd.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The registration details of a GSTIN read from the GST portal; all "" until filled.
struct GstinDetails {
    std::string gstin;
    std::string legal_name;
    std::string trade_name;
    std::string status;
    std::string taxpayer_type;
    std::string constitution;
    std::string reg_date;  // the portal's own date text
    std::string address;
    std::string city;  // the district when the portal gives no city
    std::string district;
    std::string state;
    std::string pincode;
};

// One taxable line of a voucher as the GST returns see it.
struct GstLine {
    std::string hsn;
    double rate = 0;
    double qty = 0;    // 0 for a ledger line
    int64_t item = 0;  // 0 for a ledger line
    double value = 0;  // rupees, signed, positive on the voucher's main side
    bool non_gst = false;  // an item or ledger whose GST applicability is "Not Applicable"
};

// One voucher of a period's GST data; amounts in paise.
struct GstVoucher {
    int64_t id = 0;
    int32_t date = 0;
    std::string number;
    std::string party;
    std::string gstin;
    std::string vtype;
    bool interstate = false;
    int64_t party_amount = 0;
    int64_t taxable = 0;
    int64_t igst = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t cess = 0;
    bool is_note = false;
    bool purchase_side = false;  // a note whose lines are purchases (a purchase return): no outward supply
    int64_t original = 0;  // the voucher of a note's original invoice (original_invoice); else 0
    std::vector<GstLine> lines;
    bool rcm = false;
    int64_t rcm_igst = 0;
    int64_t rcm_cgst = 0;
    int64_t rcm_sgst = 0;
    std::string pos_state;
    std::string reg_type;
    std::string eco_gstin;
};

// One GST rate of an invoice; never negative.
struct GstRateLine {
    double rate = 0;
    double taxable = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

// One invoice or note of a GSTR-1 table.
struct GstInvoice {
    int64_t id = 0;
    std::string gstin;
    std::string party;
    std::string number;
    std::string pos;        // "27-Maharashtra"
    std::string note_type;  // "D" for a debit note, else "C"
    std::string eco_gstin;
    int32_t date = 0;
    double value = 0;
    bool rcm = false;
    bool interstate = false;
    std::vector<GstRateLine> rates;  // ascending by rate
};

// One B2C (Others) row.
struct GstTextRow {
    std::string type;    // "E" or "OE"
    std::string pos;
    std::string supply;  // "INTER" or "INTRA"
    std::string eco_gstin;
    double rate = 0;
    double taxable = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

// One HSN-wise summary row.
struct GstHsnRow {
    std::string hsn;
    std::string desc;
    std::string uqc;
    double qty = 0;
    double total = 0;
    double rate = 0;
    double taxable = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

// One documents-issued row.
struct GstDocRow {
    std::string nature;
    std::string from_no;
    std::string to_no;
    int32_t count = 0;
    int32_t cancelled = 0;
};

// One e-commerce operator.
struct GstEcoRow {
    std::string gstin;
    std::string name;
    double taxable = 0;
    double igst = 0;
    double cgst = 0;
    double sgst = 0;
    double cess = 0;
};

// The GSTR-1 figures of a period.
struct Gstr1Data {
    int32_t from = 0;
    int32_t to = 0;
    std::vector<GstInvoice> b2b;
    std::vector<GstInvoice> b2cl;
    std::vector<GstInvoice> cdnr;
    std::vector<GstInvoice> cdnur;
    std::vector<GstTextRow> b2cs;
    std::vector<GstHsnRow> hsn_b2b;
    std::vector<GstHsnRow> hsn_b2c;
    std::vector<GstDocRow> docs;
    std::vector<GstEcoRow> supeco;
    // 0 inter-state to registered, 1 intra-state to registered, 2 inter-state to
    // unregistered, 3 intra-state to unregistered.
    std::array<double, 4> nil{};
    std::array<double, 4> exempt{};
    std::array<double, 4> non_gst{};
};

// Taxable value and taxes of a GSTR-3B line; paise.
struct GstSum {
    int64_t taxable = 0;
    int64_t igst = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t cess = 0;
};

// Input tax credit of a GSTR-3B line; paise.
struct ItcSum {
    int64_t igst = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t cess = 0;
};

// Inter-state supplies to unregistered persons of one place of supply; paise.
struct PosSum {
    int64_t taxable = 0;
    int64_t igst = 0;
};

// The GSTR-3B figures of a period, on the dates the company was "Regular"; paise. Sales and
// purchases count with their sign, credit and debit notes against them.
struct Gstr3bFigures {
    int32_t from = 0;
    int32_t to = 0;
    GstSum outward;           // 3.1(a): sales less credit notes, not under reverse charge, less nil_exempt
    int64_t nil_exempt = 0;   // 3.1(c): their zero-rated value
    int64_t non_gst = 0;      // 3.1(e): their non-GST value
    GstSum inward_rcm;        // 3.1(d): purchases less debit notes under reverse charge
    GstSum outward_rcm;       // sales less credit notes under reverse charge (tax paid by the buyers)
    std::map<std::string, PosSum> unreg_inter;  // 3.2: by place of supply
    ItcSum itc_rcm;           // 4A(3): the taxes of inward_rcm
    ItcSum itc_other;         // 4A(5): purchases less debit notes, not under reverse charge
    int64_t exempt_in_inter = 0;  // 5: composition, exempt and nil-rated inward supplies
    int64_t exempt_in_intra = 0;
};
