#pragma once
// The Depreciation Schedule: what the year's depreciation journal will book, asset by asset.
#include <cstdint>

#include "core/books.h"
#include "core/report_records.h"

RTable depreciation_schedule(Books& books, int32_t to);
