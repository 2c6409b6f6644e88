/*
 * Turns SDL key and text events into KeyPress records, each carrying either a virtual key code or
 * one typed UTF-16 unit. For a key press, translate_key asks virtual_key for a code, trying in
 * turn the keypad by scancode, the digit row by scancode, the layout's symbol, and then the key's
 * physical place. A key that types a character gives no press unless Ctrl or Alt is held, because
 * its text arrives through translate_text. KeyTranslator keeps a character key pressed with right
 * Alt or Ctrl+Alt until the next text event shows whether it was a shortcut or AltGr typing. That
 * hand-off depends on key_down coming before text for the same key, and flush releases a press
 * that is still held.
 */
#include "platform/key_translation.h"

#include "platform/virtual_keys.h"

namespace {

// KMOD_MODE counts as both Ctrl and Alt, so a Mode-modified key is handled like Ctrl+Alt.
bool ctrl_held(uint16_t mod) { return (mod & (KMOD_CTRL | KMOD_MODE)) != 0; }
bool alt_held(uint16_t mod) { return (mod & (KMOD_ALT | KMOD_MODE)) != 0; }

// Gives 0 for any scancode not on the keypad, and virtual_key reads 0 as a cue to try its next
// mapping.
int keypad_key(SDL_Scancode sc, bool num_lock) {
    // With Num Lock off the number pad is a second set of movement keys.
    switch (sc) {
        case SDL_SCANCODE_KP_0: return num_lock ? vk::Numpad0 + 0 : vk::Insert;
        case SDL_SCANCODE_KP_1: return num_lock ? vk::Numpad0 + 1 : vk::End;
        case SDL_SCANCODE_KP_2: return num_lock ? vk::Numpad0 + 2 : vk::Down;
        case SDL_SCANCODE_KP_3: return num_lock ? vk::Numpad0 + 3 : vk::PageDown;
        case SDL_SCANCODE_KP_4: return num_lock ? vk::Numpad0 + 4 : vk::Left;
        case SDL_SCANCODE_KP_5: return num_lock ? vk::Numpad0 + 5 : 12;  // Clear
        case SDL_SCANCODE_KP_6: return num_lock ? vk::Numpad0 + 6 : vk::Right;
        case SDL_SCANCODE_KP_7: return num_lock ? vk::Numpad0 + 7 : vk::Home;
        case SDL_SCANCODE_KP_8: return num_lock ? vk::Numpad0 + 8 : vk::Up;
        case SDL_SCANCODE_KP_9: return num_lock ? vk::Numpad0 + 9 : vk::PageUp;
        case SDL_SCANCODE_KP_PERIOD: return num_lock ? 110 : vk::Delete;
        case SDL_SCANCODE_KP_MULTIPLY: return 106;
        case SDL_SCANCODE_KP_PLUS: return 107;
        case SDL_SCANCODE_KP_COMMA: return 108;
        case SDL_SCANCODE_KP_MINUS: return 109;
        case SDL_SCANCODE_KP_DIVIDE: return 111;
        case SDL_SCANCODE_KP_ENTER: return vk::Enter;
        default: return 0;
    }
}

// Gives 0 for unknown symbols. Letters map to uppercase, and F-keys map by offset, so SDLK_F3
// gives vk::F1 + 2.
int key_by_symbol(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_F1 && key <= SDLK_F12) return vk::F1 + (key - SDLK_F1);
    // F13 onward continue directly after vk::F12, so SDLK_F13 gives vk::F12 + 1.
    if (key >= SDLK_F13 && key <= SDLK_F24) return vk::F12 + 1 + (key - SDLK_F13);
    switch (key) {
        case SDLK_BACKSPACE: return vk::Back;
        case SDLK_TAB: return vk::Tab;
        case SDLK_RETURN: return vk::Enter;
        case SDLK_RETURN2: return vk::Enter;
        case SDLK_PAUSE: return vk::Pause;
        case SDLK_CAPSLOCK: return 20;
        case SDLK_ESCAPE: return vk::Escape;
        case SDLK_SPACE: return vk::Space;
        case SDLK_PAGEUP: return vk::PageUp;
        case SDLK_PAGEDOWN: return vk::PageDown;
        case SDLK_END: return vk::End;
        case SDLK_HOME: return vk::Home;
        case SDLK_LEFT: return vk::Left;
        case SDLK_UP: return vk::Up;
        case SDLK_RIGHT: return vk::Right;
        case SDLK_DOWN: return vk::Down;
        case SDLK_PRINTSCREEN: return 44;
        case SDLK_INSERT: return vk::Insert;
        case SDLK_DELETE: return vk::Delete;
        case SDLK_LGUI: return 91;
        case SDLK_RGUI: return 92;
        case SDLK_APPLICATION: return 93;
        case SDLK_NUMLOCKCLEAR: return 144;
        case SDLK_SCROLLLOCK: return 145;
        // Modifiers get codes only so that translate_key can recognise and drop them.
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return vk::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return vk::Control;
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_MODE: return vk::Menu;
        case SDLK_SEMICOLON: return vk::Oem1;
        case SDLK_EQUALS: return vk::OemPlus;
        case SDLK_COMMA: return vk::OemComma;
        case SDLK_MINUS: return vk::OemMinus;
        case SDLK_PERIOD: return vk::OemPeriod;
        case SDLK_SLASH: return vk::Oem2;
        case SDLK_BACKQUOTE: return vk::Oem3;
        case SDLK_LEFTBRACKET: return vk::Oem4;
        case SDLK_BACKSLASH: return vk::Oem5;
        case SDLK_RIGHTBRACKET: return vk::Oem6;
        case SDLK_QUOTE: return vk::Oem7;
        default: return 0;
    }
}

// Used when the layout's symbol is not one key_by_symbol knows, such as a letter outside a–z, so
// the key's physical place decides instead: the key in A's place gives 'A'.
int key_by_place(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    switch (sc) {
        case SDL_SCANCODE_SEMICOLON: return vk::Oem1;
        case SDL_SCANCODE_EQUALS: return vk::OemPlus;
        case SDL_SCANCODE_COMMA: return vk::OemComma;
        case SDL_SCANCODE_MINUS: return vk::OemMinus;
        case SDL_SCANCODE_PERIOD: return vk::OemPeriod;
        case SDL_SCANCODE_SLASH: return vk::Oem2;
        case SDL_SCANCODE_GRAVE: return vk::Oem3;
        case SDL_SCANCODE_LEFTBRACKET: return vk::Oem4;
        case SDL_SCANCODE_BACKSLASH:
        case SDL_SCANCODE_NONUSHASH: return vk::Oem5;
        case SDL_SCANCODE_RIGHTBRACKET: return vk::Oem6;
        case SDL_SCANCODE_APOSTROPHE: return vk::Oem7;
        default: return 0;
    }
}

// A code point above 0xFFFF becomes a surrogate pair. For U+1F600, subtracting 0x10000 leaves
// 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
void append_utf16(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// Decodes UTF-8; a byte that does not begin a well-formed character is skipped.
std::u32string decode_utf8(std::string_view s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        size_t extra;
        char32_t c;
        if (b < 0x80) {
            extra = 0;
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            c = b & 0x07;
        } else {
            ++i;
            continue;
        }
        // Makes sure the last continuation byte exists. A sequence cut off at the end fails here,
        // and only its lead byte is skipped, so the bytes after it are tried as characters of
        // their own.
        bool ok = i + extra < s.size();
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // Overlong forms are refused: C0 80 decodes to 0 in two bytes, which is below least[1] =
        // 0x80, so it is skipped. Values past 0x10FFFF and surrogate values are refused too.
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            ++i;
            continue;
        }
        out += c;
        i += extra + 1;
    }
    return out;
}

}  // namespace

// The keypad is checked first because its keys depend on Num Lock rather than on the symbol.
// Symbol comes before place so that the layout's own letters and punctuation win.
int virtual_key(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod) {
    if (int k = keypad_key(scancode, (mod & KMOD_NUM) != 0)) return k;
    // The digit row gives its digits whatever the layout puts on it (as on AZERTY keyboards).
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return vk::Oem102;
    if (int k = key_by_symbol(key)) return k;
    return key_by_place(scancode);
}

// True for keys that type text when pressed alone: Space, '0' to 'Z', the ranges 96–111 and
// 186–223, and Oem102.
bool types_character(int vk) {
    return vk == vk::Space || (vk >= '0' && vk <= 'Z') || (vk >= 96 && vk <= 111) || (vk >= 186 && vk <= 223) ||
           vk == vk::Oem102;
}

// Only a real Alt counts here; unlike alt_held, KMOD_MODE alone does not close the window.
bool closes_window(SDL_Keycode key, uint16_t mod) { return key == SDLK_F4 && (mod & KMOD_ALT) != 0; }

// Gives nothing for unknown keys and bare modifiers. With Ctrl and Alt both held, the press comes
// back without either flag, so Ctrl+Alt+E is reported as E with only shift.
std::optional<KeyPress> translate_key(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod) {
    int vk = virtual_key(key, scancode, mod);
    if (vk == 0 || vk == vk::Shift || vk == vk::Control || vk == vk::Menu) return std::nullopt;
    bool ctrl = ctrl_held(mod), alt = alt_held(mod), shift = (mod & KMOD_SHIFT) != 0;
    if (ctrl && alt) return KeyPress{vk, 0, false, false, shift};
    // A character key pressed with no Ctrl or Alt is left out here, because its text arrives
    // through translate_text instead.
    if (!ctrl && !alt && types_character(vk)) return std::nullopt;
    return KeyPress{vk, 0, ctrl, alt, shift};
}

// Text is kept only when Ctrl and Alt are both held or both free; with exactly one of them held,
// the text is dropped. Control characters below 32 and 127 are dropped too.
std::u16string translate_text(std::string_view utf8, uint16_t mod) {
    std::u16string out;
    if (ctrl_held(mod) != alt_held(mod)) return out;
    for (char32_t c : decode_utf8(utf8)) {
        if (c < 32 || c == 127) continue;
        append_utf16(out, c);
    }
    return out;
}

namespace {

// Right Alt with no left Alt, Ctrl or Mode: the AltGr key as some systems report it.
bool right_alt_alone(uint16_t mod) {
    return (mod & KMOD_RALT) && !(mod & KMOD_LALT) && !(mod & (KMOD_CTRL | KMOD_MODE));
}

// Ctrl and Alt together: AltGr on Windows, or a shortcut whose text is the key's own character.
bool ctrl_and_alt(uint16_t mod) { return ctrl_held(mod) && alt_held(mod); }

// Each UTF-16 unit becomes its own KeyPress with vk 0, so a surrogate pair gives two.
void add_text(std::vector<KeyPress>& out, const std::u16string& text) {
    for (char16_t c : text) out.push_back(KeyPress{0, c, false, false, false});
}

}  // namespace

// A press still held from earlier is flushed first, so presses keep their order. A character key
// pressed with right Alt alone or with Ctrl+Alt is held rather than reported, until text() shows
// what it typed.
std::vector<KeyPress> KeyTranslator::key_down(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod) {
    std::vector<KeyPress> out = flush();
    std::optional<KeyPress> k = translate_key(key, scancode, mod);
    if (!k) return out;
    if (types_character(k->vk) && (right_alt_alone(mod) || ctrl_and_alt(mod))) {
        held_ = k;
        held_key_ = key;
        return out;
    }
    out.push_back(*k);
    return out;
}

// With nothing held, the text goes out as typed characters. With a press held, this text decides
// whether that press was a shortcut or AltGr typing.
std::vector<KeyPress> KeyTranslator::text(std::string_view utf8, uint16_t mod) {
    std::vector<KeyPress> out;
    if (!held_) {
        add_text(out, translate_text(utf8, mod));
        return out;
    }
    KeyPress k = *held_;
    held_.reset();
    std::u32string typed = decode_utf8(utf8);
    char32_t own = static_cast<char32_t>(held_key_);
    // SDL letter keycodes are lowercase, so an uppercase match also counts: a held 'e' with the
    // text "E" is still the key's own character.
    bool own_character = !typed.empty() && (typed[0] == own || (own >= 'a' && own <= 'z' && typed[0] == own - 32));
    if (own_character) {
        // Not AltGr: the text is the key's own character, which the key itself stands for.
        out.push_back(k);
        return out;
    }
    k.alt = false;  // AltGr, as Ctrl and Alt together (where they were, both are cleared already)
    out.push_back(k);
    // Ctrl, Alt and Mode are masked out so that translate_text's one-held check does not drop the
    // text. Otherwise right Alt alone would count as Alt held and lose what AltGr typed.
    add_text(out, translate_text(utf8, static_cast<uint16_t>(mod & ~(KMOD_CTRL | KMOD_ALT | KMOD_MODE))));
    return out;
}

// Releases a held press unchanged, modifiers included, when no text event settled it. Returns an
// empty list when nothing is held.
std::vector<KeyPress> KeyTranslator::flush() {
    std::vector<KeyPress> out;
    if (held_) out.push_back(*held_);
    held_.reset();
    return out;
}
