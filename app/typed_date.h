#pragma once
// The one reader of a date typed into a field of the open company: what the text leaves out
// is completed so that the date means what the user means.
#include <cstdint>
#include <string>

class App;

// The first day of the financial year in which a date typed without its year falls: that of
// the given first day of a period when the field belongs to one (non-zero), else that of the
// working date; 0 when no company's year is known.
int32_t typed_date_year(const App& app, int32_t period_from = 0);
// The date the text gives (0 when it is no date): the month left out comes from the default
// date, the year left out from typed_date_year.
int32_t read_typed_date(const App& app, const std::string& text, int32_t default_date, int32_t period_from = 0);
