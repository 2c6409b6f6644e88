#pragma once
// The two questions the company screens ask of the office sign-in.
#include "app/app.h"

// Signed in to the office and no longer in local mode: the online companies are shown and new
// companies are made online.
inline bool working_online(const App& app) { return app.signed_in && !app.offline; }

// Companies are created locally, or by an office administrator; other office users get theirs
// from the office.
inline bool may_create_company(const App& app) { return !working_online(app) || app.session_admin; }
