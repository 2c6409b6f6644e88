#pragma once
// The Company Features form (F11): the optional features of the open company in three
// sections (F1 accounting, F2 inventory, F3 statutory and taxation), its PAN, TAN and CIN,
// the lines every invoice may carry, and the way to its GST details. Accepting saves the
// company record and every switch together.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/form_editor.h"

class App;
class Books;

class FeatForm : public FormEditor {
public:
    std::vector<Button> buttons() override;
    void refresh() override;
    bool extra_key(const Key& k) override;

    // Shows section n (0 accounting, 1 inventory, 2 statutory and taxation).
    void show_section(int n);

    std::function<void()> on_refresh;
    int section = 0;
    std::string base_title;
    // The values the form opened with, its own and the GST details': what the user left as
    // shown is not written again, so it never goes to other copies as a change of this one.
    std::map<std::string, std::string> opened, gst_opened;
    // The company's details as the books held them when the form opened: its save goes only over
    // them, not over what another window saved meanwhile.
    CompanyInfo details_opened;
};

// Builds the form for the open company; the caller pushes it.
std::unique_ptr<FeatForm> make_features(App& app);
// "Yes" when the feature switch is on, else "No".
std::string feature_text(Books& books, const std::string& key);
// "Regular  27AAPFU0939F1ZV  Maharashtra": the registration type, the GSTIN (or "(no GSTIN)")
// and the state of a GST details map.
std::string gst_label(const std::map<std::string, std::string>& gst);
// "Regular till 30-Jun-26, Composition from 1-Jul-26" from rows yyyymmdd|type joined by ";".
std::string registration_history_text(const std::string& history);
// The accept hook: the company record, the switches and the invoice lines' ledgers in one
// transaction, then "Features saved" and the form closes. Only what differs from what the form
// opened with is written. Throws and writes nothing on a failure.
void accept_features(FeatForm& form, App& app, const std::map<std::string, std::string>& gst);
