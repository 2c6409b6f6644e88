/*
 * Turns key-script text into steps: typed characters, named or modified keys, and MARK/AWAIT
 * meeting points. parse_key_script_steps walks the text once, handing each brace group to a local
 * lambda that looks the name up in a fixed table or checks it as a meeting name. parse_key_script
 * keeps only the key steps.
 */
#include "app/key_script.h"

#include <cwctype>
#include <map>

namespace {

// Built once, on first use. Names match exactly, so lower-case names are not found.
const std::map<std::u16string, int32_t>& key_names() {
    static const std::map<std::u16string, int32_t> names = [] {
        return std::map<std::u16string, int32_t>{
            {u"ENTER", 13}, {u"ESC", 27},   {u"TAB", 9},    {u"UP", 38},   {u"DOWN", 40},  {u"BS", 8},
            {u"DEL", 46},   {u"END", 35},   {u"HOME", 36},  {u"PGUP", 33}, {u"PGDN", 34},  {u"LEFT", 37},
            {u"RIGHT", 39}, {u"WAIT", kPauseKey}, {u"F1", 112}, {u"F2", 113}, {u"F3", 114}, {u"F4", 115},
            {u"F5", 116},   {u"F6", 117},   {u"F7", 118},   {u"F8", 119},  {u"F9", 120},   {u"F10", 121},
            {u"F11", 122},  {u"F12", 123},
        };
    }();
    return names;
}

}  // namespace

namespace {

// The name of a meeting point: letters, digits, '-' and '_', so it can name nothing but a file
// beside the script.
bool meeting_name(const std::u16string& name) {
    // Empty names and names over 64 units are refused too.
    if (name.empty() || name.size() > 64) return false;
    for (char16_t c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
              c == u'_'))
            return false;
    return true;
}

}  // namespace

std::vector<Key> parse_key_script(const std::u16string& text) {
    std::vector<Key> keys;
    for (const ScriptStep& s : parse_key_script_steps(text))
        if (s.mark.empty() && s.await.empty()) keys.push_back(s.key);
    return keys;
}

std::vector<ScriptStep> parse_key_script_steps(const std::u16string& text) {
    std::vector<ScriptStep> keys;
    const size_t n = text.size();
    size_t i = 0;
    // A braced name at i (text[i] == '{') with the given modifiers; false when it has no end.
    auto braced = [&](bool ctrl, bool alt, bool shift) {
        // The search for the closing brace starts past the unit after the opening one, so "{}}"
        // yields the name "}", and "{}" with no later brace counts as unclosed.
        const size_t close = i + 2 <= n ? text.find(u'}', i + 2) : std::u16string::npos;
        if (close == std::u16string::npos) return false;
        const std::u16string name = text.substr(i + 1, close - i - 1);
        const bool mark = name.starts_with(u"MARK "), await = name.starts_with(u"AWAIT ");
        // A one-unit name is typed as that character. With Ctrl or Alt it goes on to the name
        // table instead, finds nothing there, and the group is dropped.
        if (name.size() == 1 && !ctrl && !alt) {
            keys.push_back({Key{0, name[0], false, false, false}});
        } else if (mark || await) {
            const std::u16string point = name.substr(mark ? 5 : 6);
            // A meeting point with any modifier or with a refused name is dropped, but its text is
            // still consumed.
            if (meeting_name(point) && !ctrl && !alt && !shift) {
                ScriptStep step;
                (mark ? step.mark : step.await) = utf16_to_utf8(point);
                keys.push_back(step);
            }
        } else {
            auto it = key_names().find(name);
            if (it != key_names().end()) keys.push_back({Key{it->second, 0, ctrl, alt, shift}});
        }
        i = close + 1;
        return true;
    };
    while (i < n) {
        const char16_t c = text[i];
        // Line breaks are skipped, so a script can be spread over lines.
        if (c == u'\r' || c == u'\n') {
            ++i;
        } else if (c == u'{') {
            // An unclosed brace ends parsing; the rest of the text is lost.
            if (!braced(false, false, false)) break;
        } else if (c == u'+' && i + 1 < n && text[i + 1] == u'{') {
            ++i;
            if (!braced(false, false, true)) break;
        } else if ((c == u'%' || c == u'^') && i + 1 < n) {
            const bool alt = c == u'%';
            if (text[i + 1] == u'{') {
                ++i;
                if (!braced(!alt, alt, false)) break;
            } else {
                // A modified letter becomes the virtual key of its upper case: "%k" gives Alt with
                // 75.
                keys.push_back({Key{static_cast<int32_t>(std::towupper(text[i + 1])), 0, !alt, alt, false}});
                i += 2;
            }
        } else {
            keys.push_back({Key{0, c, false, false, false}});
            ++i;
        }
    }
    return keys;
}
