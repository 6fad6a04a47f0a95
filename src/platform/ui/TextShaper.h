#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

class Sprite;

// The language a label is written in, when it says so; it picks the font for characters every
// script shares (digits, punctuation) and for text whose font is not given.
enum class TextLanguage { Auto, English, Tamil, Hindi };

enum class Script {
  Common,  // spaces, digits, punctuation: take the script of the text around them
  Latin,   // and everything that is neither Tamil nor Devanagari
  Tamil,
  Devanagari,
};

struct TextStyle {
  // Resource name of the font; empty: the language's font.
  std::string font;
  TextLanguage language = TextLanguage::Auto;
  int pixelSize = 40;
  // Distance between baselines, as a multiple of the fonts' line height.
  float lineSpacing = 1;
  // Where lines shorter than the text's width sit: 0 left, 0.5 centre, 1 right.
  float align = 0;
  // Tamil and Devanagari need their script set for HarfBuzz to order and join their letters;
  // false shapes every run as Latin text (only to compare with).
  bool shapeScripts = true;
};

// A stretch of a line in one font and script.
struct TextRun {
  std::string text;
  std::string font;
  Script script = Script::Latin;
  int width = 0;  // pixels
};

struct TextLine {
  std::vector<TextRun> runs;
  int width = 0;
};

struct TextLayout {
  std::vector<TextLine> lines;
  int width = 0, height = 0;  // pixels
  int ascent = 0;             // from the top to the first baseline
  int lineStep = 0;           // from one baseline to the next
  // Which bound left the rest of the text out ("longer than 4096 characters"); empty when all of
  // it is laid out.
  std::string cut;
  bool empty() const { return width <= 0 || height <= 0; }
};

// Turns text into pictures with SDL_ttf and HarfBuzz. Text is cut into runs by script; each run
// gets a font that has its letters (the given one if it does, else the game's font for that
// script) and that font's script for shaping. Lines break at spaces to fit a width and at line
// breaks; a word wider than the width stays whole.
//
// A label's cost stays bounded whatever text it is given: past the first kMaxCharacters characters,
// past kMaxMarksPerLetter combining marks on one letter, or where the picture would grow beyond
// kMaxPictureSide pixels either way, the rest of the text is left out. Cuts fall between letters,
// never inside a UTF-8 sequence or between a letter and its marks.
class TextShaper {
 public:
  static constexpr std::size_t kMaxCharacters = 4096;
  static constexpr int kMaxMarksPerLetter = 16;
  static constexpr int kMaxPictureSide = 4096;

  // Whether the code point attaches to the letter before it (accents, vowel signs, viramas).
  static bool isCombiningMark(char32_t codePoint);
  // The part of `text` within the character and mark bounds; `cut` names the bound when it is not
  // all of it.
  static std::string_view withinBounds(std::string_view text, std::string& cut);
  static Script scriptOf(char32_t codePoint);
  // Runs of one script each; characters common to every script join the run they stand in
  // (or the one after them, at the start).
  static std::vector<std::pair<Script, std::string>> splitByScript(std::string_view text);
  // The font that draws a run of this script: the style's (or its language's) when it has every
  // letter of the run, else the game's font for the script.
  static std::string fontFor(Script script, std::string_view run, const TextStyle& style);
  static std::string languageFont(TextLanguage language);
  // The ISO 15924 name HarfBuzz shapes the script by.
  static const char* scriptName(Script script);

  // One line as it would be drawn, unbroken.
  static TextLine shapeLine(std::string_view text, const TextStyle& style);
  // wrapWidth in pixels; 0 or less keeps each paragraph on one line. Bounded as above.
  static TextLayout layout(std::string_view text, const TextStyle& style, int wrapWidth);
  // White text with alpha (tinted when drawn); null for an empty layout or one beyond the bounds.
  static std::shared_ptr<Sprite> render(const TextLayout& layout, const TextStyle& style);
};

}  // namespace bw
