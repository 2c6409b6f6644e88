#pragma once
// An office server of the test's own on 127.0.0.1: password sign-in with an optional two-step
// code, token renewal, the office calls (profile, companies, members, staff) and the documents
// of each company kept in memory with their revisions. Tokens are JSON Web Tokens whose payload
// carries "aal" like the real service's. Every state change is readable by the test.
#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/online_records.h"
#include "platform/http_transport.h"
#include "tests/support/local_http_server.h"

class OfficeStub {
public:
    // A user of the stub; add_user makes the id from the count of users, so the first is u-1.
    struct User {
        std::string id, email, password, full_name;
        bool is_admin = false;
        std::string totp;            // the code the authenticator shows; empty: no second factor
        bool needs_mfa = false;      // office calls answer MFA_REQUIRED until a code was given
    };
    // roles decides access: any role may read, any role but viewer may upload. last_rev counts
    // across all documents of the company, and each document keeps the rev it was last written at.
    struct Company {
        std::string id, name;
        int64_t number = 0;
        Json info;
        std::map<std::string, std::string> roles;   // user id -> role
        // A later upload with the same kind and uid replaces the stored document, including its
        // deleted flag.
        std::map<std::pair<std::string, std::string>, docsync::Doc> docs;   // (kind, uid)
        int64_t last_rev = 0;
        std::vector<std::string> modes;   // the mode of every upload, in order
    };

    // Auth requests must carry kApiKey in the apikey header, office calls kRpcKey; requests at
    // kRpcPath go to office.
    static constexpr const char* kApiKey = "anon-key";
    static constexpr const char* kRpcKey = "rpc-key";
    static constexpr const char* kRpcPath = "/rest/v1/rpc/office";

    // server_ is declared last, so it is built after every other member and its thread never sees
    // uninitialised state.
    OfficeStub() : server_([this](const Request& r) { return answer(r); }) {}

    // Auth requests are matched on their whole target, so a client must build exactly the paths
    // answer compares against.
    std::string auth_url() const { return server_.url(""); }
    std::string rpc_url() const { return server_.url(kRpcPath); }

    // Points a client (cloud::Client or anything with the same fields) at this stub.
    template <class Client>
    void connect(Client& client) const {
        client.auth_url = auth_url();
        client.api_key = kApiKey;
        client.rpc_url = rpc_url();
        client.rpc_key = kRpcKey;
        // Every request the client makes goes through http_request with a timeout of 20000.
        client.transport = [](const std::string& method, const std::string& url, const HttpHeaders& headers,
                              const std::string& body) { return http_request(method, url, headers, body, 20000); };
    }

    // The same e-mail can be added twice; user_by_email then always finds the first.
    User& add_user(const std::string& email, const std::string& password, const std::string& name = "",
                   bool admin = false, const std::string& totp = "") {
        std::lock_guard<std::mutex> g(mutex_);
        User u;
        u.id = "u-" + std::to_string(users_.size() + 1);
        u.email = email;
        u.password = password;
        u.full_name = name.empty() ? email : name;
        u.is_admin = admin;
        u.totp = totp;
        users_.push_back(u);
        return users_.back();
    }

    // A company owned by that user, as create_company would make it; returns its id.
    std::string add_company(const std::string& owner_email, const std::string& name) {
        std::lock_guard<std::mutex> g(mutex_);
        // The owner must have been added first: user_by_email gives null for an unknown e-mail.
        // The company's info is an empty Json.
        return make_company(user_by_email(owner_email)->id, name, Json());
    }

    void set_role(const std::string& company_id, const std::string& email, const std::string& role) {
        std::lock_guard<std::mutex> g(mutex_);
        // at throws for an unknown company id; a role the user already holds is replaced.
        companies_.at(company_id).roles[user_by_email(email)->id] = role;
    }

    // The next office call answers this instead of doing its work.
    void fail_next_rpc(int status, const std::string& body) {
        std::lock_guard<std::mutex> g(mutex_);
        // Only one failure is held, so a second call replaces the first. office uses it only after
        // the key and token checks pass, so a call refused there leaves it waiting.
        rpc_failure_ = std::make_pair(status, body);
    }
    // Every access token given so far stops working (the server answers 401 to them).
    void expire_access_tokens() {
        std::lock_guard<std::mutex> g(mutex_);
        // Refresh tokens are kept, so a client can renew after this and get working tokens.
        access_.clear();
    }

    Company company(const std::string& id) const {
        std::lock_guard<std::mutex> g(mutex_);
        // A copy taken under the lock; at throws for an unknown id.
        return companies_.at(id);
    }
    std::vector<Company> companies() const {
        std::lock_guard<std::mutex> g(mutex_);
        std::vector<Company> out;
        // companies_ is ordered by id text, so co-10 comes before co-2.
        for (const auto& [id, c] : companies_) out.push_back(c);
        return out;
    }
    std::vector<Request> requests() const { return server_.requests(); }
    // Office calls received with this action, in order (their parsed bodies).
    std::vector<Json> calls(const std::string& action) const {
        std::vector<Json> out;
        // Reads the server's own log of requests rather than the stub's state; bodies that fail to
        // parse are skipped.
        for (const Request& r : server_.requests()) {
            if (r.target != kRpcPath) continue;
            try {
                Json body = Json::parse(r.body);
                if (body.get("action").text == action) out.push_back(std::move(body));
            } catch (const std::exception&) {
            }
        }
        return out;
    }

    // Written into every later token reply as expires_in.
    int expires_in = 3600;

    // Bytes as unpadded base64url, the encoding of a token's parts.
    static std::string base64url(const std::string& bytes) {
        static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string out;
        uint32_t bits = 0;
        int count = 0;
        for (unsigned char c : bytes) {
            bits = (bits << 8) | c;
            count += 8;
            while (count >= 6) {
                count -= 6;
                out += a[(bits >> count) & 63];
            }
        }
        // Leftover bits are filled out with zeros on the right to make a last letter.
        if (count > 0) out += a[(bits << (6 - count)) & 63];
        return out;
    }


private:
    // Json leaves are built by hand by setting kind and the matching field; a number is kept as
    // its decimal text.
    static Json text(const std::string& t) {
        Json j;
        j.kind = Json::String;
        j.text = t;
        return j;
    }
    static Json number(int64_t n) {
        Json j;
        j.kind = Json::Number;
        j.text = std::to_string(n);
        return j;
    }
    static Json boolean(bool b) {
        Json j;
        j.kind = Json::Boolean;
        j.flag = b;
        return j;
    }
    static std::string dump(const Json& j) {
        std::string out;
        Json::dump(out, j);
        return out;
    }
    // Each reply goes out through response, so it has a Content-Length and closes the connection.
    static std::string reply(int status, const Json& body) { return response(status, dump(body)); }
    // The error key differs by call: "msg" or "error_description" on auth paths, "message" on
    // office calls.
    static std::string message(int status, const std::string& key, const std::string& text_) {
        Json j;
        j.set(key, text(text_));
        return reply(status, j);
    }
    // The rights of a role: an owner or administrator holds all ten, a viewer only reports.
    static std::vector<const char*> role_perms(const std::string& role) {
        if (role == "viewer") return {"view_reports"};
        if (role == "owner" || role == "admin")
            return {"view_reports", "enter_vouchers", "alter_vouchers", "delete_vouchers", "manage_masters",
                    "import_data",  "backup_data",    "restore_data",   "manage_users",    "alter_company"};
        // Any role other than viewer, owner or admin, including one set by add_member, gets these
        // four rights.
        return {"view_reports", "enter_vouchers", "alter_vouchers", "manage_masters"};
    }
    // Linear searches that give null when nothing matches.
    User* user_by_email(const std::string& email) {
        for (User& u : users_)
            if (u.email == email) return &u;
        return nullptr;
    }
    User* user_by_id(const std::string& id) {
        for (User& u : users_)
            if (u.id == id) return &u;
        return nullptr;
    }

    std::string make_company(const std::string& owner, const std::string& name, const Json& info) {
        Company c;
        // The id and the number both come from company_count_, so the first company is co-1 with
        // number 701.
        c.id = "co-" + std::to_string(++company_count_);
        c.name = name;
        c.number = 700 + company_count_;
        c.info = info;
        // The creator is the only member, as owner.
        c.roles[owner] = "owner";
        companies_[c.id] = c;
        return c.id;
    }

    // A fresh pair of tokens for the user at that level, as the token reply carries them.
    Json session(User& u, const std::string& aal) {
        // token_count_ also numbers challenges, so no token and no challenge id share a number.
        ++token_count_;
        Json payload;
        payload.set("sub", text(u.id));
        payload.set("aal", text(aal));
        // The token has a JWT's shape: an alg none header, a payload with sub and aal, and a
        // made-up signature that the count keeps unique. Whether a token works is decided by
        // access_ alone, never by its content.
        const std::string access = base64url("{\"alg\":\"none\"}") + "." + base64url(dump(payload)) + ".sig" +
                                   std::to_string(token_count_);
        const std::string refresh = "refresh-" + std::to_string(token_count_);
        // Earlier tokens of the user keep working until logout or expire_access_tokens.
        access_[access] = {u.id, aal};
        refresh_[refresh] = u.id;
        Json user;
        user.set("id", text(u.id));
        user.set("email", text(u.email));
        Json factors;
        factors.kind = Json::Array;
        // The verified TOTP factor is listed only for a user who has a code. Its id "factor/u-1"
        // is what the factor paths in answer expect, URL-encoded as factor%2F.
        if (!u.totp.empty()) {
            Json f;
            f.set("id", text("factor/" + u.id));
            f.set("status", text("verified"));
            f.set("factor_type", text("totp"));
            factors.items.push_back(f);
        }
        user.set("factors", factors);
        Json j;
        j.set("access_token", text(access));
        j.set("refresh_token", text(refresh));
        j.set("expires_in", number(expires_in));
        j.set("user", user);
        return j;
    }

    struct Access {
        std::string user;
        std::string aal;
    };

    // Holds mutex_ for the whole reply, so test-side calls wait while a request is being answered.
    // Every path returns a value, so no connection is left without a reply.
    std::optional<std::string> answer(const Request& r) {
        std::lock_guard<std::mutex> g(mutex_);
        Json body;
        try {
            // Malformed JSON is refused before any path is looked at, on the office path as well.
            if (!r.body.empty()) body = Json::parse(r.body);
        } catch (const std::exception&) {
            return message(400, "msg", "Bad JSON");
        }
        // The office path has its own key check, so it is sent on before the anon key is tested.
        if (r.target == kRpcPath) return office(r, body);
        if (r.header("apikey").value_or("") != kApiKey) return message(401, "message", "Invalid API key");
        if (r.target == "/auth/v1/token?grant_type=password") {
            User* u = user_by_email(body.get("email").text);
            // An unknown e-mail and a wrong password get the same reply.
            if (!u || u->password != body.get("password").text)
                return reply(400, [] {
                    Json j;
                    j.set("error", text("invalid_grant"));
                    j.set("error_description", text("Invalid login credentials"));
                    return j;
                }());
            // Password sign-in gives aal1 even to a user with a code; aal2 needs the factor
            // verify.
            return reply(200, session(*u, "aal1"));
        }
        if (r.target == "/auth/v1/token?grant_type=refresh_token") {
            auto it = refresh_.find(body.get("refresh_token").text);
            if (it == refresh_.end()) return message(400, "error_description", "Invalid Refresh Token");
            User* u = user_by_id(it->second);
            refresh_.erase(it);   // a refresh token works once
            // Renewal gives aal2 to any user who has a code, whatever level the spent session had.
            return reply(200, session(*u, u->totp.empty() ? "aal1" : "aal2"));
        }
        const std::string bearer = r.header("Authorization").value_or("");
        // Cuts the "Bearer " prefix by its length of 7 without checking its text; a header of 7
        // characters or fewer matches no token.
        auto access = access_.find(bearer.size() > 7 ? bearer.substr(7) : "");
        // Logout answers 204 whether or not the token was known.
        if (r.target == "/auth/v1/logout") {
            if (access != access_.end()) access_.erase(access);
            return response(204, "");
        }
        if (access == access_.end()) return message(401, "msg", "JWT expired");
        User* u = user_by_id(access->second.user);
        // For user u-1 the paths are /auth/v1/factors/factor%2Fu-1/challenge and /verify.
        const std::string factor = "/auth/v1/factors/" + std::string("factor%2F") + u->id;
        if (r.target == factor + "/challenge") {
            Json j;
            j.set("id", text("ch-" + std::to_string(++token_count_)));
            // Challenge ids are kept for the life of the stub and are not tied to a user.
            challenges_.push_back(j.get("id").text);
            return reply(200, j);
        }
        if (r.target == factor + "/verify") {
            const std::string ch = body.get("challenge_id").text;
            if (std::find(challenges_.begin(), challenges_.end(), ch) == challenges_.end())
                return message(422, "msg", "Challenge not found");
            // The code must match the user's totp text exactly.
            if (body.get("code").text != u->totp) return message(422, "msg", "Invalid TOTP code entered");
            return reply(200, session(*u, "aal2"));
        }
        return message(404, "msg", "Not found");
    }

    std::optional<std::string> office(const Request& r, const Json& body) {
        // Office calls carry the bare access token in x-office-token, not in Authorization with a
        // Bearer prefix.
        if (r.header("apikey").value_or("") != kRpcKey) return message(401, "message", "Invalid API key");
        auto access = access_.find(r.header("x-office-token").value_or(""));
        if (access == access_.end()) return message(401, "message", "JWT expired");
        // The queued failure comes after the key and token checks and before the MFA check and the
        // action.
        if (rpc_failure_) {
            auto [status, text_] = *rpc_failure_;
            rpc_failure_.reset();
            return response(status, text_);
        }
        User& u = *user_by_id(access->second.user);
        // needs_mfa blocks every action, me included, unless the token was issued at aal2.
        if (u.needs_mfa && access->second.aal != "aal2") return message(403, "message", "MFA_REQUIRED");
        const std::string action = body.get("action").text;
        // Gives null for an unknown company or a user with no role there; with change set, viewers
        // are refused as well.
        auto member_of = [&](const std::string& id, bool change) -> Company* {
            auto it = companies_.find(id);
            if (it == companies_.end() || !it->second.roles.count(u.id)) return nullptr;
            if (change && it->second.roles[u.id] == "viewer") return nullptr;
            return &it->second;
        };
        Json out;
        if (action == "me") {
            out.set("user_id", text(u.id));
            out.set("email", text(u.email));
            out.set("full_name", text(u.full_name));
            out.set("is_admin", boolean(u.is_admin));
            return reply(200, out);
        }
        if (action == "my_companies") {
            out.kind = Json::Array;
            // Lists only the companies where the user holds a role, in id order, each with the
            // rights of that role.
            for (const auto& [id, c] : companies_) {
                auto role = c.roles.find(u.id);
                if (role == c.roles.end()) continue;
                Json j;
                j.set("id", text(id));
                j.set("name", text(c.name));
                j.set("role", text(role->second));
                j.set("number", number(c.number));
                j.set("last_rev", number(c.last_rev));
                Json perms;
                perms.kind = Json::Array;
                for (const char* p : role_perms(role->second)) perms.items.push_back(text(p));
                j.set("perms", perms);
                j.set("info", c.info);
                out.items.push_back(j);
            }
            return reply(200, out);
        }
        if (action == "create_company") {
            // The caller becomes owner, and p_info is stored as given and returned by
            // my_companies.
            const std::string id = make_company(u.id, body.get("p_name").text, body.get("p_info"));
            out.set("id", text(id));
            out.set("name", text(companies_[id].name));
            out.set("number", number(companies_[id].number));
            return reply(200, out);
        }
        // Any member may list the members; adding and removing need owner or admin.
        if (action == "company_users" || action == "add_member" || action == "remove_member") {
            Company* c = member_of(body.get("p_company").text, false);
            if (!c) return message(403, "message", "No permission for this company");
            if (action == "company_users") {
                out.kind = Json::Array;
                for (const auto& [uid, role] : c->roles) {
                    const User* m = user_by_id(uid);
                    Json j;
                    j.set("user_id", text(uid));
                    j.set("email", text(m ? m->email : ""));
                    j.set("full_name", text(m ? m->full_name : ""));
                    j.set("role", text(role));
                    out.items.push_back(j);
                }
                return reply(200, out);
            }
            const std::string mine = c->roles[u.id];
            if (mine != "owner" && mine != "admin") return message(403, "message", "No permission to manage members");
            if (action == "add_member") {
                User* m = user_by_email(body.get("p_email").text);
                if (!m) return message(400, "message", "No office login with this e-mail");
                // Adding someone who is already a member replaces their role; the role text is
                // taken as sent.
                c->roles[m->id] = body.get("p_role").text;
            } else {
                // Removal takes a user id, and an id that holds no role is ignored.
                c->roles.erase(body.get("p_user").text);
            }
            // The success body is the JSON literal null.
            return response(200, "null");
        }
        if (action == "office_staff") {
            out.kind = Json::Array;
            // Lists every user of the stub, whatever their companies; the role comes from is_admin
            // alone.
            for (const User& s : users_) {
                Json j;
                j.set("id", text(s.id));
                j.set("email", text(s.email));
                j.set("full_name", text(s.full_name));
                j.set("role", text(s.is_admin ? "admin" : "staff"));
                out.items.push_back(j);
            }
            return reply(200, out);
        }
        if (action == "put_docs") {
            Company* c = member_of(body.get("p_company").text, true);
            if (!c) return message(403, "message", "No permission to change this company");
            // The mode is recorded before any document, even when p_docs is empty.
            c->modes.push_back(body.get("p_mode").text);
            for (const Json& d : body.get("p_docs").items) {
                docsync::Doc doc;
                doc.kind = d.get("kind").text;
                doc.uid = d.get("uid").text;
                doc.deleted = d.get("deleted").flag;
                doc.data = d.get("data");
                // Each document takes the next revision: one upload of three documents to a fresh
                // company gives revs 1, 2 and 3 and replies 3.
                doc.rev = ++c->last_rev;
                c->docs[{doc.kind, doc.uid}] = doc;
            }
            // The reply is the company's last revision as a bare number.
            return response(200, std::to_string(c->last_rev));
        }
        if (action == "pull") {
            // pull reads company, since and limit without the p_ prefix, and parses since and
            // limit from their text.
            Company* c = member_of(body.get("company").text, false);
            if (!c) return message(403, "message", "No permission for this company");
            const int64_t since = std::stoll(body.get("since").text);
            const size_t limit = static_cast<size_t>(std::stoll(body.get("limit").text));
            std::vector<const docsync::Doc*> newer;
            for (const auto& [key, d] : c->docs)
                if (d.rev > since) newer.push_back(&d);
            // Sorting by rev before capping at limit gives the oldest changes first. With
            // documents at revs 1 to 5, since 2 and limit 2 return revs 3 and 4.
            std::sort(newer.begin(), newer.end(), [](auto* a, auto* b) { return a->rev < b->rev; });
            out.kind = Json::Array;
            for (size_t i = 0; i < newer.size() && i < limit; ++i) {
                Json j;
                j.set("kind", text(newer[i]->kind));
                j.set("uid", text(newer[i]->uid));
                j.set("deleted", boolean(newer[i]->deleted));
                j.set("data", newer[i]->data);
                j.set("rev", number(newer[i]->rev));
                out.items.push_back(j);
            }
            return reply(200, out);
        }
        return message(400, "message", "Unknown action " + action);
    }

    // Guards every member below except server_; answer, the setters and the company readers take
    // it.
    mutable std::mutex mutex_;
    std::deque<User> users_;   // add_user hands out references that must stay valid
    std::map<std::string, Company> companies_;
    // Access token text mapped to its user id and level.
    std::map<std::string, Access> access_;
    // Refresh token text mapped to its user id.
    std::map<std::string, std::string> refresh_;
    std::vector<std::string> challenges_;
    std::optional<std::pair<int, std::string>> rpc_failure_;
    int64_t token_count_ = 0;
    int64_t company_count_ = 0;
    LocalServer server_;   // last: it stops before the state it serves goes away
};
