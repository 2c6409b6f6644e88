/*
 * Looks up a taxpayer on the GST portal by GSTIN/UIN and passes the details to the form that
 * asked. The GstinFetch popup loads a captcha in the background; captcha_worker first opens the
 * portal session. Fetching posts the GSTIN and the typed captcha through gstin_fetch_worker, and
 * read_taxpayer_answer either turns the JSON into GstinDetails or throws a message for the user.
 * Background callbacks share the alive flag and check that the popup is still on the App's stack,
 * and captcha_round stops an older captcha from replacing a newer one. open_gstin_fetch resolves
 * the portal address on the UI thread, pushes the popup and starts the first captcha.
 */
#include "gst/gstin_fetch.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "company/gst_details.h"
#include "core/indian_states.h"
#include "core/json.h"
#include "core/text_fold.h"
#include "core/web_address.h"
#include "platform/picture_decode.h"

namespace {

// Also serves as a status value: draw_header compares against it to decide whether to show the
// loading text.
const char* const kLoading = "Loading captcha...";
const char* const kRetry = " - F5 to try again";
const char* const kUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36";
constexpr int32_t kCaptchaTimeoutMs = 20000;
constexpr int32_t kDetailsTimeoutMs = 30000;
// F keys are taken as consecutive codes, so F1 + 4 is F5.
constexpr int kF5 = vk::F1 + 4;

// The portal's address as one text; a member looked up in anything but an object reads null.
std::string text_at(const Json& answer, std::initializer_list<const char*> path) {
    // Each key steps one level down: {"pradr","addr","dst"} reads pradr, then addr, then dst;
    // anything missing ends as "".
    const Json* at = &answer;
    for (const char* key : path) at = &at->get(key);
    return at->str("");
}

std::string address_of(const Json& answer) {
    const Json& addr = answer.get("pradr").get("addr");
    std::string address;
    // Parts are joined in this order; a part already found, case-insensitively, in the text so far
    // is dropped, so a locality equal to loc appears once.
    for (const char* key : {"bno", "flno", "bnm", "st", "locality", "loc", "landMark"}) {
        const std::string part = trim(addr.get(key).str(""));
        // The portal often repeats a part inside another (a building name holding its number).
        if (part.empty() || lower(address).find(lower(part)) != std::string::npos) continue;
        if (!address.empty()) address += ", ";
        address += part;
    }
    // The portal's one-line address is used only when none of the parts gave text.
    if (address.empty()) address = trim(text_at(answer, {"pradr", "adr"}));
    return address;
}

std::string state_of(const std::string& stcd, const std::string& gstin) {
    // A state code is matched against the state option texts so the result equals a dropdown
    // entry; with no match, the state comes from the GSTIN.
    const std::string key = state_key(stcd);
    if (!key.empty())
        for (const Opt& o : state_options())
            if (state_key(o.text) == key) return o.text;
    return gstin_state_name(gstin);
}

std::string portal_error_text(const Json& answer) {
    const std::string code = answer.get("errorCode").str("");
    const std::string message = answer.get("message").str("");
    if (code == "SWEB_9000") return "The captcha does not match - type the new one";
    // Known portal codes get plain messages; any other code shows the portal's message, or the
    // code when the message is empty.
    if (code == "SWEB_9035" || code == "FO8000" || code == "SWEB_9036")
        return "No taxpayer is registered with this GSTIN/UIN";
    return "GST portal: " + (message.empty() ? code : message);
}

// Presence alone counts, so an errorCode member with an empty value still makes the answer an
// error.
bool has_member(const Json& value, const std::string& key) {
    return std::any_of(value.members.begin(), value.members.end(), [&](const auto& m) { return m.first == key; });
}

// Where a screen stands on the App's stack; -1 when it is not there.
int stack_index(const App& app, const Screen* screen) {
    for (size_t i = 0; i < app.screens.size(); ++i)
        if (app.screens[i].get() == screen) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string gst_portal_base(const std::string& setting) {
    std::string base = trim(setting);
    if (base.empty()) return kGstPortalDefault;
    // The trailing slash lets paths such as "searchtp" be appended directly.
    if (base.back() != '/') base += '/';
    // The details and the captcha go over HTTPS only, as the portal itself demands; plain
    // http only to a stand-in on this computer.
    WebAddress a;
    // An address that does not parse, or one that is not https and not loopback http, falls back
    // to the default portal.
    if (!parse_web_address(base, a) || (a.scheme != "https" && !loopback_http(base))) return kGstPortalDefault;
    return base;
}

std::string gst_portal_origin(const std::string& base) {
    WebAddress a;
    // Returns an empty text when the address does not parse.
    return parse_web_address(base, a) ? a.scheme + "://" + a.authority : std::string();
}

std::string gst_portal_host(const std::string& base) {
    WebAddress a;
    return parse_web_address(base, a) ? a.authority : std::string();
}

HttpHeaders portal_headers(const std::string& base, const std::string& accept) {
    // Every portal request names the search page as Referer and the portal origin; only Accept
    // changes per request.
    return {{"User-Agent", kUserAgent},
            {"Accept", accept},
            {"Referer", base + "searchtp"},
            {"Origin", gst_portal_origin(base)}};
}

void captcha_worker(const std::string& base, uint32_t tick, CaptchaLoad& load) {
    // The search page's answer is not read: asking for it opens the session whose cookies the
    // transport keeps for the captcha and details requests.
    http_request("GET", base + "searchtp", portal_headers(base, "text/html,*/*"), "", kCaptchaTimeoutMs);
    // The tick is added as rnd so each captcha request has a different address.
    HttpResult r = http_request("GET", base + "captcha?rnd=" + std::to_string(tick),
                                portal_headers(base, "image/png,image/*,*/*"), "", kCaptchaTimeoutMs);
    if (!r.error.empty()) {
        load.error = "GST portal not reachable (" + r.error + ")";
    } else if (r.status == 200 && r.body.size() > 7) {
        load.picture = std::move(r.body);
    } else {
        load.error = "GST portal is not answering (error " + std::to_string(r.status) +
                     ") - it may be down for maintenance";
    }
}

GstinDetails read_taxpayer_answer(const HttpResult& r, const std::string& gstin) {
    // Failures are thrown in order: transport error, a body that is not JSON, an errorCode member,
    // then an answer with neither name.
    if (!r.error.empty()) throw std::runtime_error("GST portal not reachable (" + r.error + ")");
    Json answer;
    try {
        answer = Json::parse(r.body);
    } catch (const std::exception&) {
        throw std::runtime_error("GST portal answered with error " + std::to_string(r.status) +
                                 " - it may be down for maintenance, try later");
    }
    if (has_member(answer, "errorCode")) throw std::runtime_error(portal_error_text(answer));
    GstinDetails d;
    d.legal_name = trim(answer.get("lgnm").str(""));
    d.trade_name = trim(answer.get("tradeNam").str(""));
    if (d.legal_name.empty() && d.trade_name.empty())
        throw std::runtime_error("GST portal sent no details for this GSTIN/UIN");
    // The GSTIN the portal returns is kept; when it is absent, the one asked for is used.
    d.gstin = answer.get("gstin").str(gstin);
    d.status = answer.get("sts").str("");
    d.taxpayer_type = answer.get("dty").str("");
    d.constitution = answer.get("ctb").str("");
    d.reg_date = answer.get("rgdt").str("");
    d.address = address_of(answer);
    d.district = trim(text_at(answer, {"pradr", "addr", "dst"}));
    d.city = trim(text_at(answer, {"pradr", "addr", "city"}));
    // With no city given, the district stands in as the city.
    if (d.city.empty()) d.city = d.district;
    d.state = state_of(text_at(answer, {"pradr", "addr", "stcd"}), d.gstin);
    d.pincode = trim(text_at(answer, {"pradr", "addr", "pncd"}));
    return d;
}

void gstin_fetch_worker(const std::string& base, const std::string& gstin, const std::string& captcha,
                        GstinDetails& details) {
    // Both values go through json_escape, so quotes or backslashes typed by the user cannot break
    // the request body.
    std::string text = "{\"gstin\":";
    json_escape(text, gstin);
    text += ",\"captcha\":";
    json_escape(text, captcha);
    text += "}";
    HttpHeaders headers = portal_headers(base, "application/json, text/plain, */*");
    headers.emplace_back("Content-Type", "application/json;charset=UTF-8");
    details = read_taxpayer_answer(http_request("POST", base + "api/search/taxpayerDetails", headers, text,
                                                kDetailsTimeoutMs),
                                   gstin);
}

// --- the popup ---

GstinFetch::GstinFetch(std::string base, std::function<void(const GstinDetails&)> done_action, Screen* opener_screen)
    : alive(std::make_shared<bool>(true)),
      done(std::move(done_action)),
      portal_base(std::move(base)),
      opener(opener_screen) {
    title = "Fetch Details Using GSTIN/UIN";
    popup = true;
    box_width = 560;
    value_x = 200;
    extra_height = 100;
    confirm.clear();
    fields.push_back(form_field("gstin", "GSTIN/UIN", CellKind::text, 220));
    fields.push_back(form_field("captcha", "Enter the captcha", CellKind::text, 220));
    values["gstin"] = "";
    values["captcha"] = "";
    notes = {"Details come from the GST portal (" + gst_portal_host(portal_base) + ") - an internet connection is needed.",
             "F5: new captcha.   Enter on the captcha (or Ctrl+A) fetches and fills the form."};
    show_notes = true;
}

// Background callbacks hold copies of alive and test it before they touch the popup, so they can
// tell it has been destroyed.
GstinFetch::~GstinFetch() { *alive = false; }

// True only while the popup is alive, attached to an App and still on its stack.
bool GstinFetch::showing() const { return *alive && app && stack_index(*app, this) >= 0; }

std::vector<Button> GstinFetch::buttons() { return {Button{"F5", "New Captcha", kF5, false, false, true}}; }

std::vector<Button> GstinFetch::hints() {
    return {Button{"Esc", "Back", vk::Escape, false, false, true}, Button{"A", "Fetch", 'A', true, false, true}};
}

void GstinFetch::layout(std::vector<Cell>& out) {
    FormEditor::layout(out);
    // The picture stands between the two fields.
    for (Cell& c : out)
        if (c.key == "captcha") c.y += 90;
}

void GstinFetch::draw_header(Painter& p, Rect area) {
    FormEditor::draw_header(p, area);
    const int L = box_x();
    const int T = area.top - scroll + box_y();
    // The white box shows the picture, the loading text while the status is empty or loading, or a
    // failure hint.
    p.fill(L + 224, T + 68, 240, 70, Rgba{255, 255, 255, 255});
    p.frame(L + 224, T + 68, 240, 70, Theme::line);
    if (!captcha_png.empty()) {
        draw_image(p.canvas, p.device(L + 228), p.device(T + 72), p.device(232), p.device(62), captcha_png);
    } else if (captcha_status.empty() || captcha_status == kLoading) {
        p.text(L + 232, T + 68, 224, 70, kLoading, Theme::label, 2, 'c');
    } else {
        p.text(L + 232, T + 76, 224, 18, "No captcha", Theme::error, 3, 'c');
        p.text(L + 232, T + 98, 224, 18, "Check the internet, then F5", Theme::label, 2, 'c');
    }
    p.text(L + 24, T + 68, 192, 22, "Captcha", Theme::label, 0, 'l');
}

// Checks thrown by fetch, such as a short GSTIN, become the popup's error text instead of escaping
// the key handler.
void GstinFetch::accept() {
    try {
        fetch();
    } catch (const std::exception& e) {
        error = e.what();
        if (app) app->invalidate();
    }
}

bool GstinFetch::extra_key(const Key& k) {
    // Only a bare F5 with no character, Ctrl or Alt reloads; every other key goes to the form.
    if (k.ch == 0 && k.vk == kF5 && !k.ctrl && !k.alt) {
        load_captcha();
        if (app) app->invalidate();
        return true;
    }
    return FormEditor::extra_key(k);
}

void GstinFetch::load_captcha() {
    captcha_png.clear();
    captcha_status = kLoading;
    values["captcha"] = "";
    // What was typed over the old picture goes with it.
    if (focus_key == "captcha" && find_cell("captcha") >= 0) focus("captcha");
    if (!app) return;
    // Each load takes a new round; its completion applies only if no later load has started since.
    const uint64_t round = ++captcha_round;
    auto load = std::make_shared<CaptchaLoad>();
    GstinFetch* self = this;
    const bool started = app->run_in_background(
        [load, base = portal_base, tick = app->ticks()] { captcha_worker(base, tick, *load); },
        [self, flag = alive, round, load] {
            // A closed popup is never touched, and an older load never replaces a newer one.
            if (!*flag || !self->showing() || round != self->captcha_round) return;
            self->captcha_png = load->picture;
            self->captcha_status = load->error.empty() ? "" : load->error + kRetry;
            if (!load->error.empty()) self->error = self->captcha_status;
            self->app->invalidate();
        },
        false);
    // If the work cannot be started, the popup stays without a picture and its status asks for F5.
    if (!started) captcha_status = std::string("Could not start background work") + kRetry;
}

void GstinFetch::fetch() {
    const std::string gstin = trim(values["gstin"]);
    const std::string captcha = trim(values["captcha"]);
    // Input is checked before anything is sent: a 15-character GSTIN, a typed captcha, then a
    // loaded picture.
    if (gstin.size() != 15) throw std::runtime_error("GSTIN/UIN has 15 characters");
    if (captcha.empty()) {
        focus("captcha");
        throw std::runtime_error("Type the characters shown in the picture");
    }
    if (captcha_png.empty()) throw std::runtime_error("No captcha yet - press F5");
    if (!app) return;
    App* a = app;
    GstinFetch* self = this;
    auto details = std::make_shared<GstinDetails>();
    a->busy(
        "Fetching details from the GST portal...",
        [details, base = portal_base, gstin, captcha] { gstin_fetch_worker(base, gstin, captcha, *details); },
        [a, self, flag = alive, details, done_action = done, below = opener] {
            const bool shown = *flag && self->showing();
            if (!shown) return;  // the user left the popup: nothing of the answer is used
            // The form that asked lies below the popup; a screen pushed later (even at a
            // freed form's address) would stand above it.
            const int popup_at = stack_index(*a, self);
            // With no opener recorded, the details are always handed on; otherwise the opener must
            // still be on the stack and below the popup.
            const bool asker_open = below == nullptr || (stack_index(*a, below) >= 0 && stack_index(*a, below) < popup_at);
            // The popup is removed before done_action runs, so the asking form is on top when it
            // receives the details and is then refreshed.
            a->retire(self);
            if (asker_open && done_action) done_action(*details);
            if (a->top()) a->top()->refresh();
            if (!asker_open) return;
            const GstinDetails& d = *details;
            std::string text = "Details fetched: " + (d.trade_name.empty() ? d.legal_name : d.trade_name);
            // Any status other than "active", case-insensitively, is added to the message, which
            // is then shown as a warning.
            const bool inactive = !d.status.empty() && lower(d.status) != "active";
            if (inactive) text += "  -  GSTIN status: " + d.status;
            a->message(text, inactive);
        },
        [a, self, flag = alive](const std::string& t) {
            // If the popup is already gone, the failure is shown as an app message; otherwise it
            // appears in the popup, and a fresh captcha is loaded with focus on the captcha field.
            if (!*flag || !self->showing()) {
                a->message(t, true);
                return;
            }
            self->error = t;
            self->load_captcha();
            self->focus("captcha");
            a->invalidate();
        });
}

void open_gstin_fetch(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> done) {
    // The opener is taken before the push, so it is the screen lying under the popup.
    Screen* opener = app.top();
    // The setting is read here, on the UI thread; the workers get the text.
    const std::string setting = app.company_open && !app.books_held() ? app.books.meta(kGstPortalSetting, "") : "";
    auto form = std::make_unique<GstinFetch>(gst_portal_base(setting), std::move(done), opener);
    form->values["gstin"] = gstin;
    GstinFetch* f = form.get();
    app.push(std::move(form));
    f->relayout();
    // With a GSTIN already given, the cursor starts on the captcha.
    f->focus(trim(gstin).empty() ? "gstin" : "captcha");
    f->load_captcha();
}

void install_gstin_fetch(App& app) {
    // The App reaches the popup through this hook, which passes the GSTIN and the completion
    // action on unchanged.
    app.hooks.gstin_fetch = [](App& a, const std::string& gstin, std::function<void(const GstinDetails&)> done) {
        open_gstin_fetch(a, gstin, std::move(done));
    };
}
