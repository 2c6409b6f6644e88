#include "platform/http_transport.h"

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kUserAgent = "BexlaERP/1.0";
// Name resolution and connecting get 15 s each; the library times both (and the TLS handshake)
// as one phase, so that phase gets their sum.
constexpr long kConnectTimeoutMs = 15000 + 15000;
constexpr int64_t kSendTimeoutMs = 120000;
constexpr int kMaxRedirects = 10;
constexpr size_t kMaxHostLength = 255;
constexpr size_t kMaxPathLength = 4095;
constexpr size_t kMaxExtraLength = 4095;

// Failure codes in the numbering the error texts are keyed on.
constexpr uint32_t kTimedOut = 12002;
constexpr uint32_t kNameNotResolved = 12007;
constexpr uint32_t kCannotConnect = 12029;
constexpr uint32_t kConnectionDropped = 12030;
constexpr uint32_t kInvalidServerResponse = 12152;
constexpr uint32_t kRedirectFailed = 12156;
constexpr uint32_t kSecureFailure = 12175;

// The process-wide session: the library set up once, and one store of cookies, resolved names
// and TLS sessions that every request shares. Opened by the first request, never closed.
struct Session {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Session*>(user)->locks[data].lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
    static_cast<Session*>(user)->locks[data].unlock();
}

Session* open_session() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    auto session = std::make_unique<Session>();
    session->share = curl_share_init();
    if (!session->share) return nullptr;
    CURLSH* share = session->share;
    bool ok = curl_share_setopt(share, CURLSHOPT_LOCKFUNC, lock_share) == CURLSHE_OK &&
              curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, unlock_share) == CURLSHE_OK &&
              curl_share_setopt(share, CURLSHOPT_USERDATA, session.get()) == CURLSHE_OK &&
              curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE) == CURLSHE_OK &&
              curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
              curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
    if (!ok) {
        curl_share_cleanup(share);
        return nullptr;
    }
    return session.release();  // kept for the life of the process
}

Session* session() {
    static Session* const opened = open_session();  // safe when threads race to the first request
    return opened;
}

// Length in UTF-16 code units, the unit the address limits are counted in.
size_t utf16_length(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

struct CurlUrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, CurlUrlFree>;

std::string url_part(CURLU* u, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text) return {};
    std::string out = text;
    curl_free(text);
    return out;
}

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Scheme, host and port of an address, the port filled in when it is the scheme's default.
std::string origin(CURLU* u) {
    char* port = nullptr;
    std::string p;
    if (curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK && port) p = port;
    curl_free(port);
    return url_part(u, CURLUPART_SCHEME) + "://" + lower_ascii(url_part(u, CURLUPART_HOST)) + ":" + p;
}

// Splits and checks an address: http or https only, and no part longer than its room.
UrlHandle split_url(const std::string& url, bool& secure) {
    if (url.find('\0') != std::string::npos) return nullptr;
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    std::string scheme = url_part(u.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return nullptr;
    std::string host = url_part(u.get(), CURLUPART_HOST);
    std::string query = url_part(u.get(), CURLUPART_QUERY), fragment = url_part(u.get(), CURLUPART_FRAGMENT);
    std::string extra = (query.empty() ? "" : "?" + query) + (fragment.empty() ? "" : "#" + fragment);
    if (host.empty() || utf16_length(host) > kMaxHostLength ||
        utf16_length(url_part(u.get(), CURLUPART_PATH)) > kMaxPathLength || utf16_length(extra) > kMaxExtraLength)
        return nullptr;
    secure = scheme == "https";
    return u;
}

bool same_name(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool is_method_token(const std::string& method) {
    if (method.empty()) return false;
    for (unsigned char c : method) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
        if (!ok || c == 0) return false;
    }
    return true;
}

// A line break or NUL inside a header would let its text forge further headers.
bool header_text_is_safe(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistFree>;

bool append_header(HeaderList& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    list.release();
    list.reset(grown);
    return true;
}

bool has_header(const HttpHeaders& headers, const char* name) {
    for (const auto& h : headers)
        if (same_name(h.first, name)) return true;
    return false;
}

bool method_sends_body(const std::string& method, const std::string& body) {
    return !body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
}

// The caller's headers in order, and nothing of the library's own beyond Host, User-Agent and
// Content-Length: its default Accept, Expect and form Content-Type are taken back out.
bool build_headers(const HttpHeaders& headers, bool sends_body, HeaderList& list) {
    for (const auto& [name, value] : headers) {
        // An empty value is written "Name;" so that the library sends the header at all.
        if (!append_header(list, value.empty() ? name + ";" : name + ": " + value)) return false;
    }
    if (!has_header(headers, "Accept") && !append_header(list, "Accept:")) return false;
    if (!has_header(headers, "Expect") && !append_header(list, "Expect:")) return false;
    if (sends_body && !has_header(headers, "Content-Type") && !append_header(list, "Content-Type:")) return false;
    return true;
}

void set_method(CURL* curl, const std::string& method, const std::string& body) {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, static_cast<char*>(nullptr));
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && body.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method_sends_body(method, body)) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
}

// Loopback addresses never go through a proxy, as on the system the program grew up on; the
// environment's own bypass list is kept.
std::string no_proxy_list() {
    const char* env = std::getenv("no_proxy");
    if (!env || !*env) env = std::getenv("NO_PROXY");
    std::string list = env ? env : "";
    if (list == "*") return list;
    if (!list.empty()) list += ",";
    return list + "localhost,127.0.0.1,::1";
}

// What one exchange has seen so far; the callbacks below fill it in.
struct Exchange {
    CURL* curl = nullptr;
    std::string* body = nullptr;
    curl_off_t upload_size = 0;
    int64_t receive_limit_ms = 0;
    const std::atomic<bool>* stop = nullptr;  // set by the caller's user to give up at once
    bool connected = false;  // the connection is up and the request is about to go
    bool answered = false;   // the final answer's status line and headers are all in
    bool timed_out = false;
    bool stopped = false;
    curl_off_t last_up = 0;
    curl_off_t last_down = 0;
    Clock::time_point last_activity;

    void start(curl_off_t upload) {
        upload_size = upload;
        connected = answered = timed_out = false;
        last_up = last_down = 0;
        last_activity = Clock::now();
        body->clear();
    }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    x->body->append(data, size * count);
    x->last_activity = Clock::now();
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    size_t n = size * count;
    x->last_activity = Clock::now();
    if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n')) {
        long code = 0;
        curl_easy_getinfo(x->curl, CURLINFO_RESPONSE_CODE, &code);
        if (code >= 200) x->answered = true;  // a 1xx interim answer is followed by the real one
    }
    return n;
}

int on_connected(void* user, char*, char*, int, int) {
    auto* x = static_cast<Exchange*>(user);
    x->connected = true;
    x->last_activity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

// Send and receive time-outs count from the last progress, as a time-out per network operation
// does: 120 s while the request body is still going out, the caller's time-out while waiting
// for and reading the answer. Connecting is timed by the connect time-out instead.
int on_progress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* x = static_cast<Exchange*>(user);
    if (x->stop && x->stop->load()) {
        x->stopped = true;
        return 1;
    }
    if (!x->connected) return 0;
    Clock::time_point now = Clock::now();
    if (up != x->last_up || down != x->last_down) {
        x->last_up = up;
        x->last_down = down;
        x->last_activity = now;
        return 0;
    }
    bool sending = !x->answered && up < x->upload_size;
    int64_t limit = sending ? kSendTimeoutMs : x->receive_limit_ms;
    if (limit <= 0) return 0;
    if (now - x->last_activity >= std::chrono::milliseconds(limit)) {
        x->timed_out = true;
        return 1;
    }
    return 0;
}

uint32_t failure_code(CURLcode rc) {
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return kTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kCannotConnect;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return kConnectionDropped;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:  // the address was checked first: this is an answer that is not HTTP
        return kInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return kRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return kSecureFailure;
    default:
        return static_cast<uint32_t>(rc);
    }
}

bool follows(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// The first "://localhost" that names the whole host becomes the loopback address.
std::string loopback_for_localhost(const std::string& url) {
    static const std::string name = "://localhost";
    for (size_t at = url.find(name); at != std::string::npos; at = url.find(name, at + 1)) {
        size_t end = at + name.size();
        if (end == url.size() || std::strchr(":/?#", url[end]) != nullptr)
            return url.substr(0, at) + "://127.0.0.1" + url.substr(end);
    }
    return url;
}

}  // namespace

std::string winhttp_error_text(uint32_t code) {
    switch (code) {
    case kTimedOut:
        return "timed out";
    case kNameNotResolved:
        return "no internet / name not resolved";
    case kCannotConnect:
        return "cannot connect";
    case kConnectionDropped:
        return "connection dropped";
    case kSecureFailure:
        return "secure connection failed";
    default:
        return "network error " + std::to_string(code);
    }
}

HttpResult http_request(const std::string& method, const std::string& url, const HttpHeaders& headers,
                        const std::string& body, int32_t receive_timeout_ms, const std::atomic<bool>* stop) {
    HttpResult result;
    Session* s = session();
    if (!s) {
        result.error = "network unavailable";
        return result;
    }
    bool secure = false;
    UrlHandle target = split_url(url, secure);
    if (!target) {
        result.error = "bad address";
        return result;
    }
    bool headers_safe = is_method_token(method);
    for (const auto& [name, value] : headers)
        headers_safe = headers_safe && header_text_is_safe(name) && header_text_is_safe(value);
    if (!headers_safe) {
        result.error = winhttp_error_text(CURLE_BAD_FUNCTION_ARGUMENT);
        return result;
    }

    // Everything the handle points at is declared before it, so it goes after the handle.
    HeaderList header_list;
    HeaderList bare_list;  // without the caller's headers: for a redirect to another server
    const std::string no_body;
    Exchange x;
    std::unique_ptr<CURL, CurlFree> handle(curl_easy_init());
    if (!handle || !build_headers(headers, method_sends_body(method, body), header_list) ||
        !build_headers({}, method_sends_body(method, body), bare_list)) {
        result.error = winhttp_error_text(CURLE_OUT_OF_MEMORY);
        return result;
    }
    CURL* curl = handle.get();
    std::string no_proxy = no_proxy_list();
    x.curl = curl;
    x.body = &result.body;
    x.receive_limit_ms = receive_timeout_ms;
    x.stop = stop;

    curl_easy_setopt(curl, CURLOPT_SHARE, s->share);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // cookies kept in memory, in the shared store
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // followed below, so a move to plain HTTP is refused
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, no_proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, header_list.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_connected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &x);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    // Redirects are followed like the system transport does it: up to ten, never from HTTPS to
    // plain HTTP (that answer is handed back as it is), and a 303, or a 301/302 to a POST,
    // continues as a GET without the body.
    std::string current_method = method;
    const std::string* current_body = &body;
    for (int hop = 0;; ++hop) {
        set_method(curl, current_method, *current_body);
        curl_easy_setopt(curl, CURLOPT_CURLU, target.get());
        x.start(current_method == "HEAD" || !method_sends_body(current_method, *current_body)
                    ? 0
                    : static_cast<curl_off_t>(current_body->size()));
        CURLcode rc = curl_easy_perform(curl);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (rc != CURLE_OK) {
            // Once the answer is in, its status and the bytes actually read stay; before that
            // there is no answer to show.
            result.status = x.answered ? static_cast<int32_t>(status) : 0;
            if (!x.answered) result.body.clear();
            if (x.stopped)
                result.error = "stopped";
            else if (rc == CURLE_URL_MALFORMAT)
                result.error = "bad address";
            else
                result.error = winhttp_error_text(x.timed_out ? kTimedOut : failure_code(rc));
            return result;
        }
        result.status = static_cast<int32_t>(status);
        if (!follows(status)) return result;

        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (!location) return result;
        bool next_secure = false;
        UrlHandle next = split_url(location, next_secure);
        if (!next || (secure && !next_secure)) return result;
        if (hop == kMaxRedirects) {
            result = HttpResult{};
            result.error = winhttp_error_text(kRedirectFailed);
            return result;
        }
        if ((status == 303 && current_method != "HEAD") ||
            ((status == 301 || status == 302) && current_method == "POST")) {
            current_method = "GET";
            current_body = &no_body;
        }
        // The caller's headers (keys, tokens) were meant for the server it named: a move to
        // another scheme, host or port continues without them.
        if (origin(target.get()) != origin(next.get())) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, bare_list.get());
        target = std::move(next);
        secure = next_secure;
    }
}

std::string tally_post(const std::string& url, const std::u16string& xml, const std::atomic<bool>* stop) {
    std::string body;
    body.reserve(xml.size() * 2);
    for (char16_t unit : xml) {
        body.push_back(static_cast<char>(unit & 0xFF));
        body.push_back(static_cast<char>(unit >> 8));
    }
    HttpResult r = http_request("POST", loopback_for_localhost(url), {{"Content-Type", "text/xml;charset=utf-16"}},
                                body, 900000, stop);
    if (!r.error.empty())
        throw std::runtime_error("Tally is not answering at " + url + " (" + r.error +
                                 "). Open Tally with the company loaded, and in Tally press F1 > Settings > "
                                 "Connectivity: set 'TallyPrime acts as' Server, port 9000.");
    if (r.status != 200) throw std::runtime_error("Tally answered with error " + std::to_string(r.status));
    return std::move(r.body);
}
