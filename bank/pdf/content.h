#pragma once
// The content interpreter: runs a page's content stream (and the forms it draws) far enough to
// know where each glyph of text lands, and records one positioned run per visible glyph.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/pdf/document.h"
#include "bank/pdf/font.h"

namespace pdf {

// Points from the MediaBox's left and top edges, y growing downward.
struct TextRun {
    double x0 = 0;
    double x1 = 0;
    double y = 0;
    double size = 0;
    std::string text;
};

struct PageText {
    double width = 0;
    double height = 0;
    std::vector<TextRun> runs;
    // Why the page's text is cut short or missing (damaged content, too much work); empty when
    // the page was read in full.
    std::string problem;
};

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
Matrix matrix_mul(const Matrix& A, const Matrix& B);

struct TextState {
    double char_spacing = 0;
    double word_spacing = 0;
    double h_scale = 1;
    double leading = 0;
    double rise = 0;
    double font_size = 0;
    FontPtr font;
};

// Work units one page may spend: every token read, every code shown and every form started
// costs some. Forms that draw forms many times over would otherwise multiply without end
// within the nesting limit.
inline constexpr int64_t kPageWorkBudget = int64_t{1} << 21;
inline constexpr int kMaxContentDepth = 12;
inline constexpr size_t kMaxOperands = 64;

// Raised when a page spends its work budget; the page keeps the runs made before.
struct PageTooComplex : std::runtime_error {
    PageTooComplex() : std::runtime_error("This page has too much content to read") {}
};

struct RunContext {
    Doc& doc;
    PageText& page;
    double page_top = 0;
    std::map<const Obj*, FontPtr> font_cache{};
    int depth = 0;
    int64_t work_left = kPageWorkBudget;
};

void run_content(RunContext& ctx, const std::string& content, Obj* resources, const Matrix& ctm);
void decode_text(const TextState& ts, Matrix& tm, const Matrix& ctm, RunContext& ctx, const std::string& bytes);
double operand_number(const std::vector<ObjPtr>& ops, size_t i);

}  // namespace pdf
