/*
 * Plays the end screen from its real template and checks its timeline: the entrance of header,
 * board and buttons, the count of score and villagers, the stars and the farewell after the last
 * level. SetUp leaves the screen inactive; show writes the result into the game state, activates
 * the screen and then fills it in, and runTo steps the clock to a moment counted from there.
 * Sounds and level requests are caught by event listeners, so tests compare what was raised and
 * when rather than listening to the audio device.
 */
#include "hud/GameEndUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "core/SoundEvent.h"
#include "hud/Counter.h"
#include "platform/audio/AudioClip.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/io/Comfort.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiLayout.h"
#include "support/Harness.h"

namespace bw {
namespace {

using Type = SoundEvent::SoundType;

// One sound event as it was raised. A sound is asked for either by file name or by clip; the clip
// pointer is kept just to be compared with the screen's own clips.
struct Heard {
  std::string name;
  Type type;
  const AudioClip* clip;
  float pitch;
  bool fade;
  double at;  // seconds since the screen was shown
};

// The game's own end screen template inside a canvas, shown the way the HUD shows it at a level's
// end, with every sound and level request it raises noted.
class GameEndUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameConfig::RestoreStartValuesForTesting();
    // A fixed seed keeps whatever is drawn from Random the same on each run.
    Random::seed(7);
    Content::install(h.engine(), {BW_CONTENT_DIR});
    SceneObject& canvas = h.make("Canvas");
    canvas.addComponent<Canvas>();
    // The canvas is off while the template is instantiated, so the screen does not wake before it
    // has been switched off itself. Once the canvas is on again, the screen object alone is
    // inactive, ready for show.
    canvas.setActive(false);
    ObjectTemplate tmpl = Engine::current().resources().loadTemplate("GameEndUI");
    ASSERT_TRUE(tmpl);
    SceneObject* made = h.engine().instantiate(tmpl, &canvas);
    ASSERT_NE(made, nullptr);
    made->setActive(false);
    canvas.setActive(true);
    screenObject = made;
    screen = made->component<GameEndUI>();
    ASSERT_NE(screen, nullptr);
    // The two listeners are registered under different keys, the fixture and the counter's
    // address, and TearDown has to remove both, since their lambdas hold the fixture's pointer.
    Events::instance().AddListener<SoundEvent>(this, [this](const SoundEvent& e) {
      sounds.push_back({e.SoundFileName, e.Type, e.SoundClip.get(), e.SoundPitch, e.FadeClip, now()});
    });
    Events::instance().AddListener<LoadLevelEvent>(&loadRequests, [this](const LoadLevelEvent&) { ++loadRequests; });
  }
  void TearDown() override {
    Events::instance().RemoveListener(this);
    Events::instance().RemoveListener(&loadRequests);
    GameConfig::RestoreStartValuesForTesting();
    Engine::current().resources().setRoots({});
  }

  // The end of a level: the result in the game state, then the screen shown and filled in.
  void show(bool won, int score, int saved, int villagers, int chapter = 0, int level = 0) {
    GameConfig::Score = score;
    GameConfig::VillagersSaved = saved;
    // Despite its name this holds the number of villagers in the level, the 5 in "Villagers Saved:
    // 4/5"; the factor on the score comes from the stars.
    GameConfig::Multiplier = villagers;
    GameConfig::CurrentChapter = chapter;
    GameConfig::CurrentLevel = level;
    GameConfig::GameWon = won;
    // Taken before the screen wakes, so that its delays and the times in the tests count from the
    // same moment.
    shownAt = h.engine().time().time();
    // The screen has to be active before SetContent, the order in which the HUD shows it too.
    screenObject->setActive(true);
    screen->SetContent(won);
  }
  double now() { return h.engine().time().time() - shownAt; }
  // Steps on to `seconds` after the screen was shown.
  void runTo(double seconds) {
    while (now() < seconds - 1e-6) h.step();
  }

  SceneObject& at(const std::string& path) {
    SceneObject* o = screenObject->findChild(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  Text& label(const std::string& path) { return *at("Wrapper/Board/" + path).component<Text>(); }
  float groupAlpha(const std::string& path) { return at(path).component<CanvasGroup>()->alpha; }
  // Sounds of one type in the order raised; withClip picks those that carry a clip, and false
  // those asked for by file name.
  std::vector<Heard> heard(Type type, bool withClip) const {
    std::vector<Heard> out;
    for (const Heard& s : sounds)
      if (s.type == type && (s.clip != nullptr) == withClip) out.push_back(s);
    return out;
  }
  // Star pops are told from other sounds by the identity of their clip, as they are raised with a
  // clip rather than looked up by name.
  std::vector<Heard> starPops() const {
    std::vector<Heard> out;
    for (const Heard& s : sounds)
      if (s.clip && s.clip == screen->StarPopSound.get()) out.push_back(s);
    return out;
  }

  test::Harness h;
  SceneObject* screenObject = nullptr;
  GameEndUI* screen = nullptr;
  std::vector<Heard> sounds;
  int loadRequests = 0;
  double shownAt = 0;
};

TEST_F(GameEndUITest, AWonLevelCountsTheMultipliedScoreTheVillagersAndItsStars) {
  show(true, 1250, 4, 5);  // 4 of 5 villagers: two stars, the score times three
  ASSERT_EQ(heard(Type::SFX, false).size(), 1u);
  EXPECT_EQ(heard(Type::SFX, false)[0].name, "level-won");
  EXPECT_TRUE(heard(Type::Music, true).empty());
  EXPECT_FALSE(at("Wrapper/Header/GameOver").isActive());
  EXPECT_TRUE(at("Wrapper/Header/Super!").isActive());
  EXPECT_TRUE(at("Wrapper/Buttons/Next").isActive());
  EXPECT_EQ(label("VillagersMultiplier/English").text, "Villagers Saved: 0/5");
  // Each star is a pair of images: even indices are the frames, odd ones the fills that the count
  // animates.
  ASSERT_EQ(screen->stars().size(), 6u);

  // The board grows in first; the count starts when it is done.
  runTo(1.75);
  EXPECT_FALSE(screen->animatingScore());
  EXPECT_FALSE(at("Wrapper/Board/ScoreWrap/English").isActive());
  runTo(1.85);
  EXPECT_TRUE(screen->animatingScore());
  EXPECT_TRUE(at("Wrapper/Board/ScoreWrap/English").isActive());
  // The factor is the stars plus one: 1250 times 3 is 3750 for two stars. The full total is known
  // as the count starts, while the label is still running up to it.
  EXPECT_FLOAT_EQ(screen->totalScore(), 3750);
  runTo(2.9);
  const std::string midway = label("ScoreWrap/English").text;
  ASSERT_EQ(midway.rfind("Score: ", 0), 0u) << midway;
  // The number begins after the seven characters of "Score: "; a value strictly between 0 and the
  // total proves that the label counts up instead of jumping.
  const int counted = std::stoi(midway.substr(7));
  EXPECT_GT(counted, 0);
  EXPECT_LT(counted, 3750);
  EXPECT_FLOAT_EQ(groupAlpha("Wrapper/Board/ScoreWrap"), 1);

  runTo(3.9);
  EXPECT_EQ(label("ScoreWrap/English").text, "Score: 3750");
  // The multiplied total is written back to the game state by the end of the count, and the
  // villagers' row appears once the score is done.
  EXPECT_EQ(GameConfig::Score, 3750);
  EXPECT_FALSE(screen->animatingScore());
  EXPECT_TRUE(at("Wrapper/Board/VillagersMultiplier/English").isActive());

  runTo(7);
  EXPECT_EQ(label("VillagersMultiplier/English").text, "Villagers Saved: 4/5");
  EXPECT_EQ(screen->villagerCount(), 4);
  EXPECT_FLOAT_EQ(groupAlpha("Wrapper/Board/VillagersMultiplier"), 1);
  // Two stars filled, the third left empty; their pops rise in pitch, 0.7 s apart.
  EXPECT_FLOAT_EQ(screen->stars()[1]->fillAmount, 1);
  EXPECT_FLOAT_EQ(screen->stars()[3]->fillAmount, 1);
  EXPECT_FLOAT_EQ(screen->stars()[5]->fillAmount, 0);
  auto pops = starPops();
  ASSERT_EQ(pops.size(), 2u);
  EXPECT_FLOAT_EQ(pops[0].pitch, 1);
  EXPECT_FLOAT_EQ(pops[1].pitch, 1.5f);
  EXPECT_NEAR(pops[1].at - pops[0].at, 0.7, 0.05);
  // The celebration has grown in.
  ASSERT_FALSE(screen->bubbles().empty());
  ASSERT_FALSE(screen->bubbleStars().empty());
  for (const auto& b : screen->bubbles()) EXPECT_NEAR(b->transform().localScale().x, 1, 1e-3) << b->name();
  for (const auto& s : screen->bubbleStars()) EXPECT_NEAR(s->transform().localScale().x, 1, 1e-3) << s->name();
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(GameEndUITest, ALostLevelShowsNoCelebrationAndCountsTheScoreAsItStands) {
  show(false, 800, 2, 6);
  ASSERT_EQ(heard(Type::SFX, false).size(), 1u);
  EXPECT_EQ(heard(Type::SFX, false)[0].name, "level-lost");
  EXPECT_TRUE(at("Wrapper/Header/GameOver").isActive());
  EXPECT_FALSE(at("Wrapper/Header/Super!").isActive());
  EXPECT_FALSE(at("Wrapper/Buttons/Next").isActive());
  EXPECT_TRUE(at("Wrapper/Buttons/Retry").isActive());
  EXPECT_FALSE(at("Wrapper/Final").isActive());
  // Eight seconds is past the point where a won level has finished its celebration, so what is
  // still at zero here was never started.
  runTo(8);
  EXPECT_EQ(label("ScoreWrap/English").text, "Score: 800");
  EXPECT_EQ(GameConfig::Score, 800);
  EXPECT_EQ(label("VillagersMultiplier/English").text, "Villagers Saved: 2/6");
  for (const auto& b : screen->bubbles()) EXPECT_EQ(b->transform().localScale().x, 0) << b->name();
  for (const auto& s : screen->bubbleStars()) EXPECT_EQ(s->transform().localScale().x, 0) << s->name();
  for (int i : {1, 3, 5}) EXPECT_EQ(screen->stars()[std::size_t(i)]->fillAmount, 0);
  EXPECT_TRUE(starPops().empty());
  EXPECT_EQ(h.warnings(), 0);
}

// The buttons the screen shows stand as one row centred under the board: two after a loss, three
// after a win, the same distance apart.
TEST_F(GameEndUITest, TheButtonsShownStandCentredUnderTheBoard) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    // The framework has already run SetUp once, so each pass tears that level down and builds a
    // new one. The list of sounds is cleared by hand because SetUp leaves it alone.
    TearDown();
    sounds.clear();
    SetUp();
    show(won, 100, 1, 3);
    runTo(3);
    const auto board = UiLayout::worldCorners(at("Wrapper/Board"));
    const float middle = (board[0].x + board[2].x) / 2;
    std::vector<float> centres;
    for (const char* name : {"Menu", "Retry", "Next"}) {
      SceneObject& button = at(std::string("Wrapper/Buttons/") + name);
      if (!button.isActiveInTree()) continue;
      const auto c = UiLayout::worldCorners(button);
      // Corners 0 and 2 are opposite ones, so their mean is the centre.
      centres.push_back((c[0].x + c[2].x) / 2);
    }
    ASSERT_EQ(centres.size(), won ? 3u : 2u);
    // The middle of the outermost centres is tested, which works for both rows: three buttons
    // stand at -280, 0 and 280 from the middle, two at -140 and 140.
    EXPECT_NEAR((centres.front() + centres.back()) / 2, middle, 0.5f) << "the row is centred";
    for (std::size_t i = 1; i < centres.size(); ++i) EXPECT_NEAR(centres[i] - centres[i - 1], 280, 0.5f);
  }
}

TEST_F(GameEndUITest, TheLastLevelSaysFarewellAndPlaysTheVictoryMusicWonOrLost) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    TearDown();
    sounds.clear();
    SetUp();
    show(won, 100, 3, 3, GameEndUI::kFinalChapter, GameEndUI::kFinalLevel);
    EXPECT_EQ(heard(Type::SFX, false).at(0).name, won ? "level-won-end" : "level-lost-end");
    auto music = heard(Type::Music, true);
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].clip, screen->VictoryMusic.get());
    EXPECT_TRUE(music[0].fade);
    EXPECT_FALSE(at("Wrapper/Buttons/Next").isActive());
    EXPECT_EQ(at("Wrapper/Final").isActive(), won);
    // After a win the buttons stay invisible until the farewell is over; after a loss there is no
    // farewell, so they can be used from the start.
    EXPECT_FLOAT_EQ(groupAlpha("Wrapper/Buttons"), won ? 0 : 1);
    if (!won) continue;
    SceneObject& hero = at("Wrapper/Final/Korvanel");
    runTo(5.2);
    // The figure has risen by 5.2 s and is gone by 7.25 s. The buttons are still invisible at that
    // point and are fully shown by 8.1 s.
    EXPECT_NEAR(hero.transform().localPosition().y, GameEndUI::kFarewellRiseY, 1);
    runTo(7.25);
    EXPECT_NEAR(hero.transform().localPosition().y, GameEndUI::kFarewellLeaveY, 1e-2);
    EXPECT_FLOAT_EQ(groupAlpha("Wrapper/Buttons"), 0);
    runTo(8.1);
    EXPECT_FLOAT_EQ(groupAlpha("Wrapper/Buttons"), 1);
  }
}

TEST_F(GameEndUITest, ThreeStarsFillInTurnWithRisingPops) {
  show(true, 10, 5, 5);
  runTo(8);
  for (int i : {1, 3, 5}) EXPECT_FLOAT_EQ(screen->stars()[std::size_t(i)]->fillAmount, 1) << i;
  for (int i : {0, 2, 4}) EXPECT_FLOAT_EQ(screen->stars()[std::size_t(i)]->fillAmount, 1) << "frames stay whole";
  auto pops = starPops();
  ASSERT_EQ(pops.size(), 3u);
  EXPECT_FLOAT_EQ(pops[0].pitch, 1);
  EXPECT_FLOAT_EQ(pops[1].pitch, 1.5f);
  EXPECT_FLOAT_EQ(pops[2].pitch, 2);
  // Three stars multiply by four: 10 becomes 40.
  EXPECT_EQ(GameConfig::Score, 40);
}

TEST_F(GameEndUITest, OtherLanguagesUseTheirOwnLabelsWithoutTheEnglishWords) {
  const struct {
    int language;
    const char* name;
  } kCases[] = {{1, "Tamil"}, {2, "Hindi"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // The language is set before the screen is shown, because filling it in picks the label to
    // write to. SetUp has just put the start values back, so it cannot be set any earlier.
    GameConfig::CurrentLanguage = c.language;
    show(true, 30, 1, 3);
    EXPECT_EQ(screen->scoreText(), &label(std::string("ScoreWrap/") + c.name));
    // These labels hold the bare number, with no words before it. One of three villagers gives one
    // star, so the score of 30 ends as 60.
    EXPECT_EQ(label(std::string("VillagersMultiplier/") + c.name).text, "0/3");
    runTo(6);
    EXPECT_EQ(label(std::string("ScoreWrap/") + c.name).text, "60");
    EXPECT_EQ(label(std::string("VillagersMultiplier/") + c.name).text, "1/3");
    EXPECT_FALSE(at("Wrapper/Board/ScoreWrap/English").isActive());
  }
}

TEST_F(GameEndUITest, NothingToCountStillEndsTheCountAndShowsTheVillagers) {
  show(true, 0, 0, 4);
  // The count would start at about 1.8 s, when the board is in; with nothing to add it must be
  // over right away and still hand on to the villagers' row.
  runTo(1.9);
  EXPECT_EQ(label("ScoreWrap/English").text, "") << "a score of 0 is never written";
  EXPECT_FALSE(screen->animatingScore());
  EXPECT_TRUE(at("Wrapper/Board/VillagersMultiplier/English").isActive());
  runTo(3.0);
  EXPECT_EQ(label("VillagersMultiplier/English").text, "Villagers Saved: 0/4");
  // The repeating call that counts villagers must stop by itself even when there are none to
  // count, or it would go on for as long as the screen lives.
  EXPECT_FALSE(screen->isCallPending(&GameEndUI::SetVillagersText));
}

TEST_F(GameEndUITest, ALevelIsLeftOnceHoweverOftenItsButtonsArePressed) {
  show(false, 500, 1, 2);
  runTo(3);
  screen->Restart();
  screen->LoadLevel();
  EXPECT_EQ(GameConfig::Score, 0);
  EXPECT_EQ(loadRequests, 1);
  // Leaving switches the whole button group off, besides the check that ignores repeated calls.
  EXPECT_FALSE(at("Wrapper/Buttons").component<CanvasGroup>()->interactable);
  // The scene switch takes a while; a second press meanwhile asks for nothing more.
  GameConfig::Score = 70;
  screen->Restart();
  screen->LoadLevel();
  EXPECT_EQ(loadRequests, 1);
  EXPECT_EQ(GameConfig::Score, 70);
}

TEST_F(GameEndUITest, TheHeaderBoardAndButtonsComeInOneAfterAnother) {
  show(true, 10, 1, 1);
  auto scale = [&](const char* path) { return at(path).transform().localScale().x; };
  EXPECT_EQ(scale("Wrapper/Header"), 0);
  EXPECT_EQ(scale("Wrapper/Board"), 0);
  for (const char* b : {"Wrapper/Buttons/Menu", "Wrapper/Buttons/Retry", "Wrapper/Buttons/Next"})
    EXPECT_EQ(scale(b), 0);
  const struct {
    const char* path;
    double start;  // seconds after the screen shows
    double end;
  } kCases[] = {{"Wrapper/Header", 0.1, 1.1},
                {"Wrapper/Board", 0.8, 1.8},
                {"Wrapper/Buttons/Menu", 1.0, 1.6},
                {"Wrapper/Buttons/Retry", 1.6, 2.2},
                {"Wrapper/Buttons/Next", 2.2, 2.8}};
  // The cases are sorted by start because runTo only moves forward. Each part is looked at 0.02 s
  // before its start, when it must still be at scale 0, and 0.1 s after it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    runTo(c.start - 0.02);
    EXPECT_EQ(scale(c.path), 0);
    runTo(c.start + 0.1);
    EXPECT_GT(scale(c.path), 0);
  }
  runTo(3);
  for (const auto& c : kCases) EXPECT_NEAR(scale(c.path), 1, 1e-4) << c.path;
  // The decoration stars shake as they grow in.
  runTo(2.7);
  for (const auto& star : screen->bubbleStars()) EXPECT_TRUE(Tween::isTweening(*star)) << star->name();
}

// The widest any of the end screen's parts grows while it comes in, the celebration's bubbles and
// stars included; and when the count of the score began.
struct Entrance {
  float widest = 0;
  // Stays negative until the count is first seen running, so that later frames do not overwrite
  // the moment.
  double countFrom = -1;
};

class GameEndUIComfortTest : public GameEndUITest {
 public:
  Entrance enter(bool reduced) {
    // Set before the screen is shown, so that it holds for the whole entrance.
    Comfort::setReducedMotion(reduced);
    show(true, 1250, 4, 5);
    Entrance e;
    std::vector<SceneObject*> parts = {&at("Wrapper/Header"), &at("Wrapper/Board"), &at("Wrapper/Buttons/Menu"),
                                       &at("Wrapper/Buttons/Retry"), &at("Wrapper/Buttons/Next")};
    for (const auto& b : screen->bubbles()) parts.push_back(b.get());
    for (const auto& b : screen->bubbleStars()) parts.push_back(b.get());
    // The scales are sampled after every frame, since a part that swells past its size is back at
    // 1 by the end and a single look then would miss it.
    while (now() < 7) {
      h.step();
      for (SceneObject* o : parts) e.widest = std::max(e.widest, o->transform().localScale().x);
      if (e.countFrom < 0 && screen->animatingScore()) e.countFrom = now();
    }
    for (SceneObject* o : parts) EXPECT_NEAR(o->transform().localScale().x, 1, 1e-3) << o->name() << " comes to rest";
    // The setting is global and would otherwise carry over into the tests that follow.
    Comfort::reset();
    return e;
  }
};

TEST_F(GameEndUIComfortTest, WithFullMotionThePartsSwellPastTheirSizeAsTheyPopIn) {
  const Entrance e = enter(false);
  EXPECT_GT(e.widest, 1.05f);
  EXPECT_NEAR(e.countFrom, 1.8, 0.05);
}

TEST_F(GameEndUIComfortTest, WithReducedMotionThePartsGrowStraightToTheirSizeOnTheSameBeat) {
  const Entrance e = enter(true);
  // The small margin is for rounding; the same entrance with full motion exceeds 1.05.
  EXPECT_LE(e.widest, 1.001f);
  EXPECT_NEAR(e.countFrom, 1.8, 0.05) << "the count still starts when the board is in";
  auto pops = starPops();
  ASSERT_EQ(pops.size(), 2u) << "the stars still pop";
  EXPECT_NEAR(pops[1].at - pops[0].at, 0.7, 0.05);
}

TEST_F(GameEndUITest, TheScoreCountBindingLeavesACountedLabelAsItIs) {
  show(true, 100, 1, 1);
  runTo(5);
  ASSERT_EQ(label("ScoreWrap/English").text, "Score: 400");
  // Binding the counter also applies it. The label shows 400 and the target is 400, so it is not
  // below the target and must not be set back to the start value.
  screen->ScoreCount();
  EXPECT_EQ(Counter::text.get(), screen->scoreText());
  EXPECT_EQ(Counter::score, 400);
  EXPECT_EQ(label("ScoreWrap/English").text, "Score: 400");
  // The counter's state is static and outlives the test, so it must not keep pointing at this
  // screen's label.
  Counter::Reset(0, 0, nullptr);
}

TEST_F(GameEndUITest, AScreenWithoutItsPartsWarnsOnceAndShowsNothing) {
  SceneObject& bare = h.make("Bare End Screen");
  // Kept inactive until the component is added, so that activating it wakes a complete object, as
  // with the real screen.
  bare.setActive(false);
  GameEndUI& broken = bare.addComponent<GameEndUI>();
  bare.setActive(true);
  broken.SetContent(true);
  h.step(200);
  // Both waking and SetContent meet the missing parts, yet one warning is all that may be logged,
  // also over the frames that follow.
  EXPECT_EQ(h.warnings(), 1);
  EXPECT_TRUE(heard(Type::SFX, false).empty());
  EXPECT_FALSE(broken.animatingScore());
}

}  // namespace
}  // namespace bw
