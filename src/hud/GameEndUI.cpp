/*
 * Plays the end-of-level screen as a chain of animations. onEnable binds the parts and starts the
 * entrance; SetContent, called after it, hides what does not fit the result. When the board has
 * grown in, ScoreMultiplier works out the total, onFrame counts the label up to it and stores it
 * in GameConfig::Score, and VillagerCount then starts the villager count and the star fills side
 * by side. The bubbles run apart from this in their own routine. LoadLevel and Restart lead away
 * from the screen.
 */
#include "hud/GameEndUI.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "core/Events.h"
#include "core/GameConfig.h"
#include "core/LoadLevelEvent.h"
#include "core/SoundEvent.h"
#include "hud/Counter.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/io/Random.h"
#include "platform/loop/Engine.h"
#include "platform/loop/Tween.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace bw {

namespace {

constexpr const char* kHeaderPath = "Wrapper/Header";
constexpr const char* kBoardPath = "Wrapper/Board";
constexpr const char* kButtonsPath = "Wrapper/Buttons";
constexpr const char* kFinalPath = "Wrapper/Final";
// Looked up under the board, not under the root as the paths above are.
constexpr const char* kStarsPath = "Wrapper";
constexpr const char* kHeroPicture = "Korvanel";
constexpr std::size_t kLowerButtonCount = 3;

// Only for language 0 does the code write words before a number: 3 villagers of 10 read "Villagers
// Saved: 3/10" in English and "3/10" otherwise.
bool english() { return GameConfig::CurrentLanguage == 0; }

std::string villagersLine(int count) {
  return std::string(english() ? "Villagers Saved: " : "") + std::to_string(count) + "/" +
         std::to_string(GameConfig::Multiplier);
}

// Scores beyond an int (a huge score times four) stop at the largest one instead of wrapping.
int toScore(double value) {
  // The limits are tested before the cast, because converting an out-of-range value to int is
  // undefined. Totals arrive as float, where the largest int rounds up to 2147483648, one too
  // many; this test catches that as well.
  if (value >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (value <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(value);
}

SceneObject* required(SceneObject& root, const std::string& path) {
  SceneObject* found = root.findChild(path);
  if (!found) Log::warning("The end screen \"" + root.name() + "\" has no \"" + path + "\"");
  return found;
}

// A missing object or one without a CanvasGroup is skipped, so the fade callbacks can pass on
// whatever they hold.
void setGroupAlpha(SceneObject* object, float alpha) {
  if (!object) return;
  if (CanvasGroup* group = object->component<CanvasGroup>()) group->alpha = alpha;
}

std::vector<Ref<SceneObject>> refsOf(const std::vector<SceneObject*>& objects) {
  return std::vector<Ref<SceneObject>>(objects.begin(), objects.end());
}

}  // namespace

void GameEndUI::onEnable() {
  // The sound name is built in pieces: "level-", then "won" or "lost", then "-end" on the final
  // level, so a won final level asks for "level-won-end".
  _sfxFile = "level-";
  _leaving = false;
  SceneObject& root = object();
  SceneObject* board = root.findChild(kBoardPath);
  SceneObject* header = root.findChild(kHeaderPath);
  SceneObject* buttons = root.findChild(kButtonsPath);
  _boardContainer = board;
  _headerContainer = header;
  _buttonsContainer = buttons;
  // All three containers are needed. Returning here also means that the board's entrance never
  // starts, and with it the score, villager and star steps.
  if (!board || !header || !buttons) {
    std::string missing;
    for (auto [found, path] : {std::pair{board, kBoardPath}, {header, kHeaderPath}, {buttons, kButtonsPath}})
      if (!found) missing += std::string(missing.empty() ? "\"" : ", \"") + path + "\"";
    Log::warning("The end screen \"" + root.name() + "\" has no " + missing + "; it shows nothing");
    return;
  }

  _lowerButtons.clear();
  // The position in this list gives a button its role: index 2 is the one hidden after a loss and
  // on the final level. Reordering the buttons in the HUD changes which one that is.
  for (Button* b : buttons->findAllInSubtree<Button>(true)) {
    if (_lowerButtons.size() == kLowerButtonCount) break;
    _lowerButtons.emplace_back(&b->object());
  }
  if (_lowerButtons.size() < kLowerButtonCount)
    Log::warning("The end screen \"" + root.name() + "\" has " + std::to_string(_lowerButtons.size()) + " of its " +
                 std::to_string(kLowerButtonCount) + " buttons");
  // Undoes LockButtons from an earlier showing.
  if (CanvasGroup* group = buttons->component<CanvasGroup>()) group->interactable = true;
  for (const Ref<SceneObject>& b : _lowerButtons) {
    // Full size and switched on is the state the entrance below starts from; an earlier showing
    // may have left index 2 switched off.
    b->transform().setLocalScale(Vector3::one());
    if (!b->isActive()) b->setActive(true);
  }

  // Has to be known before AnimateBubbles starts, which plays the farewell by it.
  _finalLevel = GameConfig::CurrentChapter == kFinalChapter && GameConfig::CurrentLevel == kFinalLevel;
  _sfxFile += GameConfig::GameWon ? "won" : "lost";
  if (GameConfig::GameWon && _finalLevel) {
    _finalContainer = required(root, kFinalPath);
    if (SceneObject* final = _finalContainer.get()) final->setActive(true);
    // The buttons stay transparent during the farewell; AnimateBubbles fades them in after it.
    setGroupAlpha(buttons, 0);
  }
  if (_finalLevel) {
    _sfxFile += "-end";
    Events::instance().Raise(SoundEvent::WithClip(VictoryMusic, SoundEvent::SoundType::Music, true));
  }
  Events::instance().Raise(SoundEvent(_sfxFile, SoundEvent::SoundType::SFX, nullptr, 1, 1, false));

  _bubbles = refsOf(engine().findAllWithTag("GUIBubble"));
  _bubbleStars = refsOf(engine().findAllWithTag("GUIStar"));
  _gameOverImg = header->findChild("GameOver");
  _superImg = header->findChild("Super!");
  // The pictures are kept in the order the search returns them, and star() and the fill steps
  // address them by that index.
  _stars.clear();
  if (SceneObject* starHolder = required(*board, kStarsPath))
    for (Image* image : starHolder->findAllInSubtree<Image>()) _stars.emplace_back(image);

  startRoutine(AnimateBubbles());
  LanguageSetup();

  Tween::scaleFrom(
      *header, {.from = Vector3::zero(), .time = 1, .delay = 0.1f, .ease = Tween::entranceEase(Ease::EaseOutElastic)});
  // The score sequence hangs on this tween's completion, 1.8 seconds in: 0.8 of delay and 1 of
  // growing.
  Tween::scaleFrom(*board, {.from = Vector3::zero(),
                            .time = 1,
                            .delay = 0.8f,
                            .ease = Tween::entranceEase(Ease::EaseOutElastic),
                            .onComplete = TweenCallback::bind(this, &GameEndUI::ScoreMultiplier)});
  Tween::punchRotation(*header, {.amount = {0, 0, -90}, .time = 2});
  // The buttons come in one after another: each takes 0.6 seconds, so the third is in place at
  // 2.8.
  const float buttonDelays[kLowerButtonCount] = {1.f, 1.6f, 2.2f};
  for (std::size_t i = 0; i < kLowerButtonCount; ++i) {
    SceneObject* b = lowerButton(i);
    if (!b) continue;
    if (i == 2 && _finalLevel) {
      b->setActive(false);
      continue;
    }
    Tween::scaleFrom(*b, {.from = Vector3::zero(),
                          .time = 0.6f,
                          .delay = buttonDelays[i],
                          .ease = Tween::entranceEase(Ease::EaseOutElastic)});
  }
}

SceneObject* GameEndUI::lowerButton(std::size_t i) const {
  return i < _lowerButtons.size() ? _lowerButtons[i].get() : nullptr;
}

Image* GameEndUI::star(int index) const {
  // Callers may ask for an index outside the list, such as the one before the first picture; they
  // get null and skip the effect.
  if (index < 0 || std::size_t(index) >= _stars.size()) {
    Log::warning("The end screen \"" + object().name() + "\" has no star picture " + std::to_string(index) +
                 " (it has " + std::to_string(_stars.size()) + ")");
    return nullptr;
  }
  return _stars[std::size_t(index)].get();
}

void GameEndUI::LanguageSetup() {
  // Each label has one child per language, so language 1 gives "ScoreWrap/Tamil". Numbers other
  // than 1 and 2 fall back to English.
  const char* name = GameConfig::CurrentLanguage == 1   ? "Tamil"
                     : GameConfig::CurrentLanguage == 2 ? "Hindi"
                                                        : "English";
  // Cleared first, so a failed lookup leaves an empty Ref and not the label of another language.
  _scoreText = nullptr;
  _villagers = nullptr;
  SceneObject* board = _boardContainer.get();
  if (!board) return;
  for (auto [label, path] : {std::pair{&_scoreText, "ScoreWrap/"}, std::pair{&_villagers, "VillagersMultiplier/"}}) {
    SceneObject* found = required(*board, path + std::string(name));
    Text* text = found ? found->component<Text>() : nullptr;
    if (found && !text) Log::warning("The end screen's \"" + std::string(path) + name + "\" is not a text label");
    *label = text;
  }
}

void GameEndUI::SetContent(bool win) {
  // The target is taken once here; SetVillagersText counts towards this copy.
  _totalVillagers = GameConfig::VillagersSaved;
  if (Text* label = _villagers.get()) label->text = villagersLine(0);
  if (win) {
    // Pictures are only switched off here, never on.
    if (SceneObject* img = _gameOverImg.get()) img->setActive(false);
  } else {
    if (SceneObject* img = _superImg.get()) img->setActive(false);
    if (SceneObject* next = lowerButton(2)) next->setActive(false);
  }
}

Routine GameEndUI::AnimateBubbles() {
  // Decorations pop in a different order each time.
  Random::shuffle(_bubbles);
  Random::shuffle(_bubbleStars);
  for (auto* list : {&_bubbles, &_bubbleStars})
    for (const Ref<SceneObject>& o : *list)
      if (SceneObject* p = o.get()) p->transform().setLocalScale(Vector3::zero());
  // After a loss the routine ends here and the decorations stay at scale zero, out of sight.
  if (!GameConfig::GameWon) co_return;
  co_await wait(1.3);

  if (_finalLevel) {
    SceneObject* final = _finalContainer.get();
    SceneObject* hero = final ? final->findChild(kHeroPicture) : nullptr;
    if (hero) {
      // The delays count from the end of the wait above: the hero rises from 2 to 3.5 seconds,
      // leaves from 4 to 5, and the buttons start to fade in at 6.
      Tween::moveTo(*hero, {.to = {0, kFarewellRiseY, 0}, .time = 1.5f, .delay = 2, .local = true});
      Tween::moveTo(*hero, {.to = {0, kFarewellLeaveY, 0},
                            .time = 1,
                            .delay = 4,
                            .ease = Tween::entranceEase(Ease::EaseInBack),
                            .local = true});
    } else {
      Log::warning("The end screen \"" + object().name() + "\" has no \"" + kFinalPath + "/" + kHeroPicture + "\"");
    }
    Tween::valueTo(object(), {.from = 0, .to = 1, .time = kFadeInTime, .delay = 6}, this, &GameEndUI::FadeButtons);
  }

  for (std::size_t i = 0; i < _bubbles.size(); ++i) {
    // The delay grows with the index while the random factor makes it uneven: bubble 4 with 0.4
    // starts after 0.4 * 4 * 0.5 = 0.8 seconds.
    const float r = Random::range(0.3f, 0.5f);
    if (SceneObject* b = _bubbles[i].get())
      Tween::scaleTo(*b, {.to = Vector3::one(),
                          .time = 1,
                          .delay = r * float(i) * 0.5f,
                          .ease = Tween::entranceEase(Ease::EaseOutElastic)});
  }
  co_await wait(1.3);
  for (std::size_t i = 0; i < _bubbleStars.size(); ++i) {
    const float r = Random::range(0.3f, 0.7f);
    // Checked again after the waits, since the object may be gone by now.
    SceneObject* s = _bubbleStars[i].get();
    if (!s) continue;
    Tween::scaleTo(
        *s,
        {.to = Vector3::one(), .time = 1, .delay = r * float(i), .ease = Tween::entranceEase(Ease::EaseOutElastic)});
    // Uses the same random value as the scaling, so the star starts to turn as it starts to grow.
    Tween::punchRotation(*s, {.amount = {0, 0, 90}, .time = 1.2f, .delay = r * float(i)});
  }
}

void GameEndUI::FadeButtons(float alpha) { setGroupAlpha(_buttonsContainer.get(), alpha); }

void GameEndUI::FadeTextIn(float alpha) { setGroupAlpha(_objToFadeIn.get(), alpha); }

void GameEndUI::LockButtons() {
  // The flag stops LoadLevel and Restart themselves, while the CanvasGroup stops the buttons from
  // taking presses.
  _leaving = true;
  if (SceneObject* buttons = _buttonsContainer.get())
    if (CanvasGroup* group = buttons->component<CanvasGroup>()) group->interactable = false;
}

void GameEndUI::LoadLevel() {
  // The loader takes its time over the next scene; a second press meanwhile would ask again.
  if (_leaving) return;
  LockButtons();
  Events::instance().Raise(LoadLevelEvent(std::string()));
}

void GameEndUI::Restart() {
  // A restart is ignored once LoadLevel has asked for the next scene.
  if (_leaving) return;
  GameConfig::Score = 0;
  GameConfig::Reset();
}

void GameEndUI::ScoreCount() { startRoutine(ScoreCounter(_score, 0, _scoreText)); }

Routine GameEndUI::ScoreCounter(float score, int start, Ref<Text> text) {
  // Counter works on static values, so Reset has to hand over the label before Update can touch
  // it.
  Counter::Reset(toScore(score), start, text);
  Counter::Update();
  co_await wait(3);
}

void GameEndUI::BringInLabel(Text* label, float fromY) {
  SceneObject& shown = label->object();
  shown.setActive(true);
  // FadeTextIn fades whatever is stored here, so it follows the label brought in last. It is the
  // label's parent that moves and fades.
  _objToFadeIn = shown.parent();
  if (SceneObject* wrap = _objToFadeIn.get()) {
    Tween::moveFrom(*wrap, {.from = {0, fromY, 0}, .time = 1, .local = true});
    Tween::valueTo(object(), {.from = 0, .to = 1, .time = kFadeInTime}, this, &GameEndUI::FadeTextIn);
  }
}

void GameEndUI::ScoreMultiplier() {
  Text* label = _scoreText.get();
  if (!label) return;
  // 64 bits hold the product where an int could overflow. A win with 2 stars turns 1500 into 4500;
  // a loss keeps the score as it is.
  std::int64_t total = GameConfig::Score;
  if (GameConfig::GameWon) total *= GameConfig::StarCount() + 1;
  _totalScore = float(total);
  BringInLabel(label, -100);
  _animateScore = true;
}

void GameEndUI::onFrame() {
  if (!_animateScore) return;
  // Exact comparison of floats works here because t is clamped to 1, and the total times 1 is the
  // total itself. The end is noticed on the frame after the label has shown it.
  if (_score == _totalScore) {
    _animateScore = false;
    GameConfig::Score = toScore(_totalScore);
    VillagerCount();
    return;
  }
  _animationTime += engine().time().frameTime();
  const float t = std::clamp(_animationTime * kScoreCountRate, 0.f, 1.f);
  // Computed from the total each time rather than added up, so no rounding error gathers: at t =
  // 0.25 a total of 4000 shows 1000.
  _score = _totalScore * t;
  if (Text* label = _scoreText.get())
    label->text = std::string(english() ? "Score: " : "") + std::to_string(toScore(_score));
}

void GameEndUI::VillagerCount() {
  if (Text* label = _villagers.get()) BringInLabel(label, -200);
  StarsCount();
  callEvery(&GameEndUI::SetVillagersText, kVillagerFirstStep, kVillagerStep);
}

void GameEndUI::SetVillagersText() {
  // One villager per call, and the call after the last one ends the repetition: counting from 0
  // with 2 saved, the calls show 1, then 2, and the third cancels.
  if (_villagerCount == _totalVillagers)
    cancelCalls(&GameEndUI::SetVillagersText);
  else
    ++_villagerCount;
  if (Text* label = _villagers.get()) label->text = villagersLine(_villagerCount);
}

void GameEndUI::StarsCount() {
  _goToStar = kImagesPerStar * GameConfig::StarCount();
  // Without stars no fill may start, since its completion would play the pop for a star that was
  // not earned.
  if (_goToStar == 0) return;
  StartStarFill();
}

void GameEndUI::StartStarFill() {
  Tween::valueTo(
      object(),
      {.from = 0, .to = 1, .time = kStarFillTime, .onComplete = TweenCallback::bind(this, &GameEndUI::OnStarFilled)},
      this, &GameEndUI::FillInStar);
}

void GameEndUI::FillInStar(float fillAmt) {
  // Reads _currentStar on each step of the tween, so OnStarFilled has to advance it before
  // starting the next fill.
  if (Image* filling = star(_currentStar)) filling->fillAmount = fillAmt;
}

void GameEndUI::OnStarFilled() {
  // From index 3 on, each star that fills sounds half a step of pitch value higher than the one
  // before.
  if (_currentStar >= 3) _starAudioPitch += 0.5f;
  Events::instance().Raise(
      SoundEvent(std::string(), SoundEvent::SoundType::SFX, StarPopSound, 1, _starAudioPitch, false));
  // The picture just before the filled one in the list is the one that gets punched.
  if (Image* frame = star(_currentStar - 1)) {
    Tween::punchScale(frame->object(), {.amount = Vector3::one(), .time = 1});
    Tween::punchRotation(frame->object(), {.amount = {0, 0, -90}, .time = 2});
  }
  // Each completed fill starts the next until the earned stars are done. With 2 pictures per star
  // and a first fill at index 1, two stars give _goToStar = 4: index 1 moves on to 3, and 3 < 3
  // stops the chain.
  if (_currentStar < _goToStar - 1) {
    _currentStar += kImagesPerStar;
    StartStarFill();
  }
}

BW_COMPONENT(GameEndUI) {
  d.base<Behaviour>();
  d.field("StarPopSound", &GameEndUI::StarPopSound);
  d.field("VictoryMusic", &GameEndUI::VictoryMusic);
  d.op("SetContent", &GameEndUI::SetContent);
  d.op("LanguageSetup", &GameEndUI::LanguageSetup);
  d.op("FadeButtons", &GameEndUI::FadeButtons);
  d.op("FadeTextIn", &GameEndUI::FadeTextIn);
  d.op("LoadLevel", &GameEndUI::LoadLevel);
  d.op("Restart", &GameEndUI::Restart);
  d.op("ScoreCount", &GameEndUI::ScoreCount);
  d.op("ScoreMultiplier", &GameEndUI::ScoreMultiplier);
  d.op("VillagerCount", &GameEndUI::VillagerCount);
  d.op("SetVillagersText", &GameEndUI::SetVillagersText);
  d.op("StarsCount", &GameEndUI::StarsCount);
  d.op("FillInStar", &GameEndUI::FillInStar);
  d.op("OnStarFilled", &GameEndUI::OnStarFilled);
}

}  // namespace bw
