#include "app/PseudoLanguage.h"

#include "core/GameConfig.h"
#include "frontend/LocalizedSprite.h"
#include "platform/loop/Engine.h"
#include "platform/ui/Text.h"

namespace bw {

namespace {

// Accented forms of a..z and A..Z, all readable as the letter they stand for, and all in the Latin
// letters every font of the game has (a letter borrowed from another font would change the line
// height being measured).
constexpr const char* kLower[26] = {"á", "b", "ç", "ď", "é", "f", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "m",
                                    "ñ", "ö", "p", "q", "ŕ", "š", "ţ", "û", "v", "ŵ", "x", "ý", "ž"};
constexpr const char* kUpper[26] = {"Å", "B", "Ç", "Ď", "É", "F", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "M",
                                    "Ñ", "Ö", "P", "Q", "Ŕ", "Š", "Ţ", "Û", "V", "Ŵ", "X", "Ý", "Ž"};

// The game's own pictures and choices by language all say English in this run.
void holdEnglish() { GameConfig::CurrentLanguage = int(LocalizedSprite::Languages::English); }

}  // namespace

std::string PseudoLanguage::Of(std::string_view english) {
  if (english.empty() || IsPseudo(english)) return std::string(english);
  std::string out = "[";
  // Each word grows by itself, so that a long text still wraps where its spaces are.
  int letters = 0;
  auto pad = [&] {
    out.append(std::size_t(letters * kPaddingFifths / 5), '~');
    letters = 0;
  };
  for (char c : english) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ' ' || c == '\n') {
      pad();
      out += c;
      continue;
    }
    // Continuation bytes of a letter outside ASCII are not letters of their own.
    if ((u & 0xC0) != 0x80) ++letters;
    if (c >= 'a' && c <= 'z') {
      out += kLower[c - 'a'];
    } else if (c >= 'A' && c <= 'Z') {
      out += kUpper[c - 'A'];
    } else {
      out += c;
    }
  }
  pad();
  out += ']';
  return out;
}

bool PseudoLanguage::IsPseudo(std::string_view text) {
  return text.size() >= 2 && text.front() == '[' && text.back() == ']';
}

PseudoLanguage::PseudoLanguage() {
  LocalizedSprite::EnglishOnly = true;
  holdEnglish();
}

PseudoLanguage::~PseudoLanguage() { LocalizedSprite::EnglishOnly = false; }

void PseudoLanguage::sampleInput(Engine& /*engine*/) { holdEnglish(); }

// A level's start loads the saved language again; the next frame's steps must not see it.
void PseudoLanguage::frameEnded(Engine& /*engine*/) { holdEnglish(); }

void PseudoLanguage::draw(Engine& engine) {
  for (Text* label : engine.findComponents<Text>(false)) label->text = Of(label->text);
}

}  // namespace bw
