/*
 * Moves a cursor down the pages: need and keep call turn when the room is short, and turn closes,
 * ends, begins, counts and opens pages. flow_lines asks keep for the whole block, then asks need
 * per drawn line.
 */
#include "print/page_flow.h"

bool PageFlow::need(double height) {
    if (fits(height) || y <= body_top) return false;
    turn();
    return true;
}

bool PageFlow::keep(double height) {
    if (fits(height) || y <= body_top || height > foot - (page_top > 0 ? page_top : body_top)) return false;
    turn();
    return true;
}

void PageFlow::turn() {
    if (close) close(*this);
    page.end_page();
    page.begin_page();
    ++page_no;
    if (open) open(*this);
    body_top = y;
}

double block_height(const std::vector<FlowLine>& lines) {
    double all = 0;
    for (const FlowLine& line : lines)
        if (line.draw) all += line.height;
    return all;
}

void flow_lines(PageFlow& flow, const std::vector<FlowLine>& lines) {
    flow.keep(block_height(lines));
    for (size_t i = 0; i < lines.size(); ++i) {
        const FlowLine& line = lines[i];
        if (line.draw) {
            // The room of this line and of those kept with it.
            double together = line.height;
            // Adds each following line while the chain of with_next holds, so a name wrapped over
            // three rows asks for all three.
            for (size_t k = i; k + 1 < lines.size() && lines[k].with_next; ++k) together += lines[k + 1].height;
            flow.need(together);
            line.draw(flow.y);
        }
        flow.y += line.height;
    }
}
