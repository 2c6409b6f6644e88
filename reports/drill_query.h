#pragma once
// What a line's drill key asks for: the request of the child report.
#include <string>

#include "core/report_records.h"

// Never fails: a key read only in part gives the request of the parts read.
RQuery drill_query(const RQuery& parent, const std::string& key);
