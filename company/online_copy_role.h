#pragma once
// The office role of an online company's copy, kept in the copy's own file whenever the office
// gives it, so the copy opened later without signing in has the rights the office last gave
// and never more.
#include <set>
#include <string>

#include "app/app.h"
#include "core/books.h"

// Keeps the role and its rights in the open copy (written only when they changed).
void keep_online_role(Books& books, const std::string& role, const std::set<std::string>& rights);
// The role kept in the open copy: reports only when none was ever kept.
OnlineLink kept_online_link(Books& books, const std::string& company_id);
