#include "app/bot/Bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/GameConfig.h"
#include "platform/io/Screen.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiLayout.h"

namespace bw {

namespace {

// The grid of places the hero could hover at, across the screen and up its lower part.
constexpr int kColumns = 33;
constexpr int kRows = 8;
// Frames ahead at which the hero's way and every harmful thing are compared, and how much each
// look counts: the farther ahead, the less sure.
constexpr std::array<int, 7> kLookAhead{0, 4, 8, 14, 20, 30, 42};
constexpr std::array<float, 7> kLookWeight{1.f, 1.f, 1.f, 0.9f, 0.8f, 0.55f, 0.35f};
// World units kept clear between the hero's outline and a harmful one.
constexpr float kClearance = 0.45f;
constexpr float kDanger = 30.f;
// What reaching each thing is worth against the danger above.
constexpr float kVillagerWorth = 3.f;
constexpr float kBossWorth = 3.f;
constexpr float kEnemyWorth = 1.5f;
constexpr float kJuiceWorth = 4.f;
// The hero's follow smoothing, in seconds, as the hero is seen to move.
constexpr float kHeroSmoothing = 0.1f;
// Frames the hero takes to get under a target before its bubble leaves.
constexpr float kReachFrames = 10.f;
// Pixels kept from the screen's edges.
constexpr float kEdge = 8.f;
// The slow-motion test: after this many frames of play and within this many more, for this long.
constexpr int kLiftEarliest = 300;
constexpr int kLiftSpread = 900;
constexpr int kLiftShortest = 6;
constexpr int kLiftSpreadFrames = 30;
// Skill: the latest reaction, in frames, the widest aiming error in world units, how often that
// error changes, and the shortest look ahead, at skill 0.
constexpr float kSlowestReaction = 15.f;
constexpr float kWidestAim = 1.5f;
constexpr int kAimFrames = 50;
constexpr int kShortestLook = 14;
// At the end screen: frames to wait for the buttons to come in, and a tap's length.
constexpr int kEndScreenSettles = 200;
constexpr int kTapFrames = 3;

float gap2d(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// splitmix64: small, and the same numbers on every compiler.
std::uint64_t mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Whether two boxes around a stretch of way, grown by `reach`, can meet at all.
bool mayMeet(Vector3 a0, Vector3 a1, Vector3 b0, Vector3 b1, float reach) {
  return std::max(a0.x, a1.x) + reach >= std::min(b0.x, b1.x) && std::max(b0.x, b1.x) + reach >= std::min(a0.x, a1.x) &&
         std::max(a0.y, a1.y) + reach >= std::min(b0.y, b1.y) && std::max(b0.y, b1.y) + reach >= std::min(a0.y, a1.y);
}

}  // namespace

// How the hero closes in on where the finger puts it, frame by frame: critically damped, as it
// follows the finger. After `frames` frames it is at goal + offset * keep + velocity * carry, for
// the offset and velocity it has now; the same for every goal, so worked out once a frame.
struct Bot::Approach {
  std::array<float, kLookAhead.size()> keep{}, carry{};

  explicit Approach(float frameTime) {
    const float omega = 2.f * frameTime / kHeroSmoothing;  // per frame
    for (std::size_t k = 0; k < kLookAhead.size(); ++k) {
      const float t = float(kLookAhead[k]);
      const float decay = std::exp(-omega * t);
      keep[k] = (1.f + omega * t) * decay;
      carry[k] = t * decay;
    }
  }
};

Bot::Bot(std::uint32_t seed, std::string endButton, float skill)
    : random_(seed),
      endButton_(std::move(endButton)),
      skill_(std::clamp(std::isfinite(skill) ? skill : 1.f, 0.f, 1.f)) {
  const float lack = 1.f - skill_;
  reactionFrames_ = int(std::lround(lack * kSlowestReaction));
  aimError_ = lack * kWidestAim;
  clearance_ = kClearance * (1.f - 0.6f * lack);
  lookFrames_ = kLookAhead.back() - int(std::lround(lack * float(kLookAhead.back() - kShortestLook)));
}

const Sight& Bot::reacting(Sight now) {
  seen_.push_back(std::move(now));
  while (int(seen_.size()) > reactionFrames_ + 1) seen_.pop_front();
  return seen_.front();
}

Vector3 Bot::aimed(Vector3 choice) {
  if (aimError_ <= 0) return choice;
  if (aimLeft_ <= 0) {
    aimLeft_ = kAimFrames;
    const float u = float(next()) / 4294967295.f;  // 0..1
    aimOffset_ = {(2.f * u - 1.f) * aimError_, 0, 0};
  }
  --aimLeft_;
  return choice + aimOffset_;
}

std::uint32_t Bot::next() { return std::uint32_t(mix(random_) >> 32); }

FrameInput Bot::sample(std::int64_t /*frame*/) {
  Engine* engine = Engine::currentOrNull();
  Camera* camera = Camera::mainCamera();
  if (engine == nullptr || camera == nullptr) return lift();
  const Sight s = sight_.look(*engine, *camera);
  noticeLevel(*engine);
  if (s.endScreen) return atEndScreen(*engine);
  endFrames_ = 0;
  if (!s.hero || s.pauseMenu) return lift();
  if (liftLeft_ > 0) {
    --liftLeft_;
    return lift();
  }
  if (s.running() || !targetSet_) {
    choice_ = reactionFrames_ > 0 ? choose(reacting(s)) : choose(s);
    target_ = aimed(choice_);
    targetSet_ = true;
  }
  const Vector2 finger = fingerFor(*camera, target_);
  if (s.overlay) {
    // Time stands still until a finger lands on the overlay's play area: let go, then land.
    if (down_) return lift();
    ++landings_;
    return land(*engine, *camera, finger);
  }
  landings_ = 0;
  ++played_;
  if (played_ == liftAt_) {
    liftLeft_ = liftFrames_ - 1;
    return lift();
  }
  if (!down_) return land(*engine, *camera, finger);
  return press(finger);
}

void Bot::noticeLevel(Engine& engine) {
  const SceneObject* hero = engine.findWithTag("Player");
  const std::uint64_t key = hero ? Ref<const SceneObject>(hero).key() : 0;
  if (key == heroKey_) return;
  heroKey_ = key;
  sight_.forget();
  targetSet_ = false;
  played_ = 0;
  liftAt_ = kLiftEarliest + std::int64_t(next() % kLiftSpread);
  liftFrames_ = kLiftShortest + int(next() % kLiftSpreadFrames);
  liftLeft_ = 0;
  tapFrames_ = 0;
  seen_.clear();
  aimLeft_ = 0;
}

FrameInput Bot::press(Vector2 screen) {
  down_ = true;
  return {{screen}, false};
}

FrameInput Bot::lift() {
  down_ = false;
  return {};
}

FrameInput Bot::land(Engine& engine, const Camera& camera, Vector2 screen) {
  // A landing on a button would press it; one that did not bring play back was not on the
  // overlay's play area. Either way the finger goes to the bottom middle of the view instead,
  // which is play area in every level.
  const UiHit hit = UiEvents::raycast(engine, screen);
  const bool onButton = hit.object != nullptr && UiEvents::targetFor(hit.object, PointerTarget::kPress) != nullptr;
  if (onButton || landings_ > 1) {
    const Camera::PixelRect r = camera.pixelRect();
    screen = {r.x + r.w * 0.5f, r.y + r.h * 0.12f};
  }
  return press(screen);
}

FrameInput Bot::atEndScreen(Engine& engine) {
  ++endFrames_;
  if (endButton_.empty() || endFrames_ < kEndScreenSettles || tapFrames_ >= kTapFrames) return lift();
  SceneObject* hud = engine.find("GameUI");
  SceneObject* button = hud ? hud->findChild("GameEndUI/Wrapper/Buttons/" + endButton_) : nullptr;
  if (button == nullptr || !button->isActiveInTree()) return lift();
  // The finger comes off the play first, so that the tap is a press of its own.
  if (down_ && tapFrames_ == 0) return lift();
  // A button still growing in is not there to be pressed yet.
  const auto corners = UiLayout::worldCorners(*button);
  const Canvas* canvas = UiLayout::canvasOf(*button);
  const float full = UiLayout::size(*button).x * (canvas ? canvas->scaleFactor() : 1.f);
  if (std::fabs(corners[2].x - corners[0].x) < 0.9f * full) return lift();
  const Vector2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
  ++tapFrames_;
  return tapFrames_ < kTapFrames ? press(centre) : lift();
}

Vector2 Bot::fingerFor(const Camera& camera, Vector3 heroTarget) const {
  const Vector3 world{heroTarget.x, heroTarget.y - GameConfig::BubbleOffset, 0};
  const Vector3 screen = camera.worldToScreen(world);
  const Camera::PixelRect r = camera.pixelRect();
  const Screen& shown = camera.object().engine()->screen();
  const float w = float(shown.width()), h = float(shown.height());
  const float left = std::max(kEdge, r.x + kEdge), right = std::min(w - kEdge, r.x + r.w - kEdge);
  const float bottom = std::max(kEdge, r.y + kEdge);
  const float top = std::min(h - kEdge, r.y + r.h * kFingerTop);
  return {std::clamp(screen.x, left, std::max(left, right)), std::clamp(screen.y, bottom, std::max(bottom, top))};
}

Vector3 Bot::choose(const Sight& s) const {
  const float offset = GameConfig::BubbleOffset;
  const float height = s.top - s.bottom;
  const float margin = std::min(s.heroRadius, 0.5f * (s.right - s.left) - 0.1f);
  const float xLow = s.left + margin, xHigh = s.right - margin;
  const float yLow = s.bottom + offset + 0.4f;
  const float yHigh = std::max(yLow, s.bottom + height * kFingerTop + offset - 0.2f);
  // Low on the screen, where the hero started: the most time to see what comes down.
  const float home = std::clamp(s.bottom + offset + 0.11f * height, yLow, yHigh);

  const Approach approach(s.frameTime);
  Vector3 best = s.heroPosition;
  float bestCost = std::numeric_limits<float>::infinity();
  for (int row = 0; row < kRows; ++row) {
    const float y = yLow + (yHigh - yLow) * float(row) / float(kRows - 1);
    for (int column = 0; column < kColumns; ++column) {
      const Vector3 c{xLow + (xHigh - xLow) * float(column) / float(kColumns - 1), y, s.heroPosition.z};
      const float value = cost(s, approach, c, home);
      if (value < bestCost) {
        bestCost = value;
        best = c;
      }
    }
  }
  return best;
}

float Bot::cost(const Sight& s, const Approach& approach, Vector3 c, float home) const {
  const float height = s.top - s.bottom;
  // With nothing to do the hero waits low in the middle, where it can go either way.
  float total = 0.35f * std::max(0.f, c.y - home) + 0.1f * std::max(0.f, home - c.y) +
                0.03f * std::fabs(c.x - 0.5f * (s.left + s.right));
  // Its own last choice, not where its aim put the finger: an aiming error does not add up.
  if (targetSet_) total += 0.08f * gap2d(c, choice_);

  std::array<Vector3, kLookAhead.size()> way;
  const Vector3 from = s.heroPosition - c;
  for (std::size_t k = 0; k < kLookAhead.size(); ++k)
    way[k] = c + from * approach.keep[k] + s.heroVelocity * approach.carry[k];
  const float farthest = float(kLookAhead.back());

  for (const SeenThing& t : s.things) {
    const float reach = s.heroRadius + t.radius + clearance_;
    if (t.harmful() && mayMeet(s.heroPosition, c, t.position, t.position + t.velocity * farthest, reach + 1.f)) {
      for (std::size_t k = 0; k < kLookAhead.size() && kLookAhead[k] <= lookFrames_; ++k) {
        const Vector3 at = t.position + t.velocity * float(kLookAhead[k]);
        const float gap = gap2d(way[k], at) - (s.heroRadius + t.radius);
        if (gap < clearance_) total += kDanger * kLookWeight[k] * ((clearance_ - gap) / clearance_ + (gap < 0 ? 1 : 0));
      }
    }
    if (t.kind == SeenThing::Kind::Juice) {
      const Vector3 at = t.position + t.velocity * 12.f;
      const float gap = gap2d(c, at) - (s.heroRadius + t.radius);
      total -= kJuiceWorth * ((gap < 0 ? 1.f : 0.f) + 0.5f * std::max(0.f, 1.f - gap / 6.f));
    }
    if (t.target()) {
      // Bubbles rise straight up and vanish past the top edge.
      const float above = t.position.y - c.y;
      if (above < 0.3f || t.position.y > s.top) continue;
      const float frames = above / s.bubbleStep + kReachFrames;
      const float lead = std::min(frames, 60.f);
      const Vector3 at = t.position + t.velocity * lead;
      if (at.y > s.top) continue;
      const float dx = std::fabs(c.x - at.x);
      const float hitReach = t.radius + 0.7f * s.bubbleRadius;
      float worth = t.kind == SeenThing::Kind::Villager ? kVillagerWorth
                    : t.kind == SeenThing::Kind::Boss   ? kBossWorth
                                                        : kEnemyWorth;
      // The nearest go first: they leave the screen soonest.
      worth *= 1.f + 0.5f * std::max(0.f, 1.f - above / height);
      total -= worth * ((dx < hitReach ? 1.f : 0.f) + 0.4f * std::max(0.f, 1.f - dx / 4.f));
    }
  }
  return total;
}

}  // namespace bw
