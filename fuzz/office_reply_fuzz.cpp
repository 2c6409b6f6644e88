// Feeds arbitrary bytes to the office client as the server's replies: the first byte picks the
// HTTP status, the rest is the body of every reply. Sign-in (tokens, two-step factors), code
// verification, the company list, uploads and downloads must fail only with their messages,
// never crash or loop; a download never asks for more pages than its stated limit.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "online/office_client.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const int32_t statuses[] = {200, 201, 204, 400, 401, 403, 422, 429, 500, 0};
    const int32_t status = statuses[data[0] % 10];
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    int requests = 0;
    cloud::Client c;
    c.auth_url = "https://office.invalid";
    c.rpc_url = "https://office.invalid/rpc";
    c.max_pull_pages = 4;
    c.transport = [&](const std::string&, const std::string&, const HttpHeaders&, const std::string&) {
        ++requests;
        return HttpResult{status, body, status == 0 ? "no route" : ""};
    };
    c.clock = [] { return int64_t{1000}; };
    auto attempt = [](const auto& f) {
        try {
            f();
        } catch (const std::runtime_error&) {
            // cloud::Error or the JSON reader's failure: both are the expected way to fail.
        }
    };
    attempt([&] { c.sign_in("a@b.in", "pw"); });
    attempt([&] { c.verify_code("123456"); });
    c.access_token = "t";
    c.refresh_token = "r";
    c.expires_at = 1 << 30;
    attempt([&] { c.load_me(); });
    attempt([&] { (void)c.my_companies(); });
    attempt([&] { (void)c.company_users("x"); });
    attempt([&] { (void)c.put_docs("x", {}, "edit"); });
    const int before = requests;
    int64_t rev = 0;
    attempt([&] { (void)c.pull("x", 0, rev, {}); });
    // Each page may cost a renewal and a resend besides its own request.
    if (requests - before > 3 * c.max_pull_pages) {
        std::fprintf(stderr, "a download asked for more pages than its limit\n");
        std::abort();
    }
    (void)cloud::error_text(HttpResult{status, body, ""});
    (void)cloud::token_level(body);
    return 0;
}
