#pragma once

#include <string>
#include <string_view>

#include "platform/loop/EngineSystem.h"

namespace bw {

// A made-up language for finding labels that would not hold a translation: every label shows its
// English words with accents and about 40 % more length ("Settings" becomes "[Šéţţîñĝš~~~]"), and
// localised pictures stay English. The brackets show at a glance whether a label's ends are cut.
// As an engine system it rewrites the labels just before each frame is drawn; a label set anew
// by the game is rewritten again.
class PseudoLanguage : public EngineSystem {
 public:
  // Per letter of an English word, this many fifths of a letter of padding after it (rounded down).
  static constexpr int kPaddingFifths = 2;

  static std::string Of(std::string_view english);
  static bool IsPseudo(std::string_view text);

  // Turns the run into a pseudo-language one: English labels and pictures, whatever was saved.
  explicit PseudoLanguage();
  ~PseudoLanguage() override;
  PseudoLanguage(const PseudoLanguage&) = delete;
  PseudoLanguage& operator=(const PseudoLanguage&) = delete;

  void sampleInput(Engine& engine) override;
  void draw(Engine& engine) override;
  void frameEnded(Engine& engine) override;
};

}  // namespace bw
