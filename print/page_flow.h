#pragma once
// The cursor of a document that runs down its pages. Before each line (or each block it keeps
// together) a layout asks for the room the line needs; when that room is not left above the
// page's foot, the flow closes the page, ends it, begins the next and opens it there, and the
// line goes on the new page. Every layout whose rows can be taller than the room left breaks
// its pages through it, so none draws past its foot, and each closes and opens its pages in
// its own way (amounts carried and brought forward, heads repeated) wherever the break falls,
// in the middle of a voucher's lines as much as between two vouchers.
#include <functional>
#include <vector>

#include "print/page.h"

struct PageFlow {
    Page& page;
    double y = 0;         // where the next line goes
    double foot = 0;      // no line's room passes it
    double body_top = 0;  // where this page's lines began
    int page_no = 1;
    // Where a later page's lines begin under the `open` in effect; 0 when that is where this
    // page's began. A page of its own holds foot - page_top: a first page under a taller heading,
    // or a page opened for another table's heads, is no measure of the next page.
    double page_top = 0;
    // Draws what ends a page ("Carried Forward", rules, "continued to page n"); end_page follows.
    std::function<void(PageFlow&)> close{};
    // Draws what begins a later page (heading, heads, "Brought Forward") after begin_page and
    // puts y at its first line; body_top follows y.
    std::function<void(PageFlow&)> open{};

    bool fits(double height) const { return y + height <= foot + 1e-6; }  // a block laid to end at the foot fits
    // Room for a line of that height: turns the page when it is not left here. A page that has
    // nothing on it yet takes the line whatever its height. True when the page turned.
    bool need(double height);
    // Room for a block kept together: turns the page when the block does not fit here but fits
    // a page of its own (from page_top); a taller block starts here, and its lines each ask
    // need(). True when the page turned.
    bool keep(double height);
    // Closes this page and opens the next.
    void turn();
};

// One line of a block: the room it takes down the page (the step to the next line) and how it
// draws at its y. A line without a drawing is a gap: it moves y and never turns the page. A
// line kept with the next goes to the next page with it (a name wrapped over lines, and the
// quantity under it).
struct FlowLine {
    double height = 0;
    std::function<void(double y)> draw{};
    bool with_next = false;
};
// The room a block's drawn lines take together.
double block_height(const std::vector<FlowLine>& lines);
// The block's lines down the flow: kept together when the block fits a page of its own, else
// each where it fits; y ends under the last.
void flow_lines(PageFlow& flow, const std::vector<FlowLine>& lines);
