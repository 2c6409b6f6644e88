#pragma once
// One key press as every screen receives it. vk keeps the Windows virtual-key numbers
// (Enter 13, Esc 27, F1 112 ...), which key scripts and buttons use too.
#include <cstdint>

#include "platform/virtual_keys.h"

struct Key {
    int32_t vk = 0;      // 0 for a typed character; -5 for the key-script pause
    char16_t ch = 0;     // UTF-16 code unit of a typed character; 0 for a virtual key
    bool ctrl = false;
    bool alt = false;
    bool shift = false;

    // A virtual key with exactly these modifiers (Shift is not looked at).
    bool is(int32_t code, bool with_ctrl = false, bool with_alt = false) const {
        return ch == 0 && vk == code && ctrl == with_ctrl && alt == with_alt;
    }
    bool operator==(const Key&) const = default;
};

// The key-script pause.
constexpr int32_t kPauseKey = -5;
