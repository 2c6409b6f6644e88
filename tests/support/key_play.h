#pragma once
// Plays a key script text into the App as the user's keys ("State Bank{ENTER}", "^a" for
// Ctrl+A, "%c" for Alt+C), the way --play does, without its pauses.
#include <string>

#include "app/app.h"
#include "app/key_script.h"
#include "core/utf16.h"

inline void play_keys(App& app, const std::string& script) {
    for (const Key& k : parse_key_script(utf8_to_utf16(script)))
        if (k.vk != kPauseKey) app.key(k);
}
