/*
 * Pins down the event records that game code sends over the Events bus: the numbers behind their
 * enums, the field each constructor argument lands in and the values WithClip fills in by itself.
 * The first three tests build records and read them back directly, without a bus. The last one
 * registers a Listener's handlers on a bus of its own, raises seven records and compares the lines
 * the handlers wrote, so routing by type and order of delivery are checked together.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/Events.h"
#include "core/GameEndEvent.h"
#include "core/HitEvent.h"
#include "core/LanguageChangeEvent.h"
#include "core/LoadLevelEvent.h"
#include "core/ScoreEvent.h"
#include "core/SoundEvent.h"
#include "core/SpellEvent.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/SceneObject.h"

namespace bw {
namespace {

// The numeric values are what content and saved data are keyed by.
static_assert(static_cast<int>(Spells::None) == 0 && static_cast<int>(Spells::SpeedShoot) == 1 &&
              static_cast<int>(Spells::ScatterShoot) == 2 && static_cast<int>(Spells::BigShoot) == 3);
// Checked while compiling, so reordering the enumerators stops the build instead of failing a
// test.
static_assert(static_cast<int>(SoundEvent::SoundType::SFX) == 0 && static_cast<int>(SoundEvent::SoundType::Music) == 1);
static_assert(static_cast<int>(HitEvent::Type::Spawn) == 0 && static_cast<int>(HitEvent::Type::PowerUp) == 1);

// Clips are only passed along here, never played, so they need no sound data.
std::shared_ptr<AudioClip> makeClip() { return std::make_shared<AudioClip>(); }

TEST(GameEventsTest, WithClipIsFullVolumeNormalPitchAndNoName) {
  using ST = SoundEvent::SoundType;
  // The rows cover both sound types and both fade values; the null row shows that a missing clip
  // is passed on as it is.
  const std::vector<std::tuple<std::shared_ptr<AudioClip>, ST, bool>> cases = {
      {makeClip(), ST::SFX, false}, {makeClip(), ST::Music, true}, {nullptr, ST::SFX, true}};
  for (const auto& [clip, type, fade] : cases) {
    const SoundEvent e = SoundEvent::WithClip(clip, type, fade);
    EXPECT_EQ(e.SoundFileName, "");
    EXPECT_EQ(e.SoundClip, clip);
    EXPECT_EQ(e.Type, type);
    EXPECT_EQ(e.FadeClip, fade);
    EXPECT_EQ(e.SoundVolume, 1.f);
    EXPECT_EQ(e.SoundPitch, 1.f);
  }
}

TEST(GameEventsTest, ConstructorsTakeTheirArgumentsInOrder) {
  const auto clip = makeClip();
  // Volume and pitch are neighbouring floats, so they get different values: swapped parameters
  // would compile but fail below. Neither is 1, the value WithClip uses.
  const SoundEvent spell("spell-activate", SoundEvent::SoundType::Music, clip, 0.4f, 1.5f, true);
  EXPECT_EQ(spell.SoundFileName, "spell-activate");
  EXPECT_EQ(spell.Type, SoundEvent::SoundType::Music);
  EXPECT_EQ(spell.SoundClip, clip);
  EXPECT_EQ(spell.SoundVolume, 0.4f);
  EXPECT_EQ(spell.SoundPitch, 1.5f);
  EXPECT_TRUE(spell.FadeClip);

  // The two records differ in both fields, so a constructor that ignored an argument would fail on
  // one of them.
  const GameEndEvent win(true, "");
  const GameEndEvent loss(false, "Scorpion (2)");
  EXPECT_TRUE(win.wonGame);
  EXPECT_TRUE(win.killerName.empty());
  EXPECT_FALSE(loss.wonGame);
  EXPECT_EQ(loss.killerName, "Scorpion (2)");

  SpellEvent spellEvent(Spells::ScatterShoot, true);
  EXPECT_EQ(spellEvent.powerType, Spells::ScatterShoot);
  spellEvent.powerUp = false;
  EXPECT_FALSE(spellEvent.powerUp);

  EXPECT_EQ(ScoreEvent(250).scoreAmount, 250);
  EXPECT_EQ(LoadLevelEvent("").level, "");
}

TEST(GameEventsTest, HitEventCarriesTheBubbleAndForgetsItWhenItIsGone) {
  auto bubble = std::make_unique<SceneObject>("Bubble");
  const HitEvent hit(HitEvent::Type::Spawn, nullptr, bubble.get());
  EXPECT_EQ(hit.eventType, HitEvent::Type::Spawn);
  EXPECT_EQ(hit.bubble.get(), bubble.get());
  // The event does not own the bubble. Its reference must turn null when the object dies, so that
  // whoever still holds the event can test it before use.
  bubble.reset();
  EXPECT_TRUE(hit.bubble == nullptr);
}

// Every record travels the bus by its own type and arrives with its fields as sent.
struct Listener {
  // One list for all handlers, in order of delivery; separate lists would lose the order between
  // event types.
  std::vector<std::string> heard;
  // to_string turns the bool into a number, so a loss to "Fly" is written as "end 0 Fly".
  void OnEnd(const GameEndEvent& e) { heard.push_back("end " + std::to_string(e.wonGame) + " " + e.killerName); }
  void OnSpell(const SpellEvent& e) {
    heard.push_back("spell " + std::to_string(static_cast<int>(e.powerType)) + " " + std::to_string(e.powerUp));
  }
  void OnSound(const SoundEvent& e) { heard.push_back("sound " + e.SoundFileName); }
  void OnLoad(const LoadLevelEvent& e) { heard.push_back("load '" + e.level + "'"); }
  void OnLanguage(const LanguageChangeEvent&) { heard.push_back("language"); }
};

TEST(GameEventsTest, RecordsTravelTheBusByTheirOwnType) {
  Events bus;
  Listener l;
  // The handler's parameter type selects the events it receives, so one object can register for
  // five types.
  bus.AddListener(&l, &Listener::OnEnd);
  bus.AddListener(&l, &Listener::OnSpell);
  bus.AddListener(&l, &Listener::OnSound);
  bus.AddListener(&l, &Listener::OnLoad);
  bus.AddListener(&l, &Listener::OnLanguage);

  bus.Raise(ScoreEvent(10));  // nobody listens for these two
  bus.Raise(HitEvent(HitEvent::Type::Spawn, nullptr, nullptr));
  bus.Raise(GameEndEvent(false, "Fly"));
  bus.Raise(SpellEvent(Spells::BigShoot, true));
  bus.Raise(SoundEvent("soap-pickup-1", SoundEvent::SoundType::SFX, nullptr, 1.f, 1.f, false));
  bus.Raise(LoadLevelEvent(""));
  bus.Raise(LanguageChangeEvent());
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(l.heard,
            (std::vector<std::string>{"end 0 Fly", "spell 3 1", "sound soap-pickup-1", "load ''", "language"}));
}

}  // namespace
}  // namespace bw
