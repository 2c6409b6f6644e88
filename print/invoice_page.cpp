#include "print/invoice_page.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/dates.h"
#include "core/number_text.h"
#include "core/original_invoice.h"
#include "core/place_of_supply.h"
#include "core/text_fold.h"
#include "core/voucher.h"
#include "print/amount_words.h"
#include "print/base64_text.h"
#include "print/company_block.h"
#include "print/counting_page.h"
#include "print/invoice_table.h"
#include "print/layout_ops.h"
#include "print/output_files.h"
#include "print/page_flow.h"
#include "print/print_settings.h"
#include "print/voucher_page.h"

namespace {

std::string invoice_title(Books& books, const std::string& base, bool composition, bool cancelled,
                          bool has_type) {
    std::string title;
    if (!has_type) title = "";
    else if (base == "Sales") title = composition ? "Bill of Supply" : print_setting_or(books, "title", "Tax Invoice");
    else if (base == "Purchase") title = "Purchase Invoice";
    else title = base;
    return cancelled ? title + " (Cancelled)" : title;
}

// The declaration's lines as printed, each wrapped to the left half of the page.
std::vector<std::string> declaration_pieces(Page& page, Books& books, const std::string& base, size_t& lines) {
    const bool sales = base == "Sales";
    const std::string defaults[4] = {
        sales ? "We declare that this invoice shows the actual price of the goods described" : "",
        sales ? "and that all particulars are true and correct." : "", "", ""};
    std::vector<std::string> pieces;
    lines = 0;
    if (!print_setting_yes(books, "decl_show")) return pieces;
    const double width = 0.48 * (page.width - 60);
    for (int i = 0; i < 4; ++i) {
        const std::string text = print_setting_or(books, "decl" + std::to_string(i + 1), defaults[i]);
        if (text.empty()) continue;
        ++lines;
        // A word wider than the half is broken with a hyphen rather than run into the signature.
        for (std::string& piece : page.wrap_cell(text, width + 2, false, 7.6)) pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The number of copies: the leading whole number of the setting, held to 1..3.
int copies_of(const std::string& text) {
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n >= 3) return 3;
    return n == 2 ? 2 : 1;
}

// Credit and debit notes head their number "Note No." and name the invoice they reduce.
bool is_note(const std::string& base) { return base == "Credit Note" || base == "Debit Note"; }

// What a document calls itself in its footer and its amount in words: the settings' wording
// is a sales invoice's, and a note or our record of a supplier's bill is none.
std::string document_noun(const std::string& base) {
    if (is_note(base)) return base;
    return base == "Purchase" ? "Purchase Voucher" : "Invoice";
}

std::string amount_words_caption(const std::string& base) {
    if (base == "Credit Note") return "Amount Credited (in words)";
    if (base == "Debit Note") return "Amount Debited (in words)";
    if (base == "Purchase") return "Amount Payable (in words)";
    return "Amount Chargeable (in words)";
}

// The footer as set, except that the default's "Invoice" becomes the document's own name.
std::string footer_text(Books& books, const std::string& base) {
    const std::string footer = print_setting(books, "footer");
    std::string standard;
    for (const PrintSettingDef& row : print_settings_table())
        if (row.key == "footer") standard = row.def;
    const std::string invoice = "Invoice";
    if (footer != standard || base.empty() || !footer.ends_with(invoice)) return footer;
    return footer.substr(0, footer.size() - invoice.size()) + document_noun(base);
}

// Our own record of a document the other side issued (a supplier's bill, goods received or
// returned to us): it goes to no one, so it carries no copy label, no "E. & O.E" and no
// signatory of ours; whoever received the goods signs it.
bool our_record(const std::string& base) {
    return base == "Purchase" || base == "Receipt Note" || base == "Rejections In";
}

// A document on which the other side pays us: our bank account belongs on it, and on no other.
bool asks_payment(const std::string& base) {
    return base == "Sales" || base == "Sales Order" || base == "Quotation" || base == "Delivery Note" ||
           base == "Debit Note";
}

std::string number_label(const std::string& base) {
    if (is_note(base)) return "Note No.";
    return base == "Purchase" ? "Voucher No." : "Invoice No.";
}

// A state as printed on an invoice: its name and, when it has one, its GST code.
std::string state_and_code(const std::string& state) {
    const std::string code = print_state_code(state);
    return code.empty() ? state : state + ", Code : " + code;
}

// One copy; `pages` is the number of pages the copy takes (0 while it is being counted).
void draw_invoice(Page& page, Books& books, const Voucher& v, const VoucherType* type, const std::string& copy_label,
                  int pages) {
    const double W = page.width, H = page.height, R = W - 30, w = W - 60;
    const double S = 30 + 0.52 * w, h = (R - S) / 2, half = 30 + w / 2;
    const std::string base = type ? type->base : "";
    const bool composition = books.reg_type(v.date) == "Composition";
    const bool from_supplier = base == "Purchase" || base == "Debit Note";
    const std::string title = invoice_title(books, base, composition, v.cancelled, type != nullptr);
    const std::string number = v.number.empty() ? "-" : v.number;
    const Ledger* party = books.ledger_by_id(v.party);
    const std::string party_caption = from_supplier ? "Supplier (Bill from)" : "Buyer (Bill to)";

    // 1. Title, copy label and page number, on every page of the copy: the title centred in the
    // room the page number at its left and the label at its right leave it.
    const std::string label = copy_label.empty() ? "" : "(" + copy_label + ")";
    auto page_top = [&](int n) {
        const std::string of = pages > 0 ? " of " + std::to_string(pages) : "";
        const std::string number_text = "Page " + std::to_string(n) + of;
        const double side =
            std::max(page.text_width(number_text, false, 7.4), page.text_width(label, false, 7.4) + 0.15 * 7.4) + 6;
        page.fit_text(30 + side, 34, w - 2 * side, title, true, 12, 'c', false);
        if (!label.empty()) page.fit_text(30, 34, w, label, false, 7.4, 'r', true);
        page.fit_text(30, 34, w / 4, number_text, false, 7.4, 'l', false);
    };
    page_top(1);

    // 2. Logo and company block.
    std::string logo;
    if (print_setting_yes(books, "logo_show")) logo = base64_decode(books.meta("prt.logo"));
    double x = 34;
    if (!logo.empty()) {
        page.image(34, 46, 70, 50, logo);
        x = 110;
    }
    double y = 54;
    // Each line over the lines the block's width needs.
    for (const PrintLine& line : company_block(books)) {
        const double step = line.bold ? 11 : 9.6;
        const CellLines cell = page.fit_cell(line.text, S - x - 2, line.bold, line.bold ? 8.6 : 7.8);
        page.draw_cell(x - 1, y, S - x - 2, cell, line.bold, 'l', false, step);
        y += step * static_cast<double>(cell.lines.size());
    }
    if (!logo.empty() && y < 102) y = 102;

    // 3. Number, date and reference cells; a note's original invoice; the place of supply.
    double row = 42;
    auto cell_row = [&](const std::string& left, const std::string& left_value, const std::string& right,
                        const std::string& right_value) {
        const double left_height = box_field(page, S, row, h, left, left_value);
        row += std::max(left_height, box_field(page, S + h, row, h, right, right_value));
        page.line(S, row, R, row, 0.4);
    };
    cell_row(number_label(base), number, "Dated", date_text(v.date));
    // A note whose reference is the invoice it reduces prints that once, as its original invoice.
    const std::optional<OriginalInvoice> original =
        is_note(base) ? original_invoice(books, v) : std::optional<OriginalInvoice>{};
    const bool reference_is_original = original && trim(v.ref_no) == trim(original->number);
    if (!v.ref_no.empty() && print_setting_yes(books, "ref") && !reference_is_original)
        cell_row(from_supplier ? "Supplier's Invoice No." : "Reference No.", v.ref_no, "Reference Date",
                 v.ref_date ? date_text(v.ref_date) : "");
    if (original)
        cell_row("Original Invoice No.", original->number, "Dated", original->date ? date_text(original->date) : "");
    page.line(S + h, 42, S + h, row, 0.4);
    const std::string supply = trim(place_of_supply(books, v, party));
    if (!supply.empty()) {
        row += box_field(page, S, row, R - S, "Place of Supply", state_and_code(supply));
        page.line(S, row, R, row, 0.4);
    }
    page.line(30, y + 2, S, y + 2, 0.4);

    // 4. Consignee and party.
    PartyBox box{page, y + 2, 30, S, print_setting_yes(books, "party_addr"), print_setting_yes(books, "party_gst")};
    if (!v.ship_name.empty() && print_setting_yes(books, "consignee"))
        party_block(box, "Consignee (Ship to)", v.ship_name, v.ship_addr, v.ship_gstin, v.ship_state);
    if (party) {
        std::string address = party->address;
        if (!party->phone.empty()) address += (address.empty() ? "" : ", ") + std::string("Ph ") + party->phone;
        party_block(box, party_caption, party->name, address, books.ledger_gstin(*party, v.date), party->state);
    }
    const double T = std::max(row, box.y);
    page.line(S, 42, S, T, 0.4);

    // A declaration that wraps into more pieces than it has lines rises by the extra pieces;
    // the table keeps that much more room free so nothing under it is overprinted or cut.
    size_t decl_lines = 0;
    const std::vector<std::string> decl = declaration_pieces(page, books, base, decl_lines);
    const double extra = 10.0 * static_cast<double>(decl.size() - std::min(decl.size(), decl_lines));

    const bool words = print_setting_yes(books, "words"), eoe = print_setting_yes(books, "eoe") && !our_record(base);
    const bool remarks = print_setting_yes(books, "narr") && !trim(v.narration).empty();
    const std::string bank_name = print_setting(books, "bank_name"), bank_acno = print_setting(books, "bank_acno");
    const bool bank =
        asks_payment(base) && print_setting_yes(books, "bank_show") && (!bank_name.empty() || !bank_acno.empty());
    // The bank's rows: a label, then its value wrapped in the room beside the widest label, so
    // an account number or IFS code is never cut. Rows past the usual four raise the block.
    const std::pair<const char*, std::string> bank_rows[4] = {
        {"A/c Holder's Name", print_setting_or(books, "bank_holder", company_print_name(books))},
        {"Bank Name", bank_name},
        {"A/c No.", bank_acno},
        {"Branch & IFS Code", print_setting(books, "bank_branch")}};
    double bank_label = 0;
    for (const auto& row : bank_rows) bank_label = std::max(bank_label, page.text_width(row.first, false, 7.6) + 4);
    std::vector<CellLines> bank_values;
    double bank_extra = 0;
    for (const auto& row : bank_rows) {
        bank_values.push_back(page.fit_cell(": " + row.second, R - half - bank_label - 4, true, 7.6));
        bank_extra += 9.6 * static_cast<double>(std::max<size_t>(bank_values.back().lines.size(), 1) - 1);
    }
    // The signature box names the company over the lines it needs: three stand above the
    // signatory, and the box (and the bank details over it) rises for each more.
    const bool sign = print_setting_yes(books, "sign_show");
    const CellLines sign_name = page.fit_cell("for " + company_print_name(books), w / 2 - 4, true, 8.2);
    const double sign_extra =
        sign && !our_record(base) ? 10 * static_cast<double>(std::max<size_t>(sign_name.lines.size(), 3) - 3) : 0;
    const double sign_top = H - 86 - sign_extra;
    // The blocks under the table must end above the bank details, the signature box and the
    // declaration, or they would be overprinted there: the table keeps at least that room.
    double bottom = H - 40;  // the top of the blocks at the foot of the last page
    if (sign) bottom = sign_top;
    if (bank) bottom = std::min(bottom, H - 150 - bank_extra - sign_extra);
    if (!decl.empty()) bottom = std::min(bottom, H - 84 - 10.0 * static_cast<double>(decl.size()));
    // The amount in words over the lines the frame's width needs.
    auto words_lines = [&](int64_t total) { return page.wrap_text(inr_words(total), w - 8, true, 8.8); };
    auto words_height = [&](int64_t total) {
        return 26 + (words ? 11 * static_cast<double>(std::max<size_t>(words_lines(total).size(), 1) - 1) : 0);
    };
    // The remarks over the lines their room needs.
    const CellLines remarks_cell = remarks ? page.fit_cell(v.narration, w - 56, false, 8) : CellLines{};
    const double remarks_height = 16 + 10 * static_cast<double>(std::max<size_t>(remarks_cell.lines.size(), 1) - 1);
    // Reverse charge: the question and the tax on one line where they fit together, else the tax
    // on a line under the question.
    const std::string rcm_question = "Whether tax is payable on reverse charge basis :  Yes";
    std::string rcm_tax;
    if (v.rcm) {
        int64_t igst = 0, cgst = 0, sgst = 0;
        books.voucher_taxes(v, igst, cgst, sgst);
        rcm_tax = "Tax on reverse charge:  " + (igst != 0 ? "IGST " + money_text(std::llabs(igst), true)
                                                       : "CGST " + money_text(std::llabs(cgst), true) + ",  SGST " +
                                                             money_text(std::llabs(sgst), true));
    }
    const bool rcm_one_line =
        page.text_width(rcm_question, true, 7.8) + 12 + page.text_width(rcm_tax, false, 7.6) <= w - 10;
    const double rcm_height = rcm_one_line ? 16 : 26;
    auto least_reserve = [&](const InvoiceTable& t) {
        double under = 16;
        if (words || eoe) under += words_height(t.grand_total);
        if (v.rcm) under += rcm_height;
        if (remarks) under += remarks_height;
        if (t.summary) under += tax_summary_height(t, books);
        if (composition && base == "Sales") under += 18;
        return H - 40 - bottom + under;
    };

    // 5. The item table. A continuation page repeats the title and page number, and the
    // number, date and party in a band of its own, so every page says whose invoice it is.
    InvoiceTable table(page);
    const double c0 = 30 + 0.3 * w, c1 = c0 + 0.2 * w, c2 = c1 + 0.15 * w;
    // The names in the band go on over the lines their narrow cells need.
    const CellLines band_seller = page.fit_cell(company_print_name(books), c0 - 34, true, 8.6);
    const CellLines band_party = party ? page.fit_cell(party->name, R - c2 - 4, true, 8.6) : CellLines{};
    const size_t number_lines = page.fit_cell(number, c1 - c0 - 4, true, 8.6).lines.size();
    const double band_bottom =
        68 + 10.0 * static_cast<double>(
                        std::max<size_t>({band_seller.lines.size(), band_party.lines.size(), number_lines, 1}) - 1);
    table.flow.page_head = [&](int n) {
        page_top(n);
        // The seller, the number and date, and the party: a page on its own says who issued it.
        page.line(30, 42, R, 42, 0.5);
        page.draw_cell(32, 51, c0 - 34, band_seller, true, 'l', false, 10);
        const double at = 51 + 10 * static_cast<double>(band_seller.lines.size());
        if (!books.info.gstin.empty())
            page.fit_figure(32, at + 1, c0 - 34, "GSTIN/UIN: " + books.info.gstin, false, 7.4, 'l', false);
        box_field(page, c0, 42, c1 - c0, number_label(base), number);
        box_field(page, c1, 42, c2 - c1, "Dated", date_text(v.date));
        if (party) {
            page.fit_text(c2 + 2, 51, R - c2 - 4, party_caption, false, 7.4, 'l', false);
            page.draw_cell(c2 + 2, 62, R - c2 - 4, band_party, true, 'l', false, 10);
        }
        for (const double x : {c0, c1, c2}) page.line(x, 42, x, band_bottom, 0.4);
        page.line(30, 42, 30, band_bottom, 0.6);
        page.line(R, 42, R, band_bottom, 0.6);
        return band_bottom;
    };
    invoice_items(table, books, v, base, composition, T, extra, least_reserve);
    y = table.flow.y;

    // 6-10. The blocks under the table, each where it fits above the blocks at the page's foot:
    // on the table's last page, or, when the last rows left too little room, on a page of their
    // own under the band that names the invoice.
    std::vector<FlowLine> blocks;
    if (words || eoe)
        blocks.push_back({words_height(table.grand_total), [&](double at) {
                              // 6. Amount in words.
                              if (words) page.text(34, at + 9, amount_words_caption(base), false, 7.2, false);
                              if (eoe) page.fit_text(R - 80, at + 9, 76, "E. & O.E", false, 7.2, 'r', true);
                              double line_y = at + 21;
                              if (words)
                                  for (const std::string& line : words_lines(table.grand_total)) {
                                      page.text(34, line_y, line, true, 8.8, false);
                                      line_y += 11;
                                  }
                              const double rule = at + words_height(table.grand_total);
                              page.line(30, rule, R, rule, 0.5);
                          }});
    if (v.rcm)
        blocks.push_back({rcm_height, [&](double at) {
                              // 7. Reverse charge.
                              page.fit_text(33, at + 11, w - 6, rcm_question, true, 7.8, 'l', false);
                              page.fit_text(30, at + (rcm_one_line ? 11 : 21), w - 4, rcm_tax, false, 7.6, 'r', false);
                              page.line(30, at + rcm_height, R, at + rcm_height, 0.5);
                          }});
    if (remarks)
        blocks.push_back({remarks_height, [&](double at) {
                              // 8. Remarks.
                              page.text(34, at + 11, "Remarks :", false, 7.4, false);
                              page.draw_cell(80, at + 11, w - 56, remarks_cell, false, 'l', true, 10);
                              page.line(30, at + remarks_height, R, at + remarks_height, 0.5);
                          }});
    // 9. HSN/SAC tax summary.
    if (table.summary)
        blocks.push_back({tax_summary_height(table, books), [&](double at) { invoice_tax_summary(table, books, at); }});
    if (composition && base == "Sales")
        blocks.push_back({18, [&](double at) {
                              // 10. Composition note.
                              page.text(34, at + 12, "Composition taxable person, not eligible to collect tax on supplies",
                                        false, 7.6, false);
                          }});
    PageFlow under{page, y, bottom, 0, table.flow.page_no};
    under.close = [&](PageFlow& f) {
        page_box(page, 42, w, H - 92);
        page.fit_text(30, H - 40, w, "continued to page " + std::to_string(f.page_no + 1), false, 7.5, 'r', true);
    };
    under.open = [&](PageFlow& f) {
        f.y = table.flow.page_head(f.page_no);
        page.line(30, f.y, R, f.y, 0.5);
    };
    auto draw_block = [&](size_t i) {
        blocks[i].draw(under.y);
        under.y += blocks[i].height;
    };
    for (size_t next = 0;;) {
        double rest = 0;
        for (size_t i = next; i < blocks.size(); ++i) rest += blocks[i].height;
        if (under.fits(rest)) {
            // The last page: what is left, then the blocks at its foot.
            while (next < blocks.size()) draw_block(next++);
            break;
        }
        // A page the blocks go on from fills down to its frame, and leaves the next at least a
        // block to stand above the foot's blocks; a block taller than a page of its own is
        // drawn where that page begins.
        const bool fresh = under.y <= under.body_top;
        while (next + 1 < blocks.size() && under.y + blocks[next].height <= H - 50) draw_block(next++);
        if (fresh && next < blocks.size() && under.y <= under.body_top) draw_block(next++);
        under.turn();
    }
    y = under.y;

    // 11. Bank details.
    if (bank) {
        const double top = std::max(H - 140 - bank_extra - sign_extra, y + 10);
        page.text(half, top, "Company's Bank Details", false, 7.6, false);
        double ry = top + 10;
        for (size_t i = 0; i < 4; ++i) {
            page.text(half, ry, bank_rows[i].first, false, 7.6, false);
            page.draw_cell(half + bank_label, ry, R - half - bank_label - 4, bank_values[i], true, 'l', false, 9.6);
            ry += 9.6 * static_cast<double>(std::max<size_t>(bank_values[i].lines.size(), 1));
        }
    }

    // 12. Signature box: our signatory on what we issue; on our record of the other side's
    // document, whoever received it.
    if (sign) {
        page.line(half, sign_top, R, sign_top, 0.5);
        page.line(half, sign_top, half, H - 40, 0.5);
        if (our_record(base)) {
            page.fit_text(half, H - 44, w / 2 - 4, "Received by", false, 7.6, 'r', false);
        } else {
            page.draw_cell(half, sign_top + 10, w / 2 - 4, sign_name, true, 'r', false, 10);
            page.fit_text(half, H - 44, w / 2 - 4, print_setting(books, "sign"), false, 7.6, 'r', false);
        }
    }

    // 13. Declaration.
    if (!decl.empty()) {
        double dy = H - 74 - 10.0 * static_cast<double>(decl.size());
        page.text(34, dy, "Declaration", false, 7.4, false);
        dy += 1;
        for (const std::string& piece : decl) {
            dy += 9.6;
            page.text(34, dy, piece, false, 7.6, false);
        }
    }

    // 14. Frame, 15. footer.
    page_box(page, 42, w, H - 82);
    if (print_setting_yes(books, "footer_show"))
        page.draw_cell(30, H - 28, w, page.fit_cell(footer_text(books, base), w, false, 7.4), false, 'c', false, 8.5);
}

}  // namespace

void invoice_page(Page& page, Books& books, const Voucher& v, const VoucherType* type, const std::string& copy_label) {
    // Laid out once without drawing to learn how many pages the copy takes, for "Page n of m".
    CountingPage counting(page);
    counting.pages = 1;  // the caller has begun the first
    draw_invoice(counting, books, v, type, copy_label, 0);
    draw_invoice(page, books, v, type, copy_label, counting.pages);
}

void invoice_copies(Page& page, Books& books, const Voucher& v) {
    const VoucherType* type = books.vtype_by_id(v.vtype);
    page.paper_size(books, false);
    if (!type || !is_party_base(type->base)) {
        page.begin_page();
        voucher_page(page, books, v, type);
        page.end_page();
        return;
    }
    const int copies = copies_of(print_setting(books, "copies"));
    // Our own record of the other side's document goes to no recipient or transporter: its
    // copies carry no such label.
    const bool labelled = print_setting_yes(books, "copy_label") && !our_record(type->base);
    for (int i = 1; i <= copies; ++i) {
        page.begin_page();
        invoice_page(page, books, v, type, labelled ? print_setting(books, "copy" + std::to_string(i)) : "");
        page.end_page();
    }
}
