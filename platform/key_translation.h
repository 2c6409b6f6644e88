#pragma once
// From SDL's key and text events to the key presses the program works with: Windows
// virtual-key numbers for keys that do not type, typed characters for those that do.
//  - Shift, Ctrl and Alt alone give nothing.
//  - A key that types a character arrives only as that character unless Ctrl or Alt is held.
//  - Ctrl and Alt together (AltGr) are both cleared and the key is delivered.
//  - Text typed while Ctrl or Alt is held (AltGr aside) is dropped: SDL reports Alt+K both as a
//    key and as the text "k", and the program must see it once.
//  - Characters below 32 and 127 are never typed.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

// The Windows virtual-key number of a key (0 when it has none). Letters follow the layout,
// the digit row and the remaining punctuation their place on the keyboard; number-pad keys
// give their digits with Num Lock on and their movement keys with it off.
int virtual_key(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod);

// Keys that type a character, which arrive as characters when neither Ctrl nor Alt is held:
// Space, 0-9, A-Z, the number pad's 96-111 and the punctuation keys 186-223 and 226.
bool types_character(int vk);

// Alt+F4: the window is asked to close instead of the key being delivered.
bool closes_window(SDL_Keycode key, uint16_t mod);

// The key press a key-down delivers, or nothing.
std::optional<KeyPress> translate_key(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod);

// The characters a text-input event types, as UTF-16 code units (a character beyond the
// basic plane gives its two surrogates).
std::u16string translate_text(std::string_view utf8, uint16_t mod);

// The translation over a stream of events, which also tells AltGr from a shortcut: X11
// reports AltGr as right Alt, and SDL reports text for Ctrl+Alt+1 where Windows types nothing.
// So a typing key pressed with right Alt alone, or with Ctrl and Alt, waits for the text that
// may follow it. Text other than the key's own character means AltGr: the key comes without
// Ctrl and Alt and the text is typed. Otherwise the text is dropped and the key comes as it was
// pressed (right Alt alone: with Alt; Ctrl and Alt: with both cleared). The caller calls
// flush() when no event is waiting.
class KeyTranslator {
public:
    std::vector<KeyPress> key_down(SDL_Keycode key, SDL_Scancode scancode, uint16_t mod);
    std::vector<KeyPress> text(std::string_view utf8, uint16_t mod);
    std::vector<KeyPress> flush();

private:
    std::optional<KeyPress> held_;
    SDL_Keycode held_key_ = 0;
};
