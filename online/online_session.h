#pragma once
// The App's online session: the office client set up at start-up, the sign-in kept in the
// protected session file, the synchronisation rounds (upload the outbox, download newer
// documents) on a background step, applying the downloads when no screen holds unsaved input,
// opening an online company, signing out and the offer to put a restored company online.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/app.h"
#include "core/online_records.h"

// A round uploads at most this many documents.
constexpr int kSyncBatch = 200;

// Creates the office client from the settings (transport, clock), marks the run offline and
// sets the App's online hooks.
void install_online(App& app);

void snapshot_status(App& app);
void sync_now(App& app);
void after_key(App& app);
void apply_pulled(App& app);
// The office refused the batch: says which changes and why, keeps them here (rounds go on
// downloading), and offers to discard them when no form is being edited.
void refused_upload(App& app, const std::vector<docsync::Doc>& batch, const std::string& reason);
// Throws away the changes waiting here: downloads the office's whole company, takes its version
// of every record and removes what was made here and never reached it.
void discard_refused(App& app);
// Writes the session file (or deletes it when signed out); false, with a message on the
// message line, when it could not be written.
bool save_session(App& app);
bool load_session(App& app);
void sign_out(App& app);
void open_online(App& app, const cloud::Company& company);
// The sign-in is complete and this run is online, so online work can start now.
bool online_ready(App& app);
void upload_restored(App& app, const std::string& books_path);
void documents_cleared(App& app);
