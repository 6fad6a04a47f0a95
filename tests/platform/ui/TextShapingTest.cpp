#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextShaper.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw::test {
namespace {

// The coverage of a rendered text, one byte per pixel, rows from the top.
struct Ink {
  int w = 0, h = 0;
  std::vector<std::uint8_t> a;
  std::uint8_t at(int x, int y) const { return a[std::size_t(y * w + x)]; }
  long total() const {
    long n = 0;
    for (auto v : a) n += v;
    return n;
  }
};

Ink inkOf(const std::shared_ptr<Sprite>& s) {
  Ink ink;
  if (!s || !s->surface()) return ink;
  const SDL_Surface* surf = s->surface();
  ink.w = surf->w;
  ink.h = surf->h;
  ink.a.resize(std::size_t(ink.w * ink.h));
  for (int y = 0; y < ink.h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surf->pixels) + y * surf->pitch);
    for (int x = 0; x < ink.w; ++x) ink.a[std::size_t(y * ink.w + x)] = std::uint8_t(row[x] >> 24);
  }
  return ink;
}

struct Match {
  int x = -1;
  long misfit = std::numeric_limits<long>::max();
};

// Where `part` (rendered alone, same font and size, so the same height) sits best inside `whole`:
// the horizontal offset with the least difference in coverage.
Match find(const Ink& whole, const Ink& part) {
  Match best;
  if (part.h != whole.h || part.w > whole.w) return best;
  for (int x = 0; x + part.w <= whole.w; ++x) {
    long d = 0;
    for (int y = 0; y < part.h && d < best.misfit; ++y)
      for (int i = 0; i < part.w; ++i) d += std::abs(int(whole.at(x + i, y)) - int(part.at(i, y)));
    if (d < best.misfit) best = {x, d};
  }
  return best;
}

class TextShapingTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::current().resources().setRoots({BW_CONTENT_DIR}); }
  void TearDown() override {
    Fonts::closeAll();
    Engine::current().resources().setRoots({});
  }

  Ink render(const std::string& text, TextLanguage language, bool shaped = true) {
    TextStyle s;
    s.language = language;
    s.pixelSize = 48;
    s.shapeScripts = shaped;
    return inkOf(TextShaper::render(TextShaper::layout(text, s, 0), s));
  }

  Harness h;
};

struct LanguageCase {
  const char* name;
  TextLanguage language;
  const char* font;
  std::string text;
  // The text's grapheme clusters, each drawn alone to be found again in the whole.
  std::vector<std::string> clusters;
};

std::vector<LanguageCase> languageCases() {
  return {
      {"English", TextLanguage::English, Fonts::kLatin, "Pop", {"P", "o", "p"}},
      // "Tamil": the vowel sign of mi sits on its consonant, the virama of zh above it.
      {"Tamil", TextLanguage::Tamil, Fonts::kTamil, "தமிழ்", {"த", "மி", "ழ்"}},
      // "Namaste": the last cluster is a conjunct of s and t with the e sign on top.
      {"Hindi", TextLanguage::Hindi, Fonts::kDevanagari, "नमस्ते", {"न", "म", "स्ते"}},
  };
}

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class TextInLanguage : public TextShapingTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(TextInLanguage, RendersInItsScriptsFontWithTheClustersInReadingOrder) {
  const LanguageCase& c = GetParam();
  TextStyle s;
  s.language = c.language;
  s.pixelSize = 48;
  const TextLayout layout = TextShaper::layout(c.text, s, 0);
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].runs.size(), 1u);
  EXPECT_EQ(layout.lines[0].runs[0].font, c.font);

  const Ink whole = render(c.text, c.language);
  ASSERT_GT(whole.w, 0);
  ASSERT_GT(whole.total(), 0);
  int previous = -1;
  for (const std::string& cluster : c.clusters) {
    const Ink part = render(cluster, c.language);
    ASSERT_GT(part.total(), 0) << cluster;
    const Match m = find(whole, part);
    EXPECT_GT(m.x, previous) << cluster << " is out of order";
    // Found for real, not just the least bad place: most of its ink lines up.
    EXPECT_LT(m.misfit, part.total() / 3) << cluster;
    previous = m.x;
  }
  EXPECT_EQ(h.warnings(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, TextInLanguage, ::testing::ValuesIn(languageCases()),
                         [](const auto& each) { return std::string(each.param.name); });

// Vowel signs written after their consonant but drawn before it: without the script set for
// shaping, the letters come out in the order of the code points instead.
struct ReorderCase {
  const char* name;
  TextLanguage language;
  std::string text;
  std::string consonant;
};

void PrintTo(const ReorderCase& c, std::ostream* os) { *os << c.name; }

class ReorderedVowelSign : public TextShapingTest, public ::testing::WithParamInterface<ReorderCase> {};

TEST_P(ReorderedVowelSign, IsDrawnLeftOfItsConsonant) {
  const ReorderCase& c = GetParam();
  const Ink consonant = render(c.consonant, c.language);
  const Ink shaped = render(c.text, c.language);
  const Ink unshaped = render(c.text, c.language, false);
  const Match inShaped = find(shaped, consonant), inUnshaped = find(unshaped, consonant);
  EXPECT_GE(inShaped.x, shaped.w / 5) << "the vowel sign should come first";
  EXPECT_LT(inShaped.misfit, consonant.total() / 3);
  EXPECT_EQ(inUnshaped.x, 0) << "code point order puts the consonant first";
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReorderedVowelSign,
                         ::testing::Values(ReorderCase{"HindiI", TextLanguage::Hindi, "कि", "क"},
                                           ReorderCase{"TamilE", TextLanguage::Tamil, "கெ", "க"},
                                           ReorderCase{"TamilO", TextLanguage::Tamil, "கொ", "க"}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(TextShapingTest, ConjunctsJoinIntoOneNarrowerGlyph) {
  // k + virama + ss is the single letter ksha; unshaped it is three glyphs side by side.
  const Ink shaped = render("क्ष", TextLanguage::Hindi), unshaped = render("क्ष", TextLanguage::Hindi, false);
  ASSERT_GT(shaped.total(), 0);
  EXPECT_LT(shaped.w, unshaped.w);
  // Neither does ksha contain the k it is built from, as it would if the letters stood apart.
  const Ink k = render("क", TextLanguage::Hindi);
  EXPECT_GT(find(shaped, k).misfit, k.total() / 3);
  EXPECT_LT(find(unshaped, k).misfit, k.total() / 10);
}

TEST_F(TextShapingTest, MixedTextIsCutIntoRunsOfOneScriptEach) {
  TextStyle s;
  s.pixelSize = 40;
  const TextLine line = TextShaper::shapeLine("Score 120 மதிப்பெண் अंक", s);
  ASSERT_EQ(line.runs.size(), 3u);
  EXPECT_EQ(line.runs[0].text, "Score 120 ");
  EXPECT_EQ(line.runs[0].font, Fonts::kLatin);
  EXPECT_EQ(line.runs[1].text, "மதிப்பெண் ");
  EXPECT_EQ(line.runs[1].font, Fonts::kTamil);
  EXPECT_EQ(line.runs[2].script, Script::Devanagari);
  EXPECT_EQ(line.runs[2].font, Fonts::kDevanagari);
  for (const TextRun& r : line.runs) EXPECT_GT(r.width, 0) << r.text;
  // Digits at the start of a line take the script that follows them.
  EXPECT_EQ(TextShaper::splitByScript("12 அ").front().first, Script::Tamil);
}

TEST_F(TextShapingTest, LinesWrapAtSpacesToFitTheWidth) {
  TextStyle s;
  s.pixelSize = 40;
  s.language = TextLanguage::Tamil;
  const std::string text = "வணக்கம் குமிழி விளையாட்டு வணக்கம்";
  const int oneLine = TextShaper::layout(text, s, 0).width;
  const TextLayout wrapped = TextShaper::layout(text, s, oneLine / 2);
  ASSERT_GE(wrapped.lines.size(), 2u);
  for (const TextLine& l : wrapped.lines) EXPECT_LE(l.width, oneLine / 2);
  EXPECT_EQ(wrapped.height, TextShaper::layout("அ", s, 0).height + wrapped.lineStep * int(wrapped.lines.size() - 1));
  // A word longer than the width stays whole on a line of its own.
  EXPECT_EQ(TextShaper::layout("Bubblewake", s, 10).lines.size(), 1u);
  // Line breaks in the text always break.
  EXPECT_EQ(TextShaper::layout("a\nb\n", s, 0).lines.size(), 3u);
}

TEST_F(TextShapingTest, AMissingFontWarnsOnceAndTheScriptsOwnFontDrawsInstead) {
  TextStyle s;
  s.font = "NoSuchFont";
  s.pixelSize = 40;
  const TextLayout first = TextShaper::layout("நன்றி thanks", s, 0);
  const TextLayout again = TextShaper::layout("நன்றி thanks", s, 0);
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_TRUE(h.log().contains("NoSuchFont"));
  ASSERT_EQ(first.lines[0].runs.size(), 2u);
  EXPECT_EQ(first.lines[0].runs[0].font, Fonts::kTamil);
  EXPECT_EQ(first.lines[0].runs[1].font, Fonts::kLatin);
  EXPECT_GT(inkOf(TextShaper::render(again, s)).total(), 0);
}

TEST(TextLabelTest, DrawsInItsRectangleAndRendersAgainOnlyWhenTheTextChanges) {
  UiFixture f(540, 960, true);
  Canvas& c = f.canvas();
  SceneObject& o = f.ui("Label", c, {0, 0}, {800, 120});
  auto& label = o.addComponent<Text>();
  label.text = "नमस्ते";
  label.fontSize = 60;
  label.alignment = Alignment::MiddleCenter;
  f.h().step();
  // Half the reference size: the label covers 400 x 60 pixels round the centre.
  EXPECT_GT(f.count(70, 450, 470, 510, UiFixture::bright), 200);
  EXPECT_EQ(f.count(0, 0, 540, 440, UiFixture::lit), 0);
  EXPECT_EQ(f.count(0, 520, 540, 960, UiFixture::lit), 0);
  const int renders = label.renderCount();

  label.color = {1, 0.5f, 0.5f, 1};
  f.h().step(3);
  EXPECT_EQ(label.renderCount(), renders);
  label.text = "வணக்கம்";
  f.h().step();
  EXPECT_EQ(label.renderCount(), renders + 1);
  EXPECT_GT(f.count(70, 450, 470, 510, UiFixture::lit), 200);
  EXPECT_EQ(f.h().warnings(), 0);
}

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kAcute = "\xCC\x81";  // U+0301, a combining accent

std::string layoutText(const TextLayout& l) {
  std::string out;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    if (i) out += '\n';
    for (const TextRun& r : l.lines[i].runs) out += r.text;
  }
  return out;
}

struct BoundCase {
  const char* name;
  std::string text;
  std::string kept;
  const char* cut;  // part of the bound's name; empty when all of the text stays
};

// The case as the test list prints it.
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class TextCharacterBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(TextCharacterBounds, KeepTheTextUpToTheBoundAndNameIt) {
  const BoundCase& c = GetParam();
  std::string cut;
  const std::string_view kept = TextShaper::withinBounds(c.text, cut);
  EXPECT_EQ(kept.size(), c.kept.size());
  EXPECT_TRUE(kept == c.kept);
  if (*c.cut)
    EXPECT_NE(cut.find(c.cut), std::string::npos) << cut;
  else
    EXPECT_EQ(cut, "");
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextCharacterBounds,
    ::testing::Values(
        BoundCase{"Short", "Score 120 மதிப்பெண் अंक", "Score 120 மதிப்பெண் अंक", ""},
        BoundCase{"AtTheBound", std::string(4096, 'x'), std::string(4096, 'x'), ""},
        BoundCase{"OnePast", std::string(4097, 'x'), std::string(4096, 'x'), "4096 characters"},
        BoundCase{"AMegabyte", std::string(1 << 20, 'x'), std::string(4096, 'x'), "4096 characters"},
        // Counted in characters, and the cut never splits the bytes of one.
        BoundCase{"WideCharacters", repeat("த", 5000), repeat("த", 4096), "4096 characters"},
        BoundCase{"MalformedBytes", std::string(5000, '\xff'), std::string(4096, '\xff'), "4096 characters"},
        // The last letter keeps its marks; the cut comes before the next letter.
        BoundCase{"LastLetterKeepsItsMarks", std::string(4095, 'x') + "e" + repeat(kAcute, 3) + "z",
                  std::string(4095, 'x') + "e" + repeat(kAcute, 3), "4096 characters"},
        BoundCase{"TamilVowelSignsAreMarksWithinTheBound", repeat("மீ", 4096), repeat("மீ", 4096), ""},
        BoundCase{"MarksUpToTheBound", "a" + repeat(kAcute, 16) + "b", "a" + repeat(kAcute, 16) + "b", ""},
        BoundCase{"TooManyMarksOnALetter", "a" + repeat(kAcute, 100000) + "b", "a" + repeat(kAcute, 16),
                  "16 combining marks"},
        BoundCase{"MarksWithoutALetter", repeat(kAcute, 40), repeat(kAcute, 16), "16 combining marks"}),
    [](const auto& each) { return std::string(each.param.name); });

TEST_F(TextShapingTest, ALineWiderThanThePictureIsCutBetweenLettersWithTheRestLeftOut) {
  TextStyle s;
  s.pixelSize = 40;
  const std::string text = repeat("bubble" + kAcute, 300) + "\nsecond line";
  for (int wrapWidth : {0, 800}) {
    SCOPED_TRACE(wrapWidth);
    const TextLayout l = TextShaper::layout(text, s, wrapWidth);
    EXPECT_NE(l.cut.find("wider than 4096 pixels"), std::string::npos) << l.cut;
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_LE(l.width, 4096);
    EXPECT_GT(l.width, 4096 - 60) << "as much as fits";
    const std::string kept = layoutText(l);
    EXPECT_EQ(text.compare(0, kept.size(), kept), 0);
    EXPECT_NE(text.substr(kept.size(), 2), kAcute) << "an accent parted from its letter";
    const auto picture = TextShaper::render(l, s);
    ASSERT_NE(picture, nullptr);
    EXPECT_LE(picture->width(), 4096);
  }
  EXPECT_EQ(h.warnings(), 0) << "the label warns, not the shaper";
}

TEST_F(TextShapingTest, LinesBelowThePictureAreLeftOut) {
  TextStyle s;
  s.pixelSize = 40;
  const TextLayout l = TextShaper::layout(repeat("line\n", 300), s, 0);
  EXPECT_NE(l.cut.find("taller than 4096 pixels"), std::string::npos) << l.cut;
  EXPECT_LT(l.lines.size(), 300u);
  EXPECT_LE(l.height, 4096);
  EXPECT_GT(l.height + l.lineStep, 4096) << "as many lines as fit";
  EXPECT_LE(TextShaper::render(l, s)->height(), 4096);

  // Lines drawn over each other take no more room, so only the character bound applies.
  s.lineSpacing = 0;
  EXPECT_EQ(TextShaper::layout(repeat("line\n", 300), s, 0).cut, "");
}

TEST_F(TextShapingTest, TextTallerThanThePictureOnOneLineShowsNothing) {
  TextStyle s;
  s.pixelSize = 5000;
  const TextLayout l = TextShaper::layout("Pop", s, 0);
  EXPECT_NE(l.cut.find("taller"), std::string::npos) << l.cut;
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(TextShaper::render(l, s), nullptr);

  // A layout made by hand beyond the bounds is not drawn either.
  TextLayout handMade = TextShaper::layout("Pop", TextStyle{}, 0);
  handMade.width = 5000;
  EXPECT_EQ(TextShaper::render(handMade, TextStyle{}), nullptr);
}

TEST(TextLabelBoundsTest, ALabelCutByABoundWarnsOnceNamingItAndShowsTheStart) {
  UiFixture f(540, 960, true);
  Canvas& c = f.canvas();
  SceneObject& o = f.ui("Credits", c, {0, 0}, {800, 120});
  auto& label = o.addComponent<Text>();
  label.text = std::string(5000, 'w');
  label.wrap = false;
  f.h().step(3);
  ASSERT_EQ(f.h().warnings(), 1);
  const std::string warning = f.h().log().messages(LogLevel::Warning)[0];
  EXPECT_NE(warning.find("\"Credits\""), std::string::npos) << warning;
  EXPECT_NE(warning.find("longer than 4096 characters and wider than 4096 pixels"), std::string::npos) << warning;
  const auto picture = label.rendered(0.5f, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_LE(picture->width(), 4096);

  label.text = "a" + repeat(kAcute, 1000);
  f.h().step(2);
  EXPECT_EQ(f.h().warnings(), 1) << "one warning per label";
  label.text = "fits";
  f.h().step();
  EXPECT_EQ(f.h().warnings(), 1);
}

}  // namespace
}  // namespace bw::test
