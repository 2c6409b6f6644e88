#include "app/key_script.h"

#include <cwctype>
#include <map>

namespace {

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

std::vector<Key> parse_key_script(const std::u16string& text) {
    std::vector<Key> keys;
    const size_t n = text.size();
    size_t i = 0;
    // A braced name at i (text[i] == '{') with the given modifiers; false when it has no end.
    auto braced = [&](bool ctrl, bool alt, bool shift) {
        const size_t close = i + 2 <= n ? text.find(u'}', i + 2) : std::u16string::npos;
        if (close == std::u16string::npos) return false;
        const std::u16string name = text.substr(i + 1, close - i - 1);
        if (name.size() == 1 && !ctrl && !alt) {
            keys.push_back(Key{0, name[0], false, false, false});
        } else {
            auto it = key_names().find(name);
            if (it != key_names().end()) keys.push_back(Key{it->second, 0, ctrl, alt, shift});
        }
        i = close + 1;
        return true;
    };
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            ++i;
        } else if (c == u'{') {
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
                keys.push_back(Key{static_cast<int32_t>(std::towupper(text[i + 1])), 0, !alt, alt, false});
                i += 2;
            }
        } else {
            keys.push_back(Key{0, c, false, false, false});
            ++i;
        }
    }
    return keys;
}

std::u16string utf8_to_utf16(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 || (c >> 4) == 14 || (c >> 3) == 30) {
            len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            uint32_t v = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
            bool ok = i + len <= s.size();
            for (size_t k = 1; ok && k < len; ++k) {
                const unsigned char cc = static_cast<unsigned char>(s[i + k]);
                ok = (cc & 0xC0) == 0x80;
                v = (v << 6) | (cc & 0x3F);
            }
            const bool overlong = (len == 2 && v < 0x80) || (len == 3 && v < 0x800) || (len == 4 && v < 0x10000);
            if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
            } else {
                len = 1;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string utf16_to_utf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}
