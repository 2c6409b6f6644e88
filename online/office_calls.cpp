// The office calls: one POST of a JSON object to the office RPC endpoint per action.
#include <string>

#include "online/office_client.h"

namespace cloud {

namespace {

// The full permission set a company's creator receives. create_company inserts all ten names
// itself rather than reading permissions from the reply.
const char* const kAllPermissions[] = {"view_reports",  "enter_vouchers", "alter_vouchers", "delete_vouchers",
                                       "manage_masters", "import_data",    "backup_data",    "restore_data",
                                       "manage_users",   "alter_company"};

// The casts go through unsigned types and keep only the low 32 bits, so 4294967297 becomes 1 and
// 4294967295 becomes -1. company_folder later refuses anything outside its range.
int32_t low_32_bits(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))); }

// An empty body is read as a default Json instead of failing to parse. Any other body must be
// valid JSON, or the parser throws.
Json parse_reply(const std::string& body) { return body.empty() ? Json() : Json::parse(body); }

}  // namespace

Company company_from(const Json& item) {
    Company c;
    c.id = member_text(item, "id");
    c.name = member_text(item, "name");
    c.role = member_text(item, "role");
    c.number = low_32_bits(member_int(item, "number"));
    c.last_rev = member_int(item, "last_rev");
    for (const Json& p : item.get("perms").items)
        c.perms.insert(p.kind == Json::String || p.kind == Json::Number ? p.text : std::string());
    c.info = item.get("info");
    return c;
}

HttpResult Client::rpc(const std::string& body) {
    // The token is renewed before sending if it is missing or near expiry. A later 401 gets
    // exactly one more renewal and resend.
    ensure_token();
    HttpHeaders headers = {{"apikey", rpc_key}, {"Content-Type", "application/json"}, {"x-office-token", access_token}};
    HttpResult result = send(rpc_url, headers, body);
    if (!result.error.empty()) throw Error("No internet connection to the server (" + result.error + ")", 0);
    if (result.status == 401 && !refresh_token.empty()) {
        refresh();
        // The token header is the last of the three, so only its value changes for the resend.
        headers.back().second = access_token;
        result = send(rpc_url, headers, body);
    }
    if (result.status < 200 || result.status > 299) {
        std::string message = error_text(result);
        // The office answers with this code when the login lacks the second factor it requires,
        // and it is shown as setup advice instead.
        if (message == "MFA_REQUIRED")
            message =
                "This office login needs two-step verification. Set it up in the office software, then sign in again.";
        throw Error(message, result.status);
    }
    return result;
}

Json Client::call(const std::string& action, const Json& params) {
    Json body;
    body.set("action", text_json(action));
    // The action and the params share one flat object, so an empty params sends just
    // {"action":"me"}.
    for (const auto& [key, value] : params.members) body.set(key, value);
    std::string text;
    Json::dump(text, body);
    return parse_reply(rpc(text).body);
}

void Client::load_me() {
    const Json me = call("me", Json());
    user_id = member_text(me, "user_id");
    email = member_text(me, "email");
    full_name = member_text(me, "full_name");
    is_admin = member_truth(me, "is_admin");
}

std::vector<Company> Client::my_companies() {
    const Json reply = call("my_companies", Json());
    std::vector<Company> out;
    // A reply that is not an array yields an empty list rather than an error.
    if (reply.kind != Json::Array) return out;
    for (const Json& item : reply.items) out.push_back(company_from(item));
    return out;
}

Company Client::create_company(const std::string& name, const Json& details) {
    Json params;
    params.set("p_name", text_json(name));
    Json info;
    info.kind = Json::Object;
    // Details that are not a JSON object are replaced by an empty object, so p_info is always an
    // object.
    params.set("p_info", details.kind == Json::Object ? details : info);
    const Json reply = call("create_company", params);
    Company c;
    c.id = member_text(reply, "id");
    c.name = member_text(reply, "name");
    // The role and permissions are set here, not read from the reply, and last_rev and info are
    // not taken from it.
    c.role = "owner";
    c.number = low_32_bits(member_int(reply, "number"));
    c.perms.insert(std::begin(kAllPermissions), std::end(kAllPermissions));
    return c;
}

std::vector<Member> Client::company_users(const std::string& company) {
    Json params;
    params.set("p_company", text_json(company));
    const Json reply = call("company_users", params);
    std::vector<Member> out;
    for (const Json& item : reply.items)
        out.push_back({member_text(item, "user_id"), member_text(item, "email"), member_text(item, "full_name"),
                       member_text(item, "role")});
    return out;
}

std::vector<Staff> Client::office_staff() {
    const Json reply = call("office_staff", Json());
    std::vector<Staff> out;
    for (const Json& item : reply.items)
        out.push_back({member_text(item, "id"), member_text(item, "email"), member_text(item, "full_name"),
                       member_text(item, "role")});
    return out;
}

void Client::add_member(const std::string& company, const std::string& member_email, const std::string& role) {
    Json params;
    params.set("p_company", text_json(company));
    params.set("p_email", text_json(member_email));
    params.set("p_role", text_json(role));
    call("add_member", params);
}

void Client::remove_member(const std::string& company, const std::string& user) {
    Json params;
    params.set("p_company", text_json(company));
    params.set("p_user", text_json(user));
    call("remove_member", params);
}

int64_t Client::put_docs(const std::string& company, const std::vector<docsync::Doc>& docs, const std::string& mode) {
    // The body is written directly as text, and each document's data is dumped in place. A null
    // data is sent as {} so every document carries an object.
    std::string body = "{\"action\":\"put_docs\",\"p_company\":";
    json_escape(body, company);
    body += ",\"p_mode\":";
    json_escape(body, mode);
    body += ",\"p_docs\":[";
    for (size_t i = 0; i < docs.size(); ++i) {
        const docsync::Doc& d = docs[i];
        if (i) body += ',';
        body += "{\"kind\":";
        json_escape(body, d.kind);
        body += ",\"uid\":";
        json_escape(body, d.uid);
        body += d.deleted ? ",\"deleted\":true,\"data\":" : ",\"deleted\":false,\"data\":";
        if (d.data.kind == Json::Null) {
            body += "{}";
        } else {
            Json::dump(body, d.data);
        }
        body += '}';
    }
    body += "]}";
    const std::string reply = rpc(body).body;
    // An empty reply counts as 0. Otherwise the reply is read leniently by json_int.
    return reply.empty() ? 0 : json_int(Json::parse(reply));
}

std::vector<docsync::Doc> Client::pull(const std::string& company, int64_t since, int64_t& rev,
                                       const std::function<void(size_t)>& progress) {
    // rev starts at since, so a pull that finds nothing reports since back unchanged.
    rev = since;
    std::vector<docsync::Doc> out;
    for (int32_t page = 0; page < max_pull_pages; ++page) {
        const int64_t asked = rev;
        Json params;
        params.set("company", text_json(company));
        // Each page asks from the highest revision seen so far. For example, since 10 and a full
        // page reaching 1500 makes the next request ask from 1500, and a following page of 300
        // ends the loop.
        params.set("since", number_json(rev));
        params.set("limit", number_json(kPullPage));
        const Json reply = call("pull", params);
        for (const Json& item : reply.items) {
            docsync::Doc d;
            d.kind = member_text(item, "kind");
            d.uid = member_text(item, "uid");
            d.deleted = member_truth(item, "deleted");
            d.rev = member_int(item, "rev");
            d.data = item.get("data");
            if (d.rev > rev) rev = d.rev;
            out.push_back(std::move(d));
        }
        // The callback receives the running total of documents, not the size of this page.
        if (progress) progress(out.size());
        if (reply.items.size() < static_cast<size_t>(kPullPage)) break;
        // A full page that does not move the revision would be asked for again and again.
        if (rev <= asked) break;
    }
    return out;
}

}  // namespace cloud
