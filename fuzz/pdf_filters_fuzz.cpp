// Feeds arbitrary streams to the PDF stream filters. The first line of an input is the stream
// dictionary (its Filter and DecodeParms), the rest the stream's bytes. Damage may only show
// as short output or the predictor's "damaged file" length error; no output passes the cap.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bank/pdf/filters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t eol = input.find('\n');
    std::string dict_src = input.substr(0, eol);
    pdf::Lexer lx{dict_src, 0};
    pdf::ObjPtr stream = pdf::scan_token(lx);
    if (!stream || stream->kind != pdf::Obj::Dict) return 0;
    stream->is_stream = true;
    stream->data = eol == std::string::npos ? std::string() : input.substr(eol + 1);
    pdf::Doc doc("");
    try {
        std::string out = pdf::decode_stream(doc, *stream);
        if (out.size() > pdf::kMaxDecodedStream) {
            std::fprintf(stderr, "pdf filters: %zu bytes passed the cap\n", out.size());
            std::abort();
        }
    } catch (const std::length_error& e) {
        if (std::string(e.what()).rfind("damaged file", 0) != 0) {
            std::fprintf(stderr, "pdf filters: %s\n", e.what());
            std::abort();
        }
    }
    return 0;
}
