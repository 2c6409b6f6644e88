#pragma once
// The change records that let a company be kept in step with the office server: a uid on
// every synchronised row, an outbox of documents waiting for upload, and the triggers that
// fill it in the same statement as the change itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/db.h"

namespace docsync {

struct DocKind {
    const char* kind;
    const char* table;
    const char* key_column;  // natural key used when applying downloads; "" for none
};

// The column a synchronised table carries its document's uid in, as declared.
inline constexpr char kUidColumn[] = "uid TEXT";

// The synchronised tables, in the order install and queue_all walk them.
const std::vector<DocKind>& doc_kinds();

// Company settings travel one key to a document of kind "setting" whose uid is the key.
// The working date, the sync state ("sync_") and screen options ("cfg.") stay on this PC.
bool setting_travels(std::string_view key);
// The same test as SQL over a key expression.
std::string setting_travels_sql(const std::string& key);
// Keys that end in a stock item's local id: the document's uid ends in "@" and the item's uid
// instead, NULL (nothing to send) when no item carries that id.
const std::vector<std::string>& item_setting_prefixes();
std::string setting_uid_sql(const std::string& key);

void install(Db& db);
void set_applying(Db& db, bool on);
void fix_reserved_uids(Db& db);
// Forgets every waiting change, what was sent and what was noted for the next uploads (the
// copy starts from the office's state).
void clear_outbox(Db& db);
// Queues every setting that travels (putting a company online, and after an upgrade from the
// single settings document).
void queue_settings(Db& db);
void queue_all(Db& db);
int64_t outbox_count(Db& db);
// Removes the outbox rows up to and including last_id (an uploaded batch).
void drop_sent(Db& db, int64_t last_id);
// The table's column names in table order, read afresh (a private copy for the caller).
std::vector<std::string> columns(Db& db, const std::string& table);
// The trigger body that queues one document.
std::string queue_sql(const std::string& kind, const std::string& uid, const std::string& condition,
                      const std::string& deleted);

}  // namespace docsync
