#pragma once
// Fills a party's or the company's registration details from the GST portal's public taxpayer
// search: a small popup shows the portal's captcha picture, the user types it, and the portal's
// JSON answer becomes a GstinDetails record handed to the form that asked.
//
// Threads: the captcha loads on a thread of its own without the App lock; the details request
// runs as a busy step under it. Both workers touch only the shared records handed to them, and
// their completions touch the popup (and the form that opened it) only while that screen is
// still on the App's stack. The requests share the transport's one session, whose cookie store
// is a libcurl share handle guarded by per-kind locks, so the portal's session cookie set by
// the search page reaches the captcha and details requests whatever thread sends them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/form_editor.h"
#include "core/gst_records.h"
#include "platform/http_transport.h"

class App;

// The portal's public services host, under which every request's path lies.
inline constexpr const char* kGstPortalDefault = "https://services.gst.gov.in/services/";
// Company setting with another portal base (a test stub, a mirror); empty for the default.
inline constexpr const char* kGstPortalSetting = "gst_portal";

// The portal base in use for a setting: it, ending in "/", when it is an HTTPS address (or a
// plain HTTP one on this machine's loopback), else the public host.
std::string gst_portal_base(const std::string& setting);
// Scheme and host (with any port) of the base, without a path.
std::string gst_portal_origin(const std::string& base);
// The host (with any port) the popup names.
std::string gst_portal_host(const std::string& base);

// The headers every portal request carries, in order: User-Agent, Accept, Referer, Origin.
HttpHeaders portal_headers(const std::string& base, const std::string& accept);

// What one captcha load brings back: the PNG bytes, or the reason there are none.
struct CaptchaLoad {
    std::string picture;
    std::string error;
};

// Opens the portal session (its search page) and fetches a captcha picture; tick makes the
// picture's address new each time.
void captcha_worker(const std::string& base, uint32_t tick, CaptchaLoad& load);
// Posts the GSTIN and captcha and fills the record from the answer; throws the user-facing
// message of a transport failure, an answer that is not JSON or a portal error.
void gstin_fetch_worker(const std::string& base, const std::string& gstin, const std::string& captcha,
                        GstinDetails& details);
// The reading of one details answer (the second half of gstin_fetch_worker).
GstinDetails read_taxpayer_answer(const HttpResult& answer, const std::string& gstin);

class GstinFetch : public FormEditor {
public:
    // opener: the screen that asked, below the popup; done is called only while it stays open.
    GstinFetch(std::string base, std::function<void(const GstinDetails&)> done, Screen* opener);
    ~GstinFetch() override;

    std::vector<Button> buttons() override;
    std::vector<Button> hints() override;
    void layout(std::vector<Cell>& out) override;
    void draw_header(Painter& p, Rect area) override;
    void accept() override;
    bool extra_key(const Key& k) override;

    // Starts loading a new captcha picture; the form stays usable meanwhile.
    void load_captcha();
    // Checks the input and sends the details request; throws the check's message.
    void fetch();
    // Still alive and on the App's stack (not closed, not waiting to be deleted).
    bool showing() const;

    std::string captcha_png;
    std::string captcha_status;
    std::shared_ptr<bool> alive;
    std::function<void(const GstinDetails&)> done;
    std::string portal_base;

private:
    uint64_t captcha_round = 0;  // the newest load; an older one's answer is dropped
    Screen* opener = nullptr;
};

// Pushes the popup for the GSTIN and starts loading a captcha.
void open_gstin_fetch(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> done);

// Start-up: the forms' Alt+L reaches the fetch through the App's hook.
void install_gstin_fetch(App& app);
