#pragma once

#include <cstddef>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace bw {

// The game's open fonts, by resource name and size in pixels. Fonts stay open for the rest of the
// run (a bounded number of them); SDL_ttf is started on first use.
class Fonts {
 public:
  static constexpr const char* kLatin = "NotoSans-Regular";
  static constexpr const char* kTamil = "NotoSansTamil-Regular";
  static constexpr const char* kDevanagari = "NotoSansDevanagari-Regular";

  // Null (one warning per name) when the font cannot be found or opened.
  static TTF_Font* get(const std::string& name, int pixelSize);
  static bool provides(TTF_Font* font, char32_t codePoint);
  // Closes every font; they are opened again when next asked for.
  static void closeAll();
  static std::size_t openCount();
};

}  // namespace bw
