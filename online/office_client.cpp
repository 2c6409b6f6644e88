/*
 * Helpers and the session side of the office client: lenient readings of reply members, user
 * messages for failed replies, and the sign-in, renewal and sign-out of the access token. sign_in
 * posts the password and take_session stores both tokens with a clamped expiry; when the token's
 * level is not "aal2", a verified TOTP factor is remembered so verify_code can challenge it and
 * replace the session. Authenticated requests call ensure_token first, which goes through refresh
 * when the token is missing or near expiry. Every outgoing request passes through send, which
 * refuses any address that is neither https nor plain http to this machine.
 */
#include "online/office_client.h"

#include <algorithm>

#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/web_address.h"

namespace cloud {

namespace {

bool ok_status(int32_t status) { return status >= 200 && status <= 299; }

Error no_connection(const HttpResult& result) {
    return Error("No internet connection to the server (" + result.error + ")", 0);
}

std::string compact(const Json& value) {
    std::string out;
    Json::dump(out, value);
    return out;
}

// base64url without required padding: other characters are skipped.
std::string base64url_decode(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '-') v = 62;
        else if (c == '_') v = 63;
        else continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

// A signed decimal read from the leading characters; saturates instead of overflowing.
int64_t leading_integer(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
            return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace

// A transport error wins. Otherwise the first non-empty string among the four keys is used. A body
// that is not JSON, or one with none of these keys, gives "Server error (500)" for a 500.
std::string error_text(const HttpResult& result) {
    if (!result.error.empty()) return result.error;
    try {
        const Json reply = Json::parse(result.body);
        for (const char* key : {"msg", "message", "error_description", "error"}) {
            const Json& m = reply.get(key);
            if (m.kind != Json::String || m.text.empty()) continue;
            return m.text == "Invalid login credentials" ? "Wrong email or password" : m.text;
        }
    } catch (const std::exception&) {
    }
    return "Server error (" + std::to_string(result.status) + ")";
}

std::string url_encode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The c < 0x80 test keeps high bytes encoded even where the locale calls them letters, so
        // the UTF-8 bytes C3 A9 become "%C3%A9" and a space becomes "%20".
        if (std::isalnum(c) && c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Only the part between the first two dots is decoded and read as JSON. Any missing dot,
// undecodable part or missing "aal" gives "", which sign_in treats the same as a lower level.
std::string token_level(const std::string& token) {
    const size_t first = token.find('.');
    if (first == std::string::npos) return "";
    const size_t second = token.find('.', first + 1);
    if (second == std::string::npos) return "";
    try {
        const std::string_view part = std::string_view(token).substr(first + 1, second - first - 1);
        const Json payload = Json::parse(base64url_decode(part));
        const Json& aal = payload.get("aal");
        if (aal.kind == Json::String || aal.kind == Json::Number) return aal.text;
        if (aal.kind == Json::Boolean) return aal.flag ? "true" : "false";
    } catch (const std::exception&) {
    }
    return "";
}

std::string member_text(const Json& value, std::string_view key) {
    const Json& m = value.get(key);
    return m.kind == Json::String || m.kind == Json::Number ? m.text : std::string();
}

int64_t json_int(const Json& v) {
    // A fraction or exponent goes through strtod and is truncated toward zero, so "1.9e3" gives
    // 1900 and "-2.5" gives -2. Values at or beyond ±2^63 saturate.
    if (v.kind == Json::Number && v.text.find_first_of(".eE") != std::string::npos) {
        const double d = std::strtod(v.text.c_str(), nullptr);
        // Out-of-range doubles saturate: converting them as they are is undefined.
        if (std::isnan(d)) return 0;
        if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
        if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    // A string or plain integer is read by its leading digits, so "42 items" gives 42.
    if (v.kind == Json::Number || v.kind == Json::String) return leading_integer(v.text);
    if (v.kind == Json::Boolean) return v.flag ? 1 : 0;
    return 0;
}

Json text_json(const std::string& text) {
    Json j;
    j.kind = Json::String;
    j.text = text;
    return j;
}

Json number_json(int64_t n) {
    Json j;
    j.kind = Json::Number;
    j.text = std::to_string(n);
    return j;
}

int64_t member_int(const Json& value, std::string_view key) { return json_int(value.get(key)); }

// Any non-empty string counts as true, and a number counts as true when it is non-zero.
bool member_truth(const Json& value, std::string_view key) {
    const Json& m = value.get(key);
    if (m.kind == Json::Boolean) return m.flag;
    if (m.kind == Json::Number) return json_int(m) != 0;
    if (m.kind == Json::String) return !m.text.empty();
    return false;
}

int32_t company_folder(const Company& company) {
    // Zero, negatives and numbers above kMaxOnlineNumber are refused, so the low_32_bits wrap of
    // an odd office number cannot pick a folder.
    if (company.number < 1 || company.number > kMaxOnlineNumber)
        throw std::runtime_error("The office gave this company an unusable number (" + std::to_string(company.number) +
                                 ")");
    return company.number;
}

// --- requests ---

HttpResult Client::send(const std::string& method, const std::string& url, const HttpHeaders& headers,
                        const std::string& body) {
    if (!transport) throw Error("Online work is not available in this program", 0);
    if (url.empty() || url.find("://") == std::string::npos)
        throw Error("Online work is not set up on this PC: the office server address is missing in the settings", 0);
    // Tokens and passwords travel only over verified TLS; plain http is for a stub on this PC.
    if (url.compare(0, 8, "https://") != 0 && !loopback_http(url))
        throw Error("The office server address must start with https://", 0);
    return transport(method, url, headers, body);
}

// The Bearer header is appended last, so after a refresh headers.back() is the one replaced.
// Unauthenticated requests, such as the password sign-in, get no 401 retry.
HttpResult Client::request(const std::string& method, const std::string& path, const std::string& body,
                           bool authenticate) {
    HttpHeaders headers = {{"apikey", api_key}, {"Content-Type", "application/json"}, {"Accept", "application/json"}};
    if (authenticate) {
        ensure_token();
        headers.emplace_back("Authorization", "Bearer " + access_token);
    }
    const std::string url = auth_url + path;
    HttpResult result = send(method, url, headers, body);
    if (!result.error.empty()) throw no_connection(result);
    if (authenticate && result.status == 401 && !refresh_token.empty()) {
        refresh();
        headers.back().second = "Bearer " + access_token;
        result = send(method, url, headers, body);
    }
    if (!ok_status(result.status)) throw Error(error_text(result), result.status);
    return result;
}

void Client::take_session(const Json& reply) {
    access_token = member_text(reply, "access_token");
    refresh_token = member_text(reply, "refresh_token");
    // The lifetime the office states is held to a sane range before any sum: a broken or hostile
    // reply (41 digits) would overflow the clock's arithmetic; renewing early costs one request.
    const int64_t lifetime = std::clamp<int64_t>(member_int(reply, "expires_in"), 0, kMaxTokenLifetime);
    // Without a clock, expires_at is just the lifetime, and ensure_token never consults it.
    expires_at = (clock ? clock() : 0) + lifetime;
    const Json& user = reply.get("user");
    user_id = member_text(user, "id");
    email = member_text(user, "email");
    // The check comes after storing, so a reply without a token still leaves the emptied tokens
    // and user fields behind it.
    if (access_token.empty()) throw Error("Sign-in did not return a session", 0);
}

void Client::ensure_token() {
    if (access_token.empty()) {
        refresh();
    } else if (clock && clock() >= expires_at - 59) {
        refresh();
    }
}

void Client::refresh() {
    if (refresh_token.empty()) throw Error("Please sign in", 401);
    Json body;
    body.set("refresh_token", text_json(refresh_token));
    const HttpHeaders headers = {{"apikey", api_key}, {"Content-Type", "application/json"}};
    const HttpResult result =
        send("POST", auth_url + "/auth/v1/token?grant_type=refresh_token", headers, compact(body));
    if (!result.error.empty()) throw no_connection(result);
    if (!ok_status(result.status)) {
        // Only a refusal of the refresh token (400 or 401) signs the user out here. Other failures
        // keep both tokens for a later try, yet the caller always gets a 401-coded error.
        if (result.status == 400 || result.status == 401) {
            access_token.clear();
            refresh_token.clear();
        }
        throw Error("Session expired - please sign in again", 401);
    }
    take_session(Json::parse(result.body));
}

void Client::sign_in(const std::string& login_email, const std::string& password) {
    // Cleared first so that a factor left from an earlier sign-in cannot be verified against this
    // new session.
    pending_factor.clear();
    Json body;
    body.set("email", text_json(login_email));
    body.set("password", text_json(password));
    const HttpResult result = request("POST", "/auth/v1/token?grant_type=password", compact(body), false);
    const Json reply = Json::parse(result.body);
    take_session(reply);
    if (token_level(access_token) == "aal2") return;
    // The first verified factor of type "totp", or one with no type, is taken. If none exists,
    // pending_factor stays empty and verify_code does nothing.
    for (const Json& factor : reply.get("user").get("factors").items) {
        if (member_text(factor, "status") != "verified") continue;
        const std::string type = member_text(factor, "factor_type");
        if (type != "totp" && !type.empty()) continue;
        pending_factor = member_text(factor, "id");
        break;
    }
}

void Client::verify_code(const std::string& code) {
    if (pending_factor.empty()) return;
    const HttpHeaders headers = {
        {"apikey", api_key}, {"Content-Type", "application/json"}, {"Authorization", "Bearer " + access_token}};
    // The factor id comes from the server: encoded, it stays one path segment.
    const std::string base = auth_url + "/auth/v1/factors/" + url_encode(pending_factor);
    // The two requests must run in this order: verify needs the challenge id returned here.
    // Neither request renews the token or retries after a 401.
    HttpResult result = send("POST", base + "/challenge", headers, "{}");
    if (!result.error.empty()) throw no_connection(result);
    if (!ok_status(result.status)) throw Error(error_text(result), result.status);
    const Json challenge = Json::parse(result.body);
    Json body;
    body.set("challenge_id", challenge.get("id"));
    body.set("code", text_json(code));
    result = send("POST", base + "/verify", headers, compact(body));
    if (!result.error.empty()) throw no_connection(result);
    if (!ok_status(result.status)) {
        // Only 400 and 422 are read as a bad code. Other statuses keep the server's own message.
        const bool refused = result.status == 400 || result.status == 422;
        throw Error(refused ? "Wrong or expired code - try the current one" : error_text(result), result.status);
    }
    // The verified reply carries the stepped-up session and replaces the one from sign_in. The
    // factor is cleared only after success, so a wrong code can be retried.
    take_session(Json::parse(result.body));
    pending_factor.clear();
}

void Client::logout() {
    if (!access_token.empty()) {
        try {
            send("POST", auth_url + "/auth/v1/logout",
                 {{"apikey", api_key}, {"Authorization", "Bearer " + access_token}}, "");
        } catch (...) {
            // Signing out on this PC never depends on the server.
        }
    }
    // Local state is cleared whether or not the server call succeeded or was attempted at all.
    access_token.clear();
    refresh_token.clear();
    user_id.clear();
    email.clear();
    expires_at = 0;
}

}  // namespace cloud
