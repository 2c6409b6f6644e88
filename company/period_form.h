#pragma once
// The "Change Period" popup: two date fields over a period that the caller owns (the App's
// current period, or a report's own), both written only when the accepted period is sound.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class App;
class FormEditor;

// The form over *from and *to (which must outlive it); done, when set, runs after the form
// has closed on a good acceptance. The caller pushes the result.
std::unique_ptr<FormEditor> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done);

// The accept hook: reads the two fields, writes the caller's dates, closes the form and runs
// done. Throws "Enter a valid period" and changes nothing when the period is no good.
void accept_period(FormEditor& form, App& app, int32_t* from, int32_t* to, const std::function<void()>& done);

// The period the typed texts give (either may be empty), with the financial year of the
// company (fy_from, books_from) and its working date filling what is left out; {0, 0} when
// no sound period results.
std::pair<int32_t, int32_t> typed_period(const std::string& from_text, const std::string& to_text, int32_t cur_from,
                                         int32_t cur_to, int32_t fy_from, int32_t books_from, int32_t today);
