/*
 * Turns UTF-8 text into lines of runs, each with one font and one script, and paints them into a
 * single picture. layout cuts the text to its bounds, breaks it at newlines and spaces, measures
 * it and trims what exceeds the largest picture. render paints the finished layout and must get
 * the same style, because it looks the fonts up again by name and pixel size. Widths come from
 * shaping whole runs, not from adding up letters.
 */
#include "platform/ui/TextShaper.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "platform/render/Sprite.h"
#include "platform/ui/Fonts.h"

namespace bw {

namespace {

struct CodePoint {
  // The offsets point into the source text with `end` exclusive, so runs and cuts can copy the
  // original bytes.
  char32_t value;
  std::size_t begin, end;  // bytes
};

// The code point that starts at byte `i`; a malformed byte reads as U+FFFD and is skipped alone.
CodePoint decodeAt(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The high bits of the first byte give the length; 0 marks a byte that cannot start a sequence.
  // The bytes E0 AE 95 have length 3 and give 0, then 0x2E, then 0xB95, six bits being added per
  // byte.
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  // A sequence cut off by the end of the text is malformed, which also keeps the loop from reading
  // past it.
  bool ok = len > 0 && i + std::size_t(len) <= s.size();
  for (int k = 1; ok && k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + std::size_t(k)]);
    if ((c >> 6) != 0x2) ok = false;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (!ok) return {0xFFFD, i, i + 1};
  return {cp, i, i + std::size_t(len)};
}

std::vector<CodePoint> decode(std::string_view s) {
  std::vector<CodePoint> out;
  // Enough in every case, since a code point takes at least one byte.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); i = out.back().end) out.push_back(decodeAt(s, i));
  return out;
}

// Combining marks of the scripts we draw, and the general-purpose combining blocks a stray text
// could pile onto one letter.
constexpr std::pair<char32_t, char32_t> kCombiningMarks[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0900, 0x0903}, {0x093A, 0x093C}, {0x093E, 0x094F}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0B82, 0x0B82}, {0x0BBE, 0x0BC2}, {0x0BC6, 0x0BC8}, {0x0BCA, 0x0BCD}, {0x0BD7, 0x0BD7},
    {0x1AB0, 0x1AFF}, {0x1CD0, 0x1CD2}, {0x1CD4, 0x1CE8}, {0x1CED, 0x1CED}, {0x1CF4, 0x1CF4}, {0x1CF7, 0x1CF9},
    {0x1DC0, 0x1DFF}, {0x20D0, 0x20F0}, {0xA8E0, 0xA8F1}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

// Where a line may be cut: the start of each letter that is not a mark, and the end.
std::vector<std::size_t> letterStarts(std::string_view s) {
  // For a letter of one byte, a mark of two and another letter of one, the result is 0, 3, 4: no
  // cut can part the mark from its letter.
  std::vector<std::size_t> starts;
  for (const CodePoint& c : decode(s))
    if (!TextShaper::isCombiningMark(c.value)) starts.push_back(c.begin);
  starts.push_back(s.size());
  return starts;
}

// Characters a font need not have for its run to count as covered.
bool ignorable(char32_t cp) {
  // Spaces, joiners and variation selectors draw no shape of their own, so lacking one is no
  // reason to turn a font down.
  return cp == ' ' || cp == 0xA0 || (cp >= 0x200B && cp <= 0x200D) || cp == 0x2060 || (cp >= 0xFE00 && cp <= 0xFE0F) ||
         cp == '\t';
}

bool covers(const std::string& fontName, std::string_view text, int pixelSize) {
  TTF_Font* f = Fonts::get(fontName, pixelSize);
  if (!f) return false;
  for (const CodePoint& c : decode(text))
    if (!ignorable(c.value) && !Fonts::provides(f, c.value)) return false;
  return true;
}

const char* fontOfScript(Script s) {
  switch (s) {
    case Script::Tamil:
      return Fonts::kTamil;
    case Script::Devanagari:
      return Fonts::kDevanagari;
    default:
      return Fonts::kLatin;
  }
}

void prepareFont(TTF_Font* f, Script script, const TextStyle& style) {
  // Both settings stay on the font object, and one font may serve runs of several scripts, so this
  // runs before each measuring and each drawing. If the two differed, the widths would not match
  // the glyphs.
  TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
  TTF_SetFontScriptName(f, style.shapeScripts ? TextShaper::scriptName(script) : "Latn");
}

int runWidth(const TextRun& run, const TextStyle& style) {
  TTF_Font* f = Fonts::get(run.font, style.pixelSize);
  // A run without a font or text, or one that fails to measure, takes no room in its line.
  if (!f || run.text.empty()) return 0;
  prepareFont(f, run.script, style);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, run.text.c_str(), &w, &h) != 0) return 0;
  return w;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Runs one step past the last character to collect the final piece. An empty string gives one
  // empty piece, so the result is never empty, and neighbouring separators give empty pieces
  // between them. The pieces are views into `s`, which must outlive them.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

Script TextShaper::scriptOf(char32_t cp) {
  if ((cp >= 0x0B80 && cp <= 0x0BFF) || (cp >= 0x11FC0 && cp <= 0x11FFF)) return Script::Tamil;
  if ((cp >= 0x0900 && cp <= 0x097F) || (cp >= 0xA8E0 && cp <= 0xA8FF) || (cp >= 0x1CD0 && cp <= 0x1CFF))
    return Script::Devanagari;
  if (cp < 0x80) {
    const bool letter = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
    // Digits, spaces and punctuation belong to no script of their own; splitByScript lets them
    // join their neighbours.
    return letter ? Script::Latin : Script::Common;
  }
  if ((cp >= 0xA0 && cp <= 0xBF) || cp == 0xD7 || cp == 0xF7 || (cp >= 0x0300 && cp <= 0x036F) ||
      (cp >= 0x2000 && cp <= 0x206F) || (cp >= 0x20A0 && cp <= 0x20CF) || (cp >= 0xFE00 && cp <= 0xFE0F) ||
      cp == 0x25CC || cp == 0xFFFD)
    return Script::Common;
  // Whatever is not listed counts as Latin, so each character ends up with some font to try.
  return Script::Latin;
}

std::vector<std::pair<Script, std::string>> TextShaper::splitByScript(std::string_view text) {
  const std::vector<CodePoint> cps = decode(text);
  std::vector<Script> scripts(cps.size());
  Script current = Script::Common;
  // First pass, forwards: a common character joins the script before it, so a number or space
  // inside a sentence does not split its run.
  for (std::size_t i = 0; i < cps.size(); ++i) {
    Script s = scriptOf(cps[i].value);
    if (s == Script::Common) s = current;
    scripts[i] = s;
    current = s;
  }
  // Leading common characters take the first script that follows them.
  Script next = Script::Common;
  // Second pass, backwards, for what had no script before it: in "1. abc" the first three
  // characters become Latin and the whole is one run. Text with no letters at all stays Common.
  for (std::size_t i = cps.size(); i-- > 0;) {
    if (scripts[i] == Script::Common) {
      scripts[i] = next;
    } else {
      next = scripts[i];
    }
  }
  std::vector<std::pair<Script, std::string>> runs;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    // Bytes are copied as they stand, malformed ones included, so the runs joined together give
    // the text back exactly.
    const std::string_view bytes = text.substr(cps[i].begin, cps[i].end - cps[i].begin);
    if (runs.empty() || runs.back().first != scripts[i]) runs.emplace_back(scripts[i], std::string());
    runs.back().second.append(bytes);
  }
  return runs;
}

std::string TextShaper::languageFont(TextLanguage language) {
  switch (language) {
    case TextLanguage::Tamil:
      return Fonts::kTamil;
    case TextLanguage::Hindi:
      return Fonts::kDevanagari;
    default:
      return Fonts::kLatin;
  }
}

const char* TextShaper::scriptName(Script script) {
  // These are the four-letter ISO 15924 codes that SDL_ttf takes for a script.
  switch (script) {
    case Script::Tamil:
      return "Taml";
    case Script::Devanagari:
      return "Deva";
    case Script::Common:
      return "Zyyy";
    default:
      return "Latn";
  }
}

std::string TextShaper::fontFor(Script script, std::string_view run, const TextStyle& style) {
  // The order of choice is the style's font, or the language's when none is named, and then the
  // script's own font. Each must have every letter of the run, so one missing letter moves the
  // whole run to the next font.
  const std::string preferred = style.font.empty() ? languageFont(style.language) : style.font;
  if (covers(preferred, run, style.pixelSize)) return preferred;
  const std::string own = fontOfScript(script);
  if (own != preferred && covers(own, run, style.pixelSize)) return own;
  // Nothing has every letter: the font meant for the script shows what it can.
  return Fonts::get(own, style.pixelSize) ? own : preferred;
}

TextLine TextShaper::shapeLine(std::string_view text, const TextStyle& style) {
  TextLine line;
  for (auto& [script, part] : splitByScript(text)) {
    std::string font = fontFor(script, part, style);
    if (!line.runs.empty() && line.runs.back().font == font && line.runs.back().script == script) {
      line.runs.back().text += part;
    } else {
      line.runs.push_back({std::move(part), std::move(font), script, 0});
    }
  }
  for (TextRun& r : line.runs) {
    // Measured only once the runs are complete, since shaping depends on neighbouring letters.
    r.width = runWidth(r, style);
    line.width += r.width;
  }
  return line;
}

bool TextShaper::isCombiningMark(char32_t cp) {
  for (const auto& [first, last] : kCombiningMarks)
    if (cp >= first && cp <= last) return true;
  return false;
}

std::string_view TextShaper::withinBounds(std::string_view text, std::string& cut) {
  std::size_t letters = 0;
  int marks = 0;
  // Decodes step by step instead of all at once, so a huge text is read only as far as the limit.
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint c = decodeAt(text, i);
    if (isCombiningMark(c.value)) {
      // Counts marks since the last letter, or since the start when none came before. The cut
      // falls before the first mark too many.
      if (++marks > kMaxMarksPerLetter) {
        cut = "more than " + std::to_string(kMaxMarksPerLetter) + " combining marks on one letter";
        return text.substr(0, i);
      }
    } else {
      // Tested when a further letter begins, so the last letter allowed still keeps its marks.
      if (letters == kMaxCharacters) {
        cut = "longer than " + std::to_string(kMaxCharacters) + " characters";
        return text.substr(0, i);
      }
      ++letters;
      marks = 0;
    }
    i = c.end;
  }
  return text;
}

namespace {

std::vector<TextLine> breakLines(std::string_view text, const TextStyle& style, int wrapWidth) {
  std::vector<TextLine> lines;
  std::string cleaned(text);
  // Leaves only the newline of a CR LF pair, so no stray control character reaches the font.
  std::erase(cleaned, '\r');
  for (std::string_view paragraph : split(cleaned, '\n')) {
    const std::vector<std::string_view> words = split(paragraph, ' ');
    std::string current(words.front());
    for (std::size_t i = 1; i < words.size(); ++i) {
      std::string candidate = current + " " + std::string(words[i]);
      // The whole candidate is shaped each time, because joining words can change fonts and
      // shapes. If "aa bb" fits and "aa bb cc" does not, the next line starts with "cc" and the
      // space between is dropped. A single word wider than the limit stays whole, and a width of 0
      // breaks at newlines only.
      if (wrapWidth > 0 && !current.empty() && TextShaper::shapeLine(candidate, style).width > wrapWidth) {
        lines.push_back(TextShaper::shapeLine(current, style));
        current = std::string(words[i]);
      } else {
        current = std::move(candidate);
      }
    }
    // Runs for an empty paragraph too, so blank lines keep their place.
    lines.push_back(TextShaper::shapeLine(current, style));
  }
  return lines;
}

void measure(TextLayout& out, const TextStyle& style) {
  std::set<std::string> fonts;
  out.width = 0;
  for (const TextLine& l : out.lines) {
    out.width = std::max(out.width, l.width);
    for (const TextRun& r : l.runs) fonts.insert(r.font);
  }
  // Blank lines have no runs, so the metrics come from the font the style would try first.
  if (fonts.empty()) fonts.insert(style.font.empty() ? TextShaper::languageFont(style.language) : style.font);
  int ascent = 0, descent = 0, skip = 0;
  // The largest metrics of all fonts in the text serve every line, which keeps the lines evenly
  // spaced when scripts mix.
  for (const std::string& name : fonts) {
    TTF_Font* f = Fonts::get(name, style.pixelSize);
    if (!f) continue;
    ascent = std::max(ascent, TTF_FontAscent(f));
    // SDL_ttf gives the descent as a negative number.
    descent = std::max(descent, -TTF_FontDescent(f));
    skip = std::max(skip, TTF_FontLineSkip(f));
  }
  out.ascent = ascent;
  out.lineStep = std::max(0, int(std::lround(float(skip) * style.lineSpacing)));
  // Ascent and descent count once, the step between each pair of lines: ascent 30, descent 10,
  // step 48 and three lines give 40 + 96 = 136.
  out.height = out.lines.empty() ? 0 : ascent + descent + out.lineStep * int(out.lines.size() - 1);
  // Without any width there is nothing to draw, so blank lines alone take no height.
  if (out.width <= 0) out.height = 0;
}

// The most of the line, cut between letters, that fits the widest picture.
TextLine widestFitting(const TextLine& line, const TextStyle& style) {
  std::string text;
  // Put back together because the cut may fall in any of the runs.
  for (const TextRun& r : line.runs) text += r.text;
  const std::vector<std::size_t> starts = letterStarts(text);
  std::size_t lo = 0, hi = starts.size() - 1;  // starts[lo] fits, starts[hi] does not
  // Halves the gap each time, so a thousand letters need about ten shapings. The caller passes
  // only lines that are too wide, which makes the upper end a true misfit.
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (TextShaper::shapeLine(std::string_view(text).substr(0, starts[mid]), style).width <=
        TextShaper::kMaxPictureSide)
      lo = mid;
    else
      hi = mid;
  }
  return TextShaper::shapeLine(std::string_view(text).substr(0, starts[lo]), style);
}

// Leaves out the lines below the tallest picture, and the end of a line wider than the widest, with
// everything after it.
void fitPicture(TextLayout& out, const TextStyle& style) {
  constexpr int kSide = TextShaper::kMaxPictureSide;
  if (out.width <= kSide && out.height <= kSide) return;
  // Taking the steps off again leaves ascent plus descent: 136 - 96 = 40 in the example of
  // measure.
  const int lineHeight = out.height - out.lineStep * int(out.lines.size() - 1);
  auto cutFor = [&](const char* what) {
    // withinBounds may have written a reason already; this one is added to it.
    out.cut += (out.cut.empty() ? "" : " and ") + std::string(what) + std::to_string(kSide) + " pixels";
  };
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    // The bottom edge of line i. The first line to pass the limit goes, along with those after it.
    if (lineHeight + out.lineStep * int(i) > kSide) {
      out.lines.resize(i);
      cutFor("taller than ");
      break;
    }
    if (out.lines[i].width > kSide) {
      out.lines[i] = widestFitting(out.lines[i], style);
      out.lines.resize(i + 1);
      cutFor("wider than ");
      break;
    }
  }
  // The sizes still describe the lines before the cut, and render refuses a layout above the
  // limit.
  measure(out, style);
}

}  // namespace

TextLayout TextShaper::layout(std::string_view text, const TextStyle& style, int wrapWidth) {
  TextLayout out;
  // Cutting first bounds the work of breaking, which shapes a growing line again for each word.
  out.lines = breakLines(withinBounds(text, out.cut), style, wrapWidth);
  measure(out, style);
  fitPicture(out, style);
  return out;
}

std::shared_ptr<Sprite> TextShaper::render(const TextLayout& layout, const TextStyle& style) {
  if (layout.empty() || layout.width > kMaxPictureSide || layout.height > kMaxPictureSide) return nullptr;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, layout.width, layout.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  // White with no alpha. Text is held in the alpha alone, so a tint can give it any colour and its
  // soft edges pick up no dark fringe.
  SDL_FillRect(canvas, nullptr, 0x00FFFFFFu);
  auto* dst = static_cast<std::uint8_t*>(canvas->pixels);
  for (std::size_t li = 0; li < layout.lines.size(); ++li) {
    const TextLine& line = layout.lines[li];
    // Shared by all runs of the line, so fonts of different heights stand level.
    const int baseline = layout.ascent + int(li) * layout.lineStep;
    // The share of the free room that goes to the left: a line of 60 in a picture of 100 starts at
    // 20 when centred.
    int x = int(std::lround(float(layout.width - line.width) * std::clamp(style.align, 0.f, 1.f)));
    for (const TextRun& run : line.runs) {
      TTF_Font* f = Fonts::get(run.font, style.pixelSize);
      if (!f || run.text.empty()) {
        // A run that cannot be drawn still takes its measured width, so the runs after it stay in
        // place.
        x += run.width;
        continue;
      }
      prepareFont(f, run.script, style);
      SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255});
      // The copy loop reads 32-bit ARGB pixels. A failed conversion leaves null, which the next
      // test catches.
      if (glyphs && glyphs->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(glyphs);
        glyphs = converted;
      }
      if (!glyphs) {
        x += run.width;
        continue;
      }
      // Runs may touch or overlap a little; the stronger coverage wins, so nothing darkens.
      const int top = baseline - TTF_FontAscent(f);
      const auto* src = static_cast<const std::uint8_t*>(glyphs->pixels);
      for (int y = 0; y < glyphs->h; ++y) {
        const int ty = top + y;
        // Glyphs may reach beyond the measured box; rows and columns outside the canvas are
        // skipped, or the loop would write past its memory.
        if (ty < 0 || ty >= canvas->h) continue;
        // Rows lie `pitch` bytes apart, which can be more than four times the width.
        const auto* srow = reinterpret_cast<const std::uint32_t*>(src + y * glyphs->pitch);
        auto* drow = reinterpret_cast<std::uint32_t*>(dst + ty * canvas->pitch);
        for (int gx = 0; gx < glyphs->w; ++gx) {
          const int tx = x + gx;
          if (tx < 0 || tx >= canvas->w) continue;
          const std::uint32_t a = srow[gx] >> 24, have = drow[tx] >> 24;
          if (a > have) drow[tx] = (a << 24) | 0x00FFFFFFu;
        }
      }
      SDL_FreeSurface(glyphs);
      // Moves on by the measured width, not the surface's, so the runs add up to the line width
      // used for aligning.
      x += run.width;
    }
  }
  auto sprite = Sprite::fromSurface(canvas, "text");
  SDL_FreeSurface(canvas);
  return sprite;
}

}  // namespace bw
