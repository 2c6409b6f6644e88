#pragma once
// The first screen of the program and the one it returns to whenever no company is open: the
// companies of the data folder in a table, narrowed by typed text, opened with Enter; it also
// creates a company, re-reads the folder, sets the appearance and quits.
#include <string>
#include <vector>

#include "app/menu_screen.h"
#include "core/company_info.h"

class CompanySelect : public MenuScreen {
public:
    explicit CompanySelect(App& app);

    bool key(const Key& k) override;
    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    void refresh() override { refill(); }

    // Rebuilds the rows from the data folder, the online companies and the filter; the first
    // refill of a signed-in list also asks the office for the companies again.
    void refill();
    // Reads the signed-in user and his online companies in the background (no wait box).
    void refresh_online();
    // The filter: every company matches an empty (or blank) filter; otherwise the lower-cased
    // filter must occur in the name, proprietor, GSTIN, business ID, city, branch or number.
    bool matches(const CompanyInfo& c, const std::string& name, int number) const;

    bool online_requested = false;
    std::string filter_text;
};

// The name a company is listed by; one that cannot be opened is named by its folder, with why.
std::string listed_company_name(const CompanyInfo& c);

// The eight cells of a company row: first, proprietor, city, GSTIN, business ID, branch, the
// data range and the folder number.
std::vector<std::string> company_row_cells(const CompanyInfo& c, const std::string& first, int number);

// The Appearance form of the company list (F12): colour theme, light or dark, sounds.
std::unique_ptr<Screen> make_appearance_form(App& app);
