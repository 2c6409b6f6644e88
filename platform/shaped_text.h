#pragma once
// Text measured and drawn through a shaping engine, the same way on screen and on page
// pictures. A text is cut into runs of one script and one face: the main face where it has
// the characters, the Noto face of an Indian script (or any installed face of that script)
// for its letters, and for any other character a face that has it. Each run is shaped by
// SDL_ttf's HarfBuzz with its script and direction set, so vowel signs stand where the script
// puts them and conjuncts join; the runs stand side by side on one baseline.
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"
#include "platform/fonts.h"
#include "platform/text_scripts.h"

class ShapedText {
public:
    // The main face of a style (the screen face or the printer face).
    using MainFace = const FontFile& (*)(bool bold, bool italic);

    // per_character: characters of alphabets that do not join (Latin and the like) advance by
    // their own widths with no pair kerning, as a printer measures.
    ShapedText(MainFace main_face, bool per_character);
    ~ShapedText();
    ShapedText(const ShapedText&) = delete;
    ShapedText& operator=(const ShapedText&) = delete;

    // The font library runs and the main face of that size and style opens.
    bool has_main(int size, bool bold, bool italic);
    // Ascent and height of the main face in pixels (0 without it): texts of every script stand
    // on its baseline.
    int main_ascent(int size, bool bold, bool italic);
    int main_height(int size, bool bold, bool italic);

    // Width in pixels of the shaped text; size is the em height in pixels.
    int measure(std::string_view utf8, int size, bool bold, bool italic);
    // Width in device pixels of the text in a canvas's font: bold from semi-bold up, a narrowed
    // font scaled horizontally.
    int measure(std::string_view utf8, const FontSpec& font);

    // The shaped text in that colour on a transparent ARGB surface that the caller frees, with
    // the row of its baseline; null when nothing can be drawn. Characters that no installed face
    // has are added to *missing when it is given.
    SDL_Surface* render(std::string_view utf8, int size, bool bold, bool italic, SDL_Color colour, int& baseline,
                        int* missing = nullptr);

    // One shaped run: its face, its script (null: the main face's own characters) and its text.
    struct Run {
        TTF_Font* font;
        const Script* script;
        std::string text;
    };
    std::vector<Run> runs(std::string_view utf8, int size, bool bold, bool italic, int* missing = nullptr);

private:
    // main: the main face, hinted as it asks; other faces are hinted lightly.
    TTF_Font* open(const FontFile& file, int size, bool bold, bool italic, bool main);
    TTF_Font* main_font(int size, bool bold, bool italic);
    TTF_Font* face_with(uint32_t code_point, const Script* script, int size, bool bold, bool italic);
    void prepare(const Run& run);

    MainFace main_face_;
    bool per_character_;
    bool ttf_ = false;
    // Opened fonts by (file, face index, size, bold, italic); null for one that failed.
    std::map<std::tuple<std::string, int, int, bool, bool>, TTF_Font*> fonts_;
    // Faces found by fontconfig for a character, by (character, preferred family, bold, italic).
    std::map<std::tuple<uint32_t, const Script*, bool, bool>, FontFile> found_;
    // Widths measured lately, by text and style.
    std::unordered_map<std::string, int> widths_;
};
