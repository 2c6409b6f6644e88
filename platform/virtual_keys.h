#pragma once
// Key codes as the keyboard delivers them to the program: the Windows virtual-key numbers,
// which key scripts, buttons and every key handler use.
namespace vk {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Enter = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18;  // Alt
constexpr int Pause = 19;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
// '0'..'9' are 48..57 and 'A'..'Z' are 65..90, as their characters.
constexpr int Numpad0 = 96;    // 96..105 the digits, then 106..111 * + sep - . /
constexpr int F1 = 112;        // F1..F12 are 112..123
constexpr int F12 = 123;
// Punctuation keys of a US layout.
constexpr int Oem1 = 186;      // ;:
constexpr int OemPlus = 187;
constexpr int OemComma = 188;
constexpr int OemMinus = 189;
constexpr int OemPeriod = 190;
constexpr int Oem2 = 191;      // /?
constexpr int Oem3 = 192;      // `~
constexpr int Oem4 = 219;      // [{
constexpr int Oem5 = 220;      // \|
constexpr int Oem6 = 221;      // ]}
constexpr int Oem7 = 222;      // '"
constexpr int Oem102 = 226;
}  // namespace vk
