/*
 * Interprets a PDF content stream only as far as placing text. run_content lexes tokens, collects
 * operands until a keyword, and updates the saved transformation stack, the text matrices and the
 * text state. The text-showing operators pass their strings to decode_text, which measures each
 * code with the current font and appends a TextRun for each visible upright glyph. Forms drawn
 * with Do are decoded and run recursively with their own resources and matrix. Tokens, glyphs and
 * forms all charge the one RunContext budget, and running out throws PageTooComplex through every
 * nested run.
 */
#include "bank/pdf/content.h"

#include <cmath>
#include <new>

#include "bank/pdf/filters.h"

namespace pdf {

namespace {

// Decrements before checking, so the charge that takes the budget below zero is the one that
// throws. Runs already pushed stay in ctx.page.
void charge(RunContext& ctx, int64_t units) {
    ctx.work_left -= units;
    if (ctx.work_left < 0) throw PageTooComplex();
}

// Operands that are missing or not numbers read as 0 through operand_number.
Matrix matrix_of(const std::vector<ObjPtr>& ops) {
    return {operand_number(ops, 0), operand_number(ops, 1), operand_number(ops, 2),
            operand_number(ops, 3), operand_number(ops, 4), operand_number(ops, 5)};
}

Matrix translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

// Leaves `pos` after the inline image's data, or at the end when its end cannot be found.
void skip_inline_image(Lexer& lx) {
    const std::string& s = lx.src;
    // Jumps to the ID keyword; the image's dictionary entries between BI and ID are not lexed.
    size_t id = lx.pos < s.size() ? s.find("ID", lx.pos) : std::string::npos;
    if (id == std::string::npos) {
        lx.pos = s.size();
        return;
    }
    size_t at = id + 2;
    while ((at = s.find("EI", at)) != std::string::npos) {
        // EI counts only with whitespace or the data's edge on both sides. Image bytes such as
        // "xEIy" therefore do not end the image.
        bool before = at == 0 || is_space(static_cast<unsigned char>(s[at - 1]));
        bool after = at + 2 >= s.size() || is_space(static_cast<unsigned char>(s[at + 2]));
        if (before && after) {
            lx.pos = at + 2;
            return;
        }
        ++at;
    }
    lx.pos = s.size();
}

void draw_form(RunContext& ctx, Obj* xobjects, const std::string& name, Obj* resources, const Matrix& ctm) {
    Obj* x = dict_get(ctx.doc, xobjects, name);
    // Only Form XObjects are run; images and unknown names are ignored.
    if (!x || !x->is_stream || dict_text(ctx.doc, x, "Subtype") != "Form") return;
    Matrix m;
    // The form matrix stays the identity when it is absent or has fewer than six items.
    if (Obj* arr = x->get("Matrix"); arr && arr->kind == Obj::Array && arr->items.size() >= 6)
        m = matrix_of(arr->items);
    Obj* own = dict_get(ctx.doc, x, "Resources");
    // Charged before decoding, so even an empty form costs budget. This bounds forms that draw
    // themselves through other forms.
    charge(ctx, 64);
    std::string content = decode_stream(ctx.doc, *x);
    // The form uses its own resources, falling back to the caller's. Its matrix is applied before
    // the current CTM.
    run_content(ctx, content, own ? own : resources, matrix_mul(m, ctm));
}

}  // namespace

// Row-vector convention: matrix_mul(A, B) applies A first, then B. So matrix_mul(translate(tx, 0),
// tm) moves in text space before tm.
Matrix matrix_mul(const Matrix& A, const Matrix& B) {
    return {A.a * B.a + A.b * B.c,       A.a * B.b + A.b * B.d,       A.c * B.a + A.d * B.c,
            A.c * B.b + A.d * B.d,       A.e * B.a + A.f * B.c + B.e, A.e * B.b + A.f * B.d + B.f};
}

// An index out of range or a non-number operand gives 0.
double operand_number(const std::vector<ObjPtr>& ops, size_t i) {
    return i < ops.size() && ops[i]->kind == Obj::Number ? ops[i]->num : 0;
}

void decode_text(const TextState& ts, Matrix& tm, const Matrix& ctm, RunContext& ctx, const std::string& bytes) {
    if (!ts.font) return;
    const Font& font = *ts.font;
    for (uint32_t code : string_codes(font, bytes)) {
        charge(ctx, 1);
        double w = code_width(font, code);
        std::string text = code_text(font, code);
        Matrix tm_ctm = matrix_mul(tm, ctm);
        // The text rendering matrix applies font size, horizontal scale and rise, then the text
        // matrix and the CTM.
        Matrix trm = matrix_mul({ts.font_size * ts.h_scale, 0, 0, ts.font_size, 0, ts.rise}, tm_ctm);
        // Word spacing applies only to the single-byte code 32.
        double s = (!font.two_byte && code == 32) ? ts.word_spacing : 0;
        // Worked example: w 0.5, size 10, Tc 1, no word spacing and h_scale 1 give tx = 6.
        double tx = (w * ts.font_size + ts.char_spacing + s) * ts.h_scale;
        Matrix end = matrix_mul(translate(tx, 0), tm_ctm);
        // Upright means b is negligible: relative to a when |a| > 1, otherwise below 0.01
        // absolute. Rotated or skewed glyphs are not recorded but still advance.
        bool upright = std::fabs(trm.a) > 1 ? std::fabs(trm.b) < 0.01 * std::fabs(trm.a) : std::fabs(trm.b) < 0.01;
        // The glyph size is the length of the transformed vertical axis.
        double size = std::sqrt(trm.c * trm.c + trm.d * trm.d);
        // Mirrored glyphs (negative a or d), blanks, NUL text and glyphs of size 0.5 or less are
        // dropped.
        if (upright && trm.a > 0 && trm.d > 0 && !text.empty() && text != " " && text[0] != '\0' && size > 0.5)
            ctx.page.runs.push_back({trm.e, end.e, ctx.page_top - trm.f, size, std::move(text)});
        // Every code advances the text matrix, whether or not it produced a run.
        tm = matrix_mul(translate(tx, 0), tm);
    }
}

void run_content(RunContext& ctx, const std::string& content, Obj* resources, const Matrix& page_ctm) {
    // Nesting beyond kMaxContentDepth skips the stream silently.
    if (ctx.depth + 1 > kMaxContentDepth) return;
    ++ctx.depth;
    // Restores the depth on every exit, including a PageTooComplex thrown from deeper runs.
    struct Restore {
        int& depth;
        ~Restore() { --depth; }
    } restore{ctx.depth};
    charge(ctx, 1);

    Obj* fonts = dict_get(ctx.doc, resources, "Font");
    Obj* xobjects = dict_get(ctx.doc, resources, "XObject");
    Matrix ctm = page_ctm;
    std::vector<Matrix> stack;
    TextState ts;
    Matrix tm, tlm;
    std::vector<ObjPtr> ops;
    Lexer lx{content};

    // Moves the line matrix; the text matrix restarts from the new line.
    auto next_line = [&](double tx, double ty) {
        tlm = matrix_mul(translate(tx, ty), tlm);
        tm = tlm;
    };
    auto last_string = [&]() -> const std::string* {
        return !ops.empty() && ops.back()->kind == Obj::String ? &ops.back()->text : nullptr;
    };

    while (true) {
        ObjPtr tok;
        try {
            // Lexer allocation failures end this stream quietly, and the runs already made are
            // kept.
            tok = scan_token(lx);
        } catch (const std::bad_alloc&) {
            return;
        } catch (const std::length_error&) {
            return;
        }
        if (!tok) return;
        charge(ctx, 1);
        if (tok->kind != Obj::Keyword) {
            ops.push_back(std::move(tok));
            // Drops the oldest operand, so at most kMaxOperands are held however long a stream
            // goes without a keyword.
            if (ops.size() > kMaxOperands) ops.erase(ops.begin());
            continue;
        }
        const std::string& op = tok->text;
        if (op == "q") {
            charge(ctx, 1);
            // Only the CTM is saved; the text state is not part of the stack.
            stack.push_back(ctm);
        } else if (op == "Q") {
            if (!stack.empty()) {
                ctm = stack.back();
                stack.pop_back();
            }
        } else if (op == "cm") {
            // The new matrix is applied before the current CTM.
            if (ops.size() >= 6) ctm = matrix_mul(matrix_of(ops), ctm);
        } else if (op == "BT") {
            // BT resets both text matrices; the font, spacing and leading carry over.
            tm = tlm = Matrix{};
        } else if (op == "Tf") {
            if (ops.size() >= 2) {
                ts.font_size = operand_number(ops, 1);
                // Each font object is loaded once per page through the cache. An unknown name
                // clears the font, so decode_text skips the following text.
                Obj* f = ops[0]->kind == Obj::Name ? dict_get(ctx.doc, fonts, ops[0]->text) : nullptr;
                if (!f) {
                    ts.font.reset();
                } else if (auto it = ctx.font_cache.find(f); it != ctx.font_cache.end()) {
                    ts.font = it->second;
                } else {
                    ts.font = load_font(ctx.doc, f);
                    ctx.font_cache[f] = ts.font;
                }
            }
        } else if (op == "Tc") {
            ts.char_spacing = operand_number(ops, 0);
        } else if (op == "Tw") {
            ts.word_spacing = operand_number(ops, 0);
        } else if (op == "Tz") {
            // Tz is a percentage: 100 becomes 1.
            ts.h_scale = operand_number(ops, 0) / 100;
        } else if (op == "TL") {
            ts.leading = operand_number(ops, 0);
        } else if (op == "Ts") {
            ts.rise = operand_number(ops, 0);
        } else if (op == "Td") {
            next_line(operand_number(ops, 0), operand_number(ops, 1));
        } else if (op == "TD") {
            // TD 0 -12 sets the leading to 12, then moves down 12.
            ts.leading = -operand_number(ops, 1);
            next_line(operand_number(ops, 0), operand_number(ops, 1));
        } else if (op == "Tm") {
            if (ops.size() >= 6) tm = tlm = matrix_of(ops);
        } else if (op == "T*") {
            next_line(0, -ts.leading);
        } else if (op == "Tj") {
            if (const std::string* s = last_string()) decode_text(ts, tm, ctm, ctx, *s);
        } else if (op == "'") {
            // The ' operator is T* followed by Tj.
            if (const std::string* s = last_string()) {
                next_line(0, -ts.leading);
                decode_text(ts, tm, ctm, ctx, *s);
            }
        } else if (op == "\"") {
            if (const std::string* s = last_string()) {
                // The " operator sets the spacings only when both numbers precede the string.
                if (ops.size() >= 3) {
                    ts.word_spacing = operand_number(ops, 0);
                    ts.char_spacing = operand_number(ops, 1);
                }
                next_line(0, -ts.leading);
                decode_text(ts, tm, ctm, ctx, *s);
            }
        } else if (op == "TJ") {
            if (!ops.empty() && ops.back()->kind == Obj::Array) {
                for (const auto& item : ops.back()->items) {
                    charge(ctx, 1);
                    if (item->kind == Obj::String) decode_text(ts, tm, ctm, ctx, item->text);
                    else if (item->kind == Obj::Number)
                        tm = matrix_mul(translate(-item->num / 1000 * ts.font_size * ts.h_scale, 0), tm);
                }
            }
        } else if (op == "Do") {
            if (!ops.empty() && ops[0]->kind == Obj::Name) draw_form(ctx, xobjects, ops[0]->text, resources, ctm);
        } else if (op == "BI") {
            // Skipping the image keeps its binary data from being lexed as operators.
            skip_inline_image(lx);
        }
        // Every keyword consumes the operands, unknown keywords included.
        ops.clear();
    }
}

}  // namespace pdf
