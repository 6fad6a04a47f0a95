#include "app/PseudoLanguage.h"

#include "core/GameConfig.h"
#include "frontend/LocalizedSprite.h"
#include "platform/loop/Engine.h"
#include "platform/ui/Text.h"

namespace bw {

namespace {

// Accented forms of a..z and A..Z, all readable as the letter they stand for.
constexpr const char* kLower[26] = {"á", "ƀ", "ç", "ð", "é", "ƒ", "ĝ", "ĥ", "î", "ĵ", "ķ", "ļ", "ɱ",
                                    "ñ", "ö", "þ", "ǫ", "ŕ", "š", "ţ", "û", "ṽ", "ŵ", "ẋ", "ý", "ž"};
constexpr const char* kUpper[26] = {"Å", "Ɓ", "Ç", "Ð", "É", "Ƒ", "Ĝ", "Ĥ", "Î", "Ĵ", "Ķ", "Ļ", "Ṁ",
                                    "Ñ", "Ö", "Þ", "Ǫ", "Ŕ", "Š", "Ţ", "Û", "Ṽ", "Ŵ", "Ẋ", "Ý", "Ž"};

// The game's own pictures and choices by language all say English in this run.
void holdEnglish() { GameConfig::CurrentLanguage = int(LocalizedSprite::Languages::English); }

}  // namespace

std::string PseudoLanguage::Of(std::string_view english) {
  if (english.empty() || IsPseudo(english)) return std::string(english);
  std::string out = "[";
  int letters = 0;
  for (char c : english) {
    const auto u = static_cast<unsigned char>(c);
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
  out.append(std::size_t(letters * kPaddingFifths / 5), '~');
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
