/*
 * Decodes PDF stream data through its chain of filters. decode_stream reads Filter and
 * DecodeParms, pairs each filter name with its own parameters, and applies the filters in order.
 * Flate and LZW output then passes through apply_predictor. Each decoder stops at
 * kMaxDecodedStream. The output of every stage is charged to doc.decode_budget, which all streams
 * of one document share.
 */
#include "bank/pdf/filters.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "core/inflate.h"

namespace pdf {

// Entries 0 to 255 are the single bytes. The two empty strings hold slots 256 (clear) and 257
// (end), so the first code the decoder adds is 258.
void lzw_reset(std::vector<std::string>& table) {
    table.clear();
    table.reserve(4096);
    for (int i = 0; i < 256; ++i) table.emplace_back(1, static_cast<char>(i));
    table.emplace_back();
    table.emplace_back();
}

std::string lzw_decode(const std::string& bytes, bool early_change) {
    std::vector<std::string> table;
    lzw_reset(table);
    std::string out, prev, entry;
    int width = 9;
    uint32_t acc = 0;
    int bits = 0;
    size_t i = 0;
    for (;;) {
        // Bits are taken most significant first. acc never holds more than width - 1 + 8 bits (at
        // most 19), so it fits in 32 bits.
        while (bits < width && i < bytes.size()) {
            acc = (acc << 8) | static_cast<unsigned char>(bytes[i++]);
            bits += 8;
        }
        // Leftover bits too few for a whole code end the data, as does running out of input.
        if (bits < width) break;
        uint32_t code = (acc >> (bits - width)) & ((1u << width) - 1);
        bits -= width;
        acc &= (1u << bits) - 1;
        // A clear code restarts the table and the width, and forgets prev so the next code adds no
        // entry.
        if (code == 256) {
            lzw_reset(table);
            width = 9;
            prev.clear();
            continue;
        }
        if (code == 257) break;
        // A code one past the table is the case where the entry is prev plus its own first byte. A
        // larger code, or one with no prev, can't be built and stops decoding with what came
        // before.
        if (code >= table.size()) {
            if (prev.empty()) break;
            entry.assign(prev);
            entry += prev[0];
        } else {
            entry.assign(table[code]);
        }
        // Written as a subtraction so the bound check can't overflow; output never passes
        // kMaxDecodedStream.
        if (entry.size() > kMaxDecodedStream - out.size()) break;
        out += entry;
        // Codes are at most 12 bits wide, so entries past 4096 could never be read: they are
        // not kept, which changes no output and keeps damaged data from growing the table.
        if (!prev.empty() && table.size() < kLzwTableLimit) {
            table.emplace_back(prev);
            table.back() += entry[0];
        }
        prev.swap(entry);
        // With early change the width grows one entry sooner. It switches to 10 bits once the
        // table holds 511 entries, against 512 without it.
        size_t n = table.size() + (early_change ? 1 : 0);
        if (width == 9 && n > 511) width = 10;
        else if (width == 10 && n > 1023) width = 11;
        else if (width == 11 && n > 2047) width = 12;
    }
    return out;
}

std::string run_length_decode(const std::string& bytes) {
    std::string out;
    size_t i = 0;
    while (i < bytes.size() && out.size() < kMaxDecodedStream) {
        const unsigned len = static_cast<unsigned char>(bytes[i++]);
        if (len == 128) break;
        if (len < 128) {
            // A literal run is clipped to the input that is left, so a truncated run copies only
            // what exists.
            const size_t take = std::min<size_t>(len + 1, bytes.size() - i);
            out.append(bytes, i, take);
            i += take;
        } else {
            if (i >= bytes.size()) break;
            // A length byte of 255 repeats the next byte twice, and 129 repeats it 128 times. The
            // loop checks the size before appending, so the output can overshoot by up to 128
            // bytes, which is trimmed below.
            out.append(257 - len, bytes[i++]);
        }
    }
    if (out.size() > kMaxDecodedStream) out.resize(kMaxDecodedStream);
    return out;
}

std::string ascii85_decode(const std::string& bytes) {
    std::string out;
    uint32_t acc = 0;
    int digits = 0;
    for (unsigned char c : bytes) {
        if (out.size() >= kMaxDecodedStream) break;
        if (is_space(c)) continue;
        if (c == '~') break;
        // 'z' stands for four zero bytes only at the start of a group; elsewhere it is out of
        // range and skipped.
        if (c == 'z' && digits == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') continue;
        acc = acc * 85 + (c - 33);
        if (++digits == 5) {
            // Five base-85 digits give four bytes, most significant first.
            for (int k = 3; k >= 0; --k) out += static_cast<char>(acc >> (8 * k));
            acc = 0;
            digits = 0;
        }
    }
    // A final partial group of n digits is padded with 'u' (84) and yields n - 1 bytes. With 3
    // digits, k takes 3 and 2, giving two bytes. A lone digit yields nothing.
    if (digits >= 2) {
        int have = digits;
        for (; digits < 5; ++digits) acc = acc * 85 + 84;
        for (int k = 3; k > 4 - have; --k) out += static_cast<char>(acc >> (8 * k));
    }
    return out;
}

std::string apply_predictor(const std::string& bytes, Obj* params) {
    if (!params || params->kind != Obj::Dict) return bytes;
    Obj* pred = params->get("Predictor");
    // Predictor values of 9 or less (none, TIFF) leave the bytes as they are. PNG predictors use a
    // tag byte before each row instead.
    if (!pred || clamp_int(pred->num, INT32_MIN, INT32_MAX) <= 9) return bytes;
    auto entry = [&](const char* key, int64_t fallback) {
        Obj* o = params->get(key);
        // Held to a range that keeps the products below in 64 bits.
        return o ? clamp_int(o->num, -(int64_t{1} << 20), int64_t{1} << 20) : fallback;
    };
    int64_t colors = entry("Colors", 1), bpc = entry("BitsPerComponent", 8), columns = entry("Columns", 1);
    // Colors 3, BitsPerComponent 8 and Columns 100 give bpp 24, a pixel distance of 3 bytes and
    // rows of 300 bytes, each stored as 301 bytes with its tag.
    int64_t bpp = colors * bpc;
    int64_t dist = bpp > 0 ? (bpp + 7) / 8 : 1;
    int64_t row_len = (columns * bpp + 7) / 8;
    if (row_len < 0) throw std::length_error("damaged file (predictor row)");
    if (row_len > kMaxPredictorRow) throw std::length_error("damaged file (predictor row)");
    size_t len = static_cast<size_t>(row_len), d = static_cast<size_t>(dist);
    if (len >= bytes.size()) return {};  // not one whole row: nothing to allocate rows for
    std::string out;
    std::string prev(len, '\0'), row(len, '\0');
    size_t pos = 0;
    // Only whole rows are decoded; a trailing partial row is dropped.
    while (pos + 1 + len <= bytes.size()) {
        unsigned tag = static_cast<unsigned char>(bytes[pos]);
        const auto* in = reinterpret_cast<const unsigned char*>(bytes.data() + pos + 1);
        for (size_t i = 0; i < len; ++i) {
            // Neighbours before the first pixel, and in the zero row that comes before the first
            // row, count as 0. Tag 0 or an unknown tag adds nothing, so those bytes are copied
            // unchanged.
            int left = i >= d ? static_cast<unsigned char>(row[i - d]) : 0;
            int up = static_cast<unsigned char>(prev[i]);
            int upleft = i >= d ? static_cast<unsigned char>(prev[i - d]) : 0;
            int add = 0;
            switch (tag) {
            case 1: add = left; break;
            case 2: add = up; break;
            case 3: add = (left + up) / 2; break;
            case 4: {
                // This is the Paeth choice: the neighbour nearest to left + up - upleft, with ties
                // going to left, then up.
                int p = left + up - upleft;
                int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upleft);
                add = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upleft);
                break;
            }
            default: break;
            }
            row[i] = static_cast<char>((in[i] + add) & 255);
        }
        out += row;
        prev.swap(row);
        pos += 1 + len;
    }
    return out;
}

namespace {

std::string inflate_stream(const std::string& bytes) {
    std::string_view body(bytes);
    if (bytes.size() >= 2) {
        unsigned b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        // The two-byte zlib header is stripped only when it looks like one: compression method 8
        // in the low nibble, and the pair read as a big-endian number divisible by 31.
        if ((b0 & 15) == 8 && ((b0 << 8) | b1) % 31 == 0) body.remove_prefix(2);
    }
    return inflate_raw_limited(body, kMaxDecodedStream, true);
}

std::string hex_decode(const std::string& bytes) {
    Lexer lx{bytes, 0};
    // Reads hex digits from the start up to the first '>', skipping other bytes; an odd final
    // digit is padded with 0.
    return read_hex_string(lx)->text;
}

}  // namespace

std::string decode_stream(Doc& doc, Obj& stream) {
    // Once the budget is spent, every further stream decodes to nothing without any work.
    if (doc.decode_budget <= 0) return {};
    std::string bytes = stream.data;
    Obj* filter = dict_get(doc, &stream, "Filter");
    if (!filter) return bytes;
    Obj* parms = dict_get(doc, &stream, "DecodeParms");
    std::vector<std::string> names;
    std::vector<Obj*> params;
    // A single Name filter takes DecodeParms directly. In an array, each filter takes the
    // DecodeParms entry at the same index, and entries that aren't names are skipped without
    // shifting that pairing.
    if (filter->kind == Obj::Name) {
        names.push_back(filter->text);
        params.push_back(parms);
    } else if (filter->kind == Obj::Array && !filter->items.empty()) {
        if (filter->items.size() > kMaxFilters) return {};
        for (size_t i = 0; i < filter->items.size(); ++i) {
            Obj* f = resolve(doc, filter->items[i].get());
            if (f && f->kind == Obj::Name) {
                names.push_back(f->text);
                bool has = parms && parms->kind == Obj::Array && i < parms->items.size();
                params.push_back(has ? resolve(doc, parms->items[i].get()) : nullptr);
            }
        }
    } else {
        // A Filter of any other kind leaves the raw data untouched.
        return bytes;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name == "FlateDecode" || name == "Fl") {
            bytes = apply_predictor(inflate_stream(bytes), params[i]);
        } else if (name == "LZWDecode" || name == "LZW") {
            // EarlyChange defaults to on; only an explicit 0 turns it off.
            bool early = true;
            if (params[i] && params[i]->kind == Obj::Dict) {
                Obj* e = params[i]->get("EarlyChange");
                if (e && e->num == 0) early = false;
            }
            bytes = apply_predictor(lzw_decode(bytes, early), params[i]);
        } else if (name == "ASCII85Decode" || name == "A85") {
            bytes = ascii85_decode(bytes);
        } else if (name == "ASCIIHexDecode" || name == "AHx") {
            bytes = hex_decode(bytes);
        } else if (name == "RunLengthDecode" || name == "RL") {
            // Rare for page contents, but a statement's text must never vanish for it.
            bytes = run_length_decode(bytes);
        } else if (name == "Crypt") {
        } else {
            // An unknown filter discards everything, including what earlier stages had decoded.
            return {};
        }
        // Every stage's output counts against the document's budget, and once that is spent
        // the stream is treated as damaged.
        doc.decode_budget -= static_cast<int64_t>(bytes.size());
        if (doc.decode_budget < 0) return {};
    }
    return bytes;
}

}  // namespace pdf
