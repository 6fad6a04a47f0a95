// Checks what the build baked into the content folder: pictures at their own size with their
// text drawn, clips that decode to real sound, the fonts, the copied data files, and that a
// sound recipe cannot make the bake do anything but render sound.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kBaked = BW_CONTENT_DIR;
const fs::path kSource = fs::path(BW_SOURCE_DIR) / "content";
// The demo and test scenes' own pictures, baked into a folder of their own.
const fs::path kDemoBaked = BW_DEMO_CONTENT_DIR;
// Lies inside kSource but beside its art folder, so a search of the game's art does not pick up
// the demo's pictures.
const fs::path kDemoSource = kSource / "demo";
const fs::path kSfxScript = fs::path(BW_SOURCE_DIR) / "tools/bake/bake-sfx.sh";

// Binary mode keeps the bytes as they are for comparing copies. A file that cannot be opened reads
// as empty, so a caller that compares two files checks first that they exist.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The extension includes its dot. A missing folder gives an empty list and no error, so callers
// assert that something was found; otherwise their loops would pass without checking anything.
std::vector<fs::path> sourcesWithExtension(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> found;
  if (!fs::exists(folder)) return found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file() && entry.path().extension() == extension) found.push_back(entry.path());
  }
  return found;
}

struct Clip {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved

  // 88200 samples in 2 channels at 44100 make 1 s. A clip that was never decoded has 0 channels
  // and lasts 0 s, which avoids dividing by zero.
  double seconds() const { return channels ? double(samples.size()) / channels / sampleRate : 0.0; }
  double rms() const {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    // An empty clip counts as silence, where 0 divided by 0 would give a NaN.
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
  }
};

::testing::AssertionResult decode(const fs::path& file, Clip& clip) {
  // libsndfile reads the format field even when opening for reading, and wants it zero for files
  // that describe themselves.
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) return ::testing::AssertionFailure() << file << ": " << sf_strerror(nullptr);
  clip.sampleRate = info.samplerate;
  clip.channels = info.channels;
  clip.samples.resize(std::size_t(info.frames) * info.channels);
  sf_count_t got = sf_readf_float(sf, clip.samples.data(), info.frames);
  sf_close(sf);
  // Cut to the frames really decoded, so a file that breaks off early cannot reach its expected
  // length on the zeros left in the buffer.
  clip.samples.resize(std::size_t(got) * info.channels);
  return ::testing::AssertionSuccess();
}

// The value of attribute `name` in an element's opening tag, or "" when it has none.
std::string attribute(const std::string& tag, const std::string& name) {
  // The leading space keeps width from matching inside stroke-width. It is also why svgSize turns
  // line breaks and tabs into spaces before it looks for attributes.
  const std::string key = " " + name + "=\"";
  std::size_t at = tag.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  std::size_t close = tag.find('"', at);
  return close == std::string::npos ? std::string() : tag.substr(at, close - at);
}

// The pixel size rsvg renders at: the root element's width and height, or its viewBox.
bool svgSize(const fs::path& svg, int& width, int& height) {
  std::string text = readFile(svg);
  std::size_t open = text.find("<svg");
  // Without an svg element the search starts at npos and finds nothing either, so both results are
  // tested together before the tag is cut out.
  std::size_t close = text.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return false;
  std::string tag = text.substr(open, close - open);
  for (char& c : tag) {
    if (std::isspace(static_cast<unsigned char>(c))) c = ' ';
  }
  // atof gives 0 for empty text, so a missing width or height leads to the viewBox below.
  double w = std::atof(attribute(tag, "width").c_str()), h = std::atof(attribute(tag, "height").c_str());
  if (w <= 0 || h <= 0) {
    std::istringstream box(attribute(tag, "viewBox"));
    double x = 0, y = 0;
    // The viewBox holds left, top, width and height: from 0 0 600 200 the size is 600 by 200.
    if (!(box >> x >> y >> w >> h)) return false;
  }
  // Part of a pixel still needs a whole one, so 99.2 becomes 100.
  width = int(std::ceil(w));
  height = int(std::ceil(h));
  return width > 0 && height > 0;
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Converts whatever the PNG holds to RGBA32, which SDL lays out as the bytes R, G, B, A on any
// machine, so opaquePixels can take alpha from the fourth byte. The result is null if loading or
// converting fails.
SurfacePtr loadRgba(const fs::path& png) {
  SurfacePtr loaded(IMG_Load(png.c_str()), SDL_FreeSurface);
  if (!loaded) return {nullptr, SDL_FreeSurface};
  return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
}

// The area must lie inside the picture, as nothing is clipped here. Counting from an alpha of 200
// leaves out the faint pixels along smoothed edges.
int opaquePixels(const SDL_Surface& rgba, const SDL_Rect& area) {
  int count = 0;
  const auto* pixels = static_cast<const Uint8*>(rgba.pixels);
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      // Rows are pitch bytes apart, which may be more than width * 4. With a pitch of 2400, pixel
      // (10, 2) has its alpha at 2 * 2400 + 10 * 4 + 3 = 4843.
      if (pixels[y * rgba.pitch + x * 4 + 3] >= 200) ++count;
    }
  }
  return count;
}

// Starts the picture and font libraries once for the whole suite, since every test only reads
// baked files and needs no state of its own.
class BakedContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // IMG_Init returns the formats that are ready as bits, so the PNG bit is tested by itself.
    ASSERT_NE(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, 0) << IMG_GetError();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  }
  static void TearDownTestSuite() {
    TTF_Quit();
    IMG_Quit();
  }
};

TEST_F(BakedContent, EveryPictureIsBakedAtItsOwnSize) {
  std::vector<std::pair<fs::path, fs::path>> svgs;  // with the baked folder of its content
  for (const auto& svg : sourcesWithExtension(kSource / "art", ".svg")) svgs.emplace_back(svg, kBaked);
  // Taken before the demo's pictures are added, so the two assertions below show that both sets
  // have pictures.
  const std::size_t own = svgs.size();
  for (const auto& svg : sourcesWithExtension(kDemoSource / "art", ".svg")) svgs.emplace_back(svg, kDemoBaked);
  ASSERT_GT(own, 0u);
  ASSERT_GT(svgs.size(), own);
  for (const auto& [svg, baked] : svgs) {
    SCOPED_TRACE(svg.string());
    // Each path is taken relative to its own content folder: content/demo/art/Test/a.svg becomes
    // art/Test/a.png under the demo's baked folder, without the demo part.
    fs::path png = baked / fs::relative(svg, baked == kBaked ? kSource : kDemoSource);
    png.replace_extension(".png");
    int width = 0, height = 0;
    ASSERT_TRUE(svgSize(svg, width, height)) << "no size on the root element";
    SurfacePtr image = loadRgba(png);
    ASSERT_TRUE(image) << png << ": " << IMG_GetError();
    EXPECT_EQ(image->w, width);
    EXPECT_EQ(image->h, height);
    EXPECT_GT(opaquePixels(*image, {0, 0, image->w, image->h}), 0) << "nothing was drawn";
  }
}

// The titles are letters on a transparent ground with a few bubbles near the corners, so opaque
// pixels in the middle of the picture can only be the word itself.
TEST_F(BakedContent, TitleWordsAreDrawnInEveryLanguage) {
  for (const char* name : {"title-en-us", "title-in-ta", "title-in-hi"}) {
    SCOPED_TRACE(name);
    SurfacePtr image = loadRgba(kDemoBaked / "art/Test" / (std::string(name) + ".png"));
    ASSERT_TRUE(image) << IMG_GetError();
    ASSERT_EQ(image->w, 600);
    ASSERT_EQ(image->h, 200);
    const SDL_Rect word{150, 50, 300, 100};
    const SDL_Rect ground{150, 0, 300, 12};  // above the letters: must stay clear
    // The area holds 300 * 100 = 30000 pixels, so more than 12000 of them must be opaque.
    EXPECT_GT(opaquePixels(*image, word), word.w * word.h * 2 / 5);
    EXPECT_EQ(opaquePixels(*image, ground), 0);
  }
}

// The menu's sign shows the game's name in the player's language; a word wider than its picture
// is cut at the sides, so the outermost columns of every form stay clear.
TEST_F(BakedContent, TheMenuTitleFitsItsPictureInEveryLanguage) {
  for (const char* name : {"title-en-us", "title-in-ta", "title-in-hi"}) {
    SCOPED_TRACE(name);
    SurfacePtr image = loadRgba(kBaked / "art/Title" / (std::string(name) + ".png"));
    ASSERT_TRUE(image) << IMG_GetError();
    // Checked before the edges, because an empty picture would have clear edges too.
    EXPECT_GT(opaquePixels(*image, {0, 0, image->w, image->h}), 0) << "nothing was drawn";
    const int edge = 4;
    EXPECT_EQ(opaquePixels(*image, {0, 0, edge, image->h}), 0) << "cut at the left";
    EXPECT_EQ(opaquePixels(*image, {image->w - edge, 0, edge, image->h}), 0) << "cut at the right";
  }
}

TEST_F(BakedContent, ClipsDecodeToAudibleSound) {
  struct Case {
    const char* clip;
    int channels;
    double minSeconds, maxSeconds;
  };
  // At four beats to the bar, 16 bars are 64 beats, and 64 / 132 * 60 is about 29 s, which leaves
  // up to 11 s for the ring-out.
  const Case cases[] = {
      {"audio/Music/test-theme.ogg", 2, 25.0, 40.0},  // 16 bars at 132 beats a minute, plus the ring-out
      {"audio/SFX/pop-1.ogg", 1, 0.05, 0.5},
      {"audio/SFX/obstacle.ogg", 1, 0.05, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clip);
    Clip clip;
    ASSERT_TRUE(decode(kBaked / c.clip, clip));
    EXPECT_EQ(clip.sampleRate, 44100);
    EXPECT_EQ(clip.channels, c.channels);
    EXPECT_GE(clip.seconds(), c.minSeconds);
    EXPECT_LE(clip.seconds(), c.maxSeconds);
    EXPECT_GT(clip.rms(), 0.02);
  }
}

TEST_F(BakedContent, EveryScoreAndRecipeHasAClip) {
  // The paths are worked out from the sources, so a score or recipe without a clip fails when it
  // is decoded. Only the file name is kept, so a source in a subfolder is still expected directly
  // under Music or SFX.
  std::vector<fs::path> clips;
  for (const auto& abc : sourcesWithExtension(kSource / "audio/Music", ".abc"))
    clips.push_back(kBaked / "audio/Music" / abc.filename().replace_extension(".ogg"));
  for (const auto& sox : sourcesWithExtension(kSource / "audio/SFX", ".sox"))
    clips.push_back(kBaked / "audio/SFX" / sox.filename().replace_extension(".ogg"));
  ASSERT_GE(clips.size(), 3u);
  for (const auto& path : clips) {
    SCOPED_TRACE(path.string());
    Clip clip;
    ASSERT_TRUE(decode(path, clip));
    EXPECT_GT(clip.seconds(), 0.0);
    // Far below the 0.02 asked of the clips listed by name: it tells sound from silence and allows
    // for quiet effects.
    EXPECT_GT(clip.rms(), 0.001);
  }
}

TEST_F(BakedContent, FontsAreCopiedWithTheirScripts) {
  struct Case {
    const char* file;
    Uint32 probe;  // a letter the font must carry
  };
  const Case cases[] = {
      {"NotoSans-Regular.ttf", U'B'},
      {"NotoSansTamil-Regular.ttf", 0x0B95},       // TAMIL LETTER KA
      {"NotoSansDevanagari-Regular.ttf", 0x092C},  // DEVANAGARI LETTER BA
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TTF_Font* font = TTF_OpenFont((kBaked / "fonts" / c.file).c_str(), 24);
    ASSERT_NE(font, nullptr) << TTF_GetError();
    // One letter of the script is enough to tell the right font from another one copied under its
    // name.
    EXPECT_NE(TTF_GlyphIsProvided32(font, c.probe), 0);
    TTF_CloseFont(font);
  }
}

TEST_F(BakedContent, DataFilesAreCopiedAsTheyAre) {
  ASSERT_TRUE(fs::exists(kSource / "text/credits-en-us.txt"));
  for (const char* folder : {"scenes", "templates", "text"}) {
    // The baked folder must be there even when the content has no such folder to copy from.
    EXPECT_TRUE(fs::is_directory(kBaked / folder)) << folder;
    if (!fs::exists(kSource / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
      // Hidden files need not be baked, so they are passed over.
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
      fs::path copy = kBaked / fs::relative(entry.path(), kSource);
      SCOPED_TRACE(copy.string());
      ASSERT_TRUE(fs::exists(copy));
      EXPECT_EQ(readFile(copy), readFile(entry.path()));
    }
  }
  // The demo scenes' files too, but for their index, which also lists the game's scenes.
  int demoFiles = 0;
  for (const char* folder : {"scenes", "templates"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kDemoSource / folder)) {
      if (!entry.is_regular_file() || entry.path().filename().string().starts_with(".")) continue;
      const fs::path rel = fs::relative(entry.path(), kDemoSource);
      if (rel == "scenes/index.json") continue;
      SCOPED_TRACE(rel.string());
      ASSERT_TRUE(fs::exists(kDemoBaked / rel));
      EXPECT_EQ(readFile(kDemoBaked / rel), readFile(entry.path()));
      // Demo files must stay out of the game's own content, so the same relative path may exist
      // only in the demo's folder.
      EXPECT_FALSE(fs::exists(kBaked / rel)) << "a demo file in the game's content";
      ++demoFiles;
    }
  }
  // Makes sure that the loop really compared files, since an empty demo folder would otherwise
  // pass.
  EXPECT_GE(demoFiles, 11);
}

// Runs the recipe script in `dir` with a fixed argument list; returns its exit status.
int runRecipeScript(const fs::path& dir, const std::vector<fs::path>& args, bool checkOnly) {
  // Single quotes make the shell take a path literally, and only a quote in the path itself could
  // end them early, so such a path is reported.
  auto quoted = [](const fs::path& p) {
    EXPECT_EQ(p.string().find('\''), std::string::npos) << "test paths must not hold quotes";
    return "'" + p.string() + "'";
  };
  // Changing into the folder first means that a file created under a relative name lands where
  // canaryExists looks.
  std::string command = "cd " + quoted(dir) + " && bash " + quoted(kSfxScript) + (checkOnly ? " --check" : "");
  for (const auto& arg : args) command += " " + quoted(arg);
  command += " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  // A script ended by a signal has no exit status. The -1 sets it apart from both 0 for accepted
  // and 1 for refused.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test an empty folder of its own. It is removed before use as well, in case an earlier
// run with the same process id left it behind.
class BakedContentRecipe : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bw-recipe-test-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  bool canaryExists() const {
    for (const auto& entry : fs::directory_iterator(dir_)) {
      // Matches by prefix, because the cases use bw-canary with and without an extension.
      if (entry.path().filename().string().starts_with("bw-canary")) return true;
    }
    return false;
  }

  fs::path dir_;
};

TEST_F(BakedContentRecipe, GameRecipesPassTheCheck) {
  auto recipes = sourcesWithExtension(kSource / "audio/SFX", ".sox");
  ASSERT_FALSE(recipes.empty());
  // Shows that the check accepts real recipes; a script that refused everything would pass the
  // tests that follow.
  for (const auto& recipe : recipes) EXPECT_EQ(runRecipeScript(dir_, {recipe}, true), 0) << recipe;
}

TEST_F(BakedContentRecipe, RefusesAnythingButEffectWords) {
  // Some of the texts carry shell syntax, others misuse sox's own arguments, and the last has no
  // effect in it at all.
  const char* cases[] = {
      "synth 0.1 sine 440 ; touch bw-canary",
      "synth 0.1 sine 440 && touch bw-canary",
      "synth 0.1 sine 440 | tee bw-canary",
      "synth 0.1 sine $(touch bw-canary)",
      "synth 0.1 sine `touch bw-canary`",
      "synth 0.1 sine 440 > bw-canary",
      "synth 0.1 sine 'a b'",
      "bw-canary.wav synth 0.1 sine 440",  // a file name first would become sox's output
      "gain -3",                           // no synth length: sox would write forever
      "synth sine 440",
      "synth 0.1 sine 440 : newfile : restart",  // chains more output files
      "synth 0.1 sine 440 noiseprof bw-canary",  // an effect that writes a file
      "synth 0.1 sine 440 spectrogram -o bw-canary.png",
      "synth 0.1 sine 440 gain ../../bw-canary",
      "# nothing but a comment",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    fs::path recipe = dir_ / "case.sox";
    // The stream is a temporary, so the file is written out and closed before the script reads it.
    std::ofstream(recipe) << text << "\n";
    // Exactly 1 is expected, since any other failure, such as 127 when the shell cannot find a
    // command, would not show that the recipe was refused.
    EXPECT_EQ(runRecipeScript(dir_, {recipe}, true), 1);
    EXPECT_FALSE(canaryExists());
  }
}

TEST_F(BakedContentRecipe, BakingATamperedRecipeFailsWithoutSideEffects) {
  fs::path fixture = fs::path(BW_SOURCE_DIR) / "tests/fixtures/bake/shell-injection.sox";
  ASSERT_TRUE(fs::exists(fixture));
  fs::path out = dir_ / "out.ogg";
  // Without the check option the script takes the recipe and the output path, so the refusal is
  // tested on the way to a real bake.
  EXPECT_EQ(runRecipeScript(dir_, {fixture, out}, false), 1);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(canaryExists());
  // The recipe lies outside this folder, so it must be wholly empty. That also catches temporary
  // files whose names canaryExists would not match.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0) << "left files behind";
}

}  // namespace
