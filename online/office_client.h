#pragma once
// The program's one connection to the office server: the password sign-in with its optional
// two-step code, the tokens and their renewal, and the office calls (profile, companies,
// members, staff, document upload and download). Every failure is thrown as cloud::Error (or
// the JSON reader's failure for a reply that is not JSON); nothing is retried except one
// renewal of the access token after a 401.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/online_records.h"
#include "platform/http_transport.h"

namespace cloud {

// One member of an online company.
struct Member {
    std::string user_id;
    std::string email;
    std::string full_name;
    std::string role;
};

// One office staff login that can be given access to a company.
struct Staff {
    std::string id;
    std::string email;
    std::string full_name;
    std::string role;
};

using Transport = std::function<HttpResult(const std::string& method, const std::string& url,
                                           const HttpHeaders& headers, const std::string& body)>;

// Documents asked for by one download request.
constexpr int kPullPage = 1000;
// The longest a session token is trusted for, whatever the office says (seconds).
constexpr int64_t kMaxTokenLifetime = 24 * 3600;
// The highest folder number an online company may bring: restored copies number from 500000.
constexpr int32_t kMaxOnlineNumber = 499999;

class Client {
public:
    Client() = default;
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Base address of the authentication service (paths under "/auth/v1/" are appended), its
    // key, the office RPC address and its key. Set from this PC's settings; never built in.
    std::string auth_url;
    std::string api_key;
    std::string rpc_url;
    std::string rpc_key;
    Transport transport;
    std::function<int64_t()> clock;   // seconds since 1970; may stay unset
    std::string access_token;
    std::string refresh_token;        // empty: signed out
    std::string user_id;
    std::string email;
    std::string full_name;
    bool is_admin = false;
    int64_t expires_at = 0;
    std::string pending_factor;       // a two-step factor waiting for its code
    // A download stops after this many full pages even when the office keeps answering, so a
    // misbehaving server cannot keep the round (and the App lock) forever.
    int32_t max_pull_pages = 2000;

    // --- sign-in and tokens ---
    HttpResult request(const std::string& method, const std::string& path, const std::string& body, bool authenticate);
    void sign_in(const std::string& login_email, const std::string& password);
    void verify_code(const std::string& code);
    void ensure_token();
    void refresh();
    void take_session(const Json& reply);
    void logout();

    // --- office calls ---
    HttpResult rpc(const std::string& body);
    Json call(const std::string& action, const Json& params);
    void load_me();
    std::vector<Company> my_companies();
    Company create_company(const std::string& name, const Json& details);
    std::vector<Member> company_users(const std::string& company);
    std::vector<Staff> office_staff();
    void add_member(const std::string& company, const std::string& member_email, const std::string& role);
    void remove_member(const std::string& company, const std::string& user);
    int64_t put_docs(const std::string& company, const std::vector<docsync::Doc>& docs, const std::string& mode);
    std::vector<docsync::Doc> pull(const std::string& company, int64_t since, int64_t& rev,
                                   const std::function<void(size_t)>& progress);

private:
    // Sends through the transport after checking the address: https only, plain http only to
    // this machine (the test stubs).
    HttpResult send(const std::string& method, const std::string& url, const HttpHeaders& headers,
                    const std::string& body);
};

// The user-facing message of a failed reply.
std::string error_text(const HttpResult& result);
// Percent-encodes every byte but ASCII letters, digits and "-._~".
std::string url_encode(std::string_view text);
// The two-step level ("aal") of an access token; empty when it cannot be read.
std::string token_level(const std::string& token);
// Readings of a reply member: its text (string or number literal), its integer and its truth.
std::string member_text(const Json& value, std::string_view key);
int64_t member_int(const Json& value, std::string_view key);
bool member_truth(const Json& value, std::string_view key);
int64_t json_int(const Json& value);
// A string or number value to send.
Json text_json(const std::string& text);
Json number_json(int64_t n);
// A company as the office lists it (also the saved list of the session file).
Company company_from(const Json& item);
// The local data folder of an online company: its number when it lies from 1 to
// kMaxOnlineNumber; any other number is refused with a message, never used as a folder.
int32_t company_folder(const Company& company);

}  // namespace cloud
