#pragma once
// The records the office client and the document synchronisation hand to the rest of the
// program: an online company, a synchronised document and the client's failure. They live
// here because the application shell keeps lists of them while the client itself is above it.
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>

#include "core/json.h"

namespace cloud {

// One online company as the office lists it for the signed-in user; an empty id means none.
struct Company {
    std::string id;
    std::string name;
    std::string role;
    int32_t number = 0;   // also the number of the company's local data folder
    int64_t last_rev = 0;
    std::set<std::string> perms;
    Json info;
};

// A failure of the office client: the user-facing text and the HTTP status that caused it
// (0: no reply, or a token reply without a token; 401: sign in again).
struct Error : std::runtime_error {
    int status = 0;
    Error(const std::string& message, int http_status) : std::runtime_error(message), status(http_status) {}
};

}  // namespace cloud

namespace docsync {

// One synchronised document: a master, a voucher or the company settings ("meta"/"company").
struct Doc {
    std::string kind;
    std::string uid;
    bool deleted = false;
    Json data;         // an object; empty for a deleted document
    int64_t rev = 0;   // the office's revision of a downloaded document; 0 for an upload
};

}  // namespace docsync
