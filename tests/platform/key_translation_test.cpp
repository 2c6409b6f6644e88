/*
 * Checks how SDL key events and typed text become KeyPress values. The stateless functions
 * translate_key, translate_text, closes_window and types_character are each checked against a
 * table of cases, and the stateful KeyTranslator is checked through whole presses. Each row pairs
 * an SDL keycode, scancode and modifier mask with the expected result, and a mismatch prints the
 * row's label. KeyTranslator is driven by key_down, then text, then flush, in that order, because
 * a right-Alt key-down may be held back until its text or the next key shows what it was.
 */
#include "platform/key_translation.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/virtual_keys.h"

// gtest looks for this PrintTo overload when it must show a KeyPress, so failed comparisons of
// press vectors show readable fields; ch is cast to int so the character prints as its number.
void PrintTo(const KeyPress& k, std::ostream* os) {
    *os << "{vk " << k.vk << ", ch " << int(k.ch) << (k.ctrl ? ", ctrl" : "") << (k.alt ? ", alt" : "")
        << (k.shift ? ", shift" : "") << "}";
}

namespace key_translation_test {

namespace {

// Builds the press expected from a key that does not type: ch stays 0, and every flag defaults to
// off, so a row names only the modifiers that survive translation.
KeyPress vk_key(int vk, bool ctrl = false, bool alt = false, bool shift = false) {
    return KeyPress{vk, 0, ctrl, alt, shift};
}
// A press that carries only a character, with vk 0 and no modifiers, as KeyTranslator gives for
// typed text.
KeyPress typed(char16_t ch) { return KeyPress{0, ch, false, false, false}; }

// Turns an optional press into text, so one EXPECT_EQ can compare nothing with something and print
// both sides; two presses give the same text only when all five fields match.
std::string describe(const std::optional<KeyPress>& k) {
    if (!k) return "nothing";
    return "vk " + std::to_string(k->vk) + " ch " + std::to_string(int(k->ch)) + (k->ctrl ? " ctrl" : "") +
           (k->alt ? " alt" : "") + (k->shift ? " shift" : "");
}

// One row of the key-down table: the label shown on failure, the event's keycode, scancode and
// KMOD_ mask, and the press expected, or nullopt when translate_key should give nothing.
struct KeyCase {
    const char* what;
    SDL_Keycode key;
    SDL_Scancode scancode;
    uint16_t mod;
    std::optional<KeyPress> expected;
};

// The rows expect the following. A key that types gives nothing unless Ctrl or Alt is held. With
// Ctrl and Alt together, or mode switch, both are cleared and only Shift is kept, so
// Ctrl+Alt+Shift+4 expects vk 52 with shift alone. A lone modifier key gives nothing, and so does
// a key with no number.
TEST(KeyTranslation, KeyDownTable) {
    const KeyCase cases[] = {
        // Keys that type arrive only as characters unless Ctrl or Alt is held.
        {"Shift+A", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
        {"A", SDLK_a, SDL_SCANCODE_A, KMOD_NONE, std::nullopt},
        {"Caps Lock on, A", SDLK_a, SDL_SCANCODE_A, KMOD_CAPS, std::nullopt},
        {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, vk_key(65, true)},
        {"Ctrl+Shift+S", SDLK_s, SDL_SCANCODE_S, KMOD_RCTRL | KMOD_LSHIFT, vk_key(83, true, false, true)},
        {"Alt+K", SDLK_k, SDL_SCANCODE_K, KMOD_LALT, vk_key(75, false, true)},
        {"Alt+2", SDLK_2, SDL_SCANCODE_2, KMOD_LALT, vk_key(50, false, true)},
        {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, std::nullopt},
        {"Ctrl+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LCTRL, vk_key(vk::Space, true)},
        // AltGr is Ctrl and Alt together: both are cleared and the key is delivered.
        {"AltGr+Q as Ctrl+Alt", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, vk_key(81)},
        {"Ctrl+Alt+Shift+4", SDLK_4, SDL_SCANCODE_4, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT, vk_key(52, false, false, true)},
        {"Mode switch + Q", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, vk_key(81)},
        // Shift, Ctrl and Alt alone are ignored.
        {"Left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {"Right Shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, std::nullopt},
        {"Left Ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, std::nullopt},
        {"Right Ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, std::nullopt},
        {"Left Alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, std::nullopt},
        {"Right Alt", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, std::nullopt},
        {"Ctrl pressed while Alt is held", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL | KMOD_LALT, std::nullopt},
        // Keys that do not type arrive as keys with their modifiers.
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, vk_key(vk::Enter)},
        {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, vk_key(vk::Escape)},
        {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, vk_key(vk::Tab, false, false, true)},
        {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, vk_key(vk::Back)},
        {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, vk_key(vk::Delete)},
        {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, vk_key(vk::PageDown)},
        {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, vk_key(vk::Home, true)},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, vk_key(vk::Up)},
        {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, vk_key(vk::F1)},
        {"Alt+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LALT, vk_key(vk::F1, false, true)},
        {"F4 without Alt", SDLK_F4, SDL_SCANCODE_F4, KMOD_NONE, vk_key(115)},
        {"Ctrl+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LCTRL, vk_key(115, true)},
        {"F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, vk_key(vk::F12)},
        // Number pad: digits with Num Lock on (typed), movement keys with it off.
        {"Keypad 1, Num Lock on", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, std::nullopt},
        {"Ctrl+Keypad 1, Num Lock on", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM | KMOD_LCTRL, vk_key(97, true)},
        {"Keypad 1, Num Lock off", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NONE, vk_key(vk::End)},
        {"Keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, vk_key(vk::Up)},
        {"Keypad point, Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, vk_key(vk::Delete)},
        {"Alt+Keypad point, Num Lock on", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM | KMOD_LALT, vk_key(110, false, true)},
        {"Keypad plus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NONE, std::nullopt},
        {"Ctrl+Keypad minus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_LCTRL, vk_key(109, true)},
        {"Keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, vk_key(vk::Enter)},
        // Punctuation keys type; with Ctrl they arrive as their key numbers.
        {"Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_NONE, std::nullopt},
        {"Ctrl+Semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_LCTRL, vk_key(vk::Oem1, true)},
        {"Ctrl+Minus", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, vk_key(vk::OemMinus, true)},
        {"Alt+Slash", SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_LALT, vk_key(vk::Oem2, false, true)},
        {"Ctrl+Quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, KMOD_LCTRL, vk_key(vk::Oem7, true)},
        {"Ctrl+key between Shift and Z", SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, KMOD_LCTRL, vk_key(vk::Oem102, true)},
        // Other layouts: digits by their place, letters by their symbol or else their place.
        {"Ctrl+1 on AZERTY (&)", SDLK_AMPERSAND, SDL_SCANCODE_1, KMOD_LCTRL, vk_key(49, true)},
        {"Ctrl+A on AZERTY (the Q place)", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, vk_key(65, true)},
        {"Ctrl+Cyrillic letter on the S place", 0x44B, SDL_SCANCODE_S, KMOD_LCTRL, vk_key(83, true)},
        {"Ctrl+o-umlaut on the semicolon place", 0xF6, SDL_SCANCODE_SEMICOLON, KMOD_LCTRL, vk_key(vk::Oem1, true)},
        // Keys without a number give nothing.
        {"Volume up", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, KMOD_NONE, std::nullopt},
    };
    // EXPECT_EQ does not stop the loop, so every row is checked after a failure, and the label
    // streamed after it names the failing row.
    for (const KeyCase& c : cases) {
        std::optional<KeyPress> got = translate_key(c.key, c.scancode, c.mod);
        EXPECT_EQ(describe(got), describe(c.expected)) << c.what;
    }
}

// closes_window is given only the keycode and modifiers. F4 with either Alt closes the window
// whatever else is held, Ctrl included. F4 without Alt, and Alt with F3, do not; in the table
// above, F4 without Alt still translates to a key.
TEST(KeyTranslation, AltF4ClosesTheWindow) {
    EXPECT_TRUE(closes_window(SDLK_F4, KMOD_LALT));
    EXPECT_TRUE(closes_window(SDLK_F4, KMOD_RALT | KMOD_LSHIFT));
    EXPECT_TRUE(closes_window(SDLK_F4, KMOD_LALT | KMOD_LCTRL));
    EXPECT_FALSE(closes_window(SDLK_F4, KMOD_NONE));
    EXPECT_FALSE(closes_window(SDLK_F4, KMOD_LCTRL));
    EXPECT_FALSE(closes_window(SDLK_F3, KMOD_LALT));
}

// The rows expect translate_text to turn SDL's UTF-8 into UTF-16. A character beyond the basic
// plane becomes two surrogates, and control characters and DEL are dropped. Malformed or
// unfinished byte sequences are skipped. The text is dropped when Ctrl or Alt is held alone, but
// kept for Ctrl+Alt and for mode switch.
TEST(KeyTranslation, TypedCharacters) {
    struct Case {
        const char* what;
        const char* text;
        uint16_t mod;
        std::u16string expected;
    };
    const Case cases[] = {
        {"Shift+A", "A", KMOD_LSHIFT, u"A"},
        {"plain text", "ab", KMOD_NONE, u"ab"},
        {"rupee sign", "\xE2\x82\xB9", KMOD_NONE, u"\u20B9"},
        {"beyond the basic plane: two surrogates", "\xF0\x9F\x98\x80", KMOD_NONE, u"\xD83D\xDE00"},
        {"control characters and DEL are not typed", "\x01x\x1F\x7Fy", KMOD_NONE, u"xy"},
        {"Alt+K's text is dropped", "k", KMOD_LALT, u""},
        {"Ctrl's text is dropped", "a", KMOD_LCTRL, u""},
        {"AltGr (Ctrl+Alt) types", "@", KMOD_LCTRL | KMOD_RALT, u"@"},
        {"Mode switch types", "\xE2\x82\xAC", KMOD_MODE, u"\u20AC"},
        {"a malformed byte is skipped", "a\xFF" "b\xC3", KMOD_NONE, u"ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(translate_text(c.text, c.mod), c.expected) << c.what;
}

TEST(KeyTranslation, TypingKeys) {
    // The number is streamed after each check, so a failure names the key number that was wrong.
    for (int v : {32, 48, 57, 65, 90, 96, 105, 106, 111, 186, 192, 219, 223, 226}) EXPECT_TRUE(types_character(v)) << v;
    // None of these type; 185 and 224 sit one step outside 186 and 223, which type in the list
    // above.
    for (int v : {8, 9, 13, 27, 33, 40, 46, 91, 112, 123, 144, 185, 224}) EXPECT_FALSE(types_character(v)) << v;
}

// Whole key presses as SDL reports them: a key-down, then the text it typed, if any.
std::vector<KeyPress> press(KeyTranslator& t, SDL_Keycode key, SDL_Scancode sc, uint16_t mod, const char* text) {
    // key_down may return nothing yet while it waits for text, so the presses are gathered from
    // all three calls in order.
    std::vector<KeyPress> out = t.key_down(key, sc, mod);
    // A null text stands for a key that sends no text event.
    if (text) {
        // The key-down's modifier mask is passed again, since the text alone cannot tell Alt+K
        // from AltGr.
        std::vector<KeyPress> more = t.text(text, mod);
        out.insert(out.end(), more.begin(), more.end());
    }
    // Called even when no text came, so a right-Alt key still waiting is settled, as the row for
    // right Alt+K with no text expects.
    std::vector<KeyPress> rest = t.flush();
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Each press must give one result, never both the key and a copy of its text. Shift+A gives only
// the typed A, and Alt+K gives only the key. AltGr gives the key without modifiers, followed by
// its character. With right Alt alone, the text decides: '@' for Q marks AltGr, while 'k' or 'K'
// for K makes it Alt+K. Likewise Ctrl+Alt+1 typing its own digit gives only the key.
TEST(KeyTranslation, EachPressArrivesOnce) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        SDL_Scancode sc;
        uint16_t mod;
        const char* text;
        std::vector<KeyPress> expected;
    };
    const Case cases[] = {
        {"Shift+A only as the typed A", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A", {typed(u'A')}},
        {"Ctrl+A only as vk 65 with Ctrl", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, nullptr, {vk_key(65, true)}},
        {"Alt+K once, without its text", SDLK_k, SDL_SCANCODE_K, KMOD_LALT, "k", {vk_key(75, false, true)}},
        {"AltGr+Q (Ctrl+Alt) as vk 81 and the typed @", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT, "@",
         {vk_key(81), typed(u'@')}},
        // X11 reports AltGr as right Alt: the text tells it from a plain right Alt.
        {"AltGr+Q (right Alt) as vk 81 and the typed @", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, "@",
         {vk_key(81), typed(u'@')}},
        {"AltGr+4 (right Alt) types the rupee sign", SDLK_4, SDL_SCANCODE_4, KMOD_RALT, "\xE2\x82\xB9",
         {vk_key(52), typed(u'\u20B9')}},
        {"plain right Alt+K is Alt+K", SDLK_k, SDL_SCANCODE_K, KMOD_RALT, "k", {vk_key(75, false, true)}},
        {"plain right Alt+Shift+K is Alt+Shift+K", SDLK_k, SDL_SCANCODE_K, KMOD_RALT | KMOD_LSHIFT, "K",
         {vk_key(75, false, true, true)}},
        {"right Alt+K with no text is Alt+K", SDLK_k, SDL_SCANCODE_K, KMOD_RALT, nullptr, {vk_key(75, false, true)}},
        {"right Alt+F5 at once", SDLK_F5, SDL_SCANCODE_F5, KMOD_RALT, nullptr, {vk_key(116, false, true)}},
        {"Ctrl+Alt+1 typing its own digit: only the key", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL | KMOD_LALT, "1",
         {vk_key(49)}},
        {"Ctrl+Alt+E typing the euro sign", SDLK_e, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_LALT, "\xE2\x82\xAC",
         {vk_key(69), typed(u'\u20AC')}},
        {"Ctrl+Alt+Del at once", SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_LCTRL | KMOD_LALT, nullptr, {vk_key(46)}},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, nullptr, {vk_key(13)}},
    };
    for (const Case& c : cases) {
        // A fresh translator for each row, so a press held back in one row cannot come out in the
        // next.
        KeyTranslator t;
        EXPECT_EQ(press(t, c.key, c.sc, c.mod, c.text), c.expected) << c.what;
    }
}

// A right-Alt letter returns nothing at its key-down while it waits for text. The next key-down,
// which has no text, settles it as Alt+K ahead of its own press.
TEST(KeyTranslation, AWaitingRightAltKeyIsSettledByTheNextKey) {
    KeyTranslator t;
    EXPECT_TRUE(t.key_down(SDLK_k, SDL_SCANCODE_K, KMOD_RALT).empty());
    // The next key-down settles the waiting one first, as plain Alt+K.
    EXPECT_EQ(t.key_down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE),
              (std::vector<KeyPress>{vk_key(75, false, true), vk_key(13)}));
    // The settled press is not delivered a second time by flush.
    EXPECT_TRUE(t.flush().empty());
}

}  // namespace

}  // namespace key_translation_test
