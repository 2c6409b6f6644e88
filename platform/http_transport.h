#pragma once
// The program's one way out to the network: a blocking HTTP or HTTPS request on a single
// process-wide session (proxy from the environment, certificates checked against the system
// store, cookies kept for later requests to the same host), and the request to a running Tally.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HttpResult {
    int32_t status = 0;   // HTTP status of the answer; 0 when no answer was read
    std::string body;     // the answer's bytes exactly as received
    std::string error;    // empty when the exchange worked; otherwise what went wrong
};

// Request headers in the order they are sent: (name, value), UTF-8.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Sends one request and waits for its whole answer. Transport failures never throw: they come
// back in `error` (status 0 and no body unless the answer had begun to arrive). A receive
// time-out of 0 or less waits without limit. Once `stop` reads true the exchange is given up
// within a fraction of a second, with the error "stopped".
HttpResult http_request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                        const std::string& body, int32_t receive_timeout_ms, const std::atomic<bool>* stop = nullptr);

// The text of a transport failure code. The codes keep the Windows HTTP numbering the program's
// messages grew up with (12002 time-out, 12007 name not resolved, 12029 cannot connect,
// 12030 connection dropped, 12175 secure connection failed); a failure with no such
// counterpart carries the transport library's own (small) number and reads "network error N".
std::string winhttp_error_text(uint32_t code);

// Posts a request to a running Tally as UTF-16LE XML and gives its answer bytes; throws the
// user-facing message when Tally cannot be reached or answers with an HTTP error. `stop` as
// for http_request: the user gave up waiting.
std::string tally_post(const std::string& url, const std::u16string& xml, const std::atomic<bool>* stop = nullptr);
