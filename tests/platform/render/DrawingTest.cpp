#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>

#include "platform/render/Animator.h"
#include "platform/render/Drawing.h"
#include "platform/render/Letterbox.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

namespace bw {
namespace {

using test::DrawFixture;
using test::near;
using test::str;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
// Also what the tests expect where nothing is drawn, as the fixture's camera has a black
// background until a test sets another.
constexpr Color kBlack{0, 0, 0, 1};

// Left half red, right half blue: shows mirroring and turning.
std::shared_ptr<Sprite> halves(int w = 100, int h = 100) {
  std::vector<std::uint32_t> px(std::size_t(w) * h);
  // Values are 0xRRGGBBAA here, so 0xFF0000FF is opaque red. An odd width gives blue the extra
  // column: with w = 5, w / 2 is 2, so 2 columns are red and 3 blue.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * w + x] = x < w / 2 ? 0xFF0000FFu : 0x0000FFFFu;
  return Sprite::fromPixels(w, h, px.data(), "halves");
}

struct OrderCase {
  const char* what;
  float zA;
  int orderA;
  float zB;
  int orderB;
  Color top;  // A is red and made first, B is blue
};

// The sprite drawn last wins the shared pixels. The third case sets two rules against each other:
// A at z 0.5 with order 10 still lies under B at z 0 with order 0, since order counts only between
// equal depths.
TEST(Drawing, OverlapOrderIsDepthThenOrderThenSceneOrder) {
  const OrderCase cases[] = {
      {"same depth and order: later in the scene on top", 0, 0, 0, 0, kBlue},
      {"nearer (smaller z) on top though made first", -0.2f, 0, 0, 0, kRed},
      {"farther drawn first whatever the order", 0.5f, 10, 0, 0, kBlue},
      {"same depth: higher order on top", 0, 3, 0, 1, kRed},
      {"same depth: lower order below", 0, -1, 0, 0, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawFixture f;
    auto& a = f.sprite("A", Sprite::solid(100, 100, kRed), {0, 0, c.zA});
    a.order = c.orderA;
    // A covers x from -0.5 to 0.5 and B, shifted by 0.3, from -0.2 to 0.8. So 0.1 lies on both,
    // -0.4 on A alone and 0.7 on B alone.
    auto& b = f.sprite("B", Sprite::solid(100, 100, kBlue), {0.3f, 0, c.zB});
    b.order = c.orderB;
    f.h().step();
    EXPECT_TRUE(near(f.at({0.1f, 0, 0}), c.top)) << str(f.at({0.1f, 0, 0}));
    // Outside the overlap each shows itself.
    EXPECT_TRUE(near(f.at({-0.4f, 0, 0}), kRed));
    EXPECT_TRUE(near(f.at({0.7f, 0, 0}), kBlue));
  }
}

// Frame after frame with the same sprites, the order follows every change of depth, order and
// place in the scene, including changes that keep the number of sprites the same.
TEST(Drawing, OrderFollowsChangesFromFrameToFrame) {
  DrawFixture f;
  auto& a = f.sprite("A", Sprite::solid(100, 100, kRed), {0, 0, 0});
  auto& b = f.sprite("B", Sprite::solid(100, 100, kBlue), {0, 0, 0});
  // Runs a frame before sampling, so a change made just before the call is in the picture. The
  // expectations build on one another: what one leaves behind is the start of the next.
  auto top = [&] {
    f.h().step();
    return f.at({0, 0, 0});
  };
  EXPECT_TRUE(near(top(), kBlue)) << "later in the scene";
  a.transform().setPosition({0, 0, -1});
  EXPECT_TRUE(near(top(), kRed)) << "A came nearer";
  EXPECT_TRUE(near(top(), kRed)) << "unchanged frame";
  b.order = 5;
  EXPECT_TRUE(near(top(), kRed)) << "depth before order";
  // Back at z 0, A ties with B in depth, so the order of 5 set above begins to count.
  a.transform().setPosition({0, 0, 0});
  EXPECT_TRUE(near(top(), kBlue)) << "same depth again: B's higher order";
  // B leaves the picture as G enters it, so two sprites are drawn before and after. An order kept
  // from the last frame and renewed only when the number of sprites changes would miss this.
  b.order = 0;
  b.enabled = false;
  auto& g = f.sprite("G", Sprite::solid(100, 100, kGreen), {0, 0, 0});
  EXPECT_TRUE(near(top(), kGreen)) << "as many sprites as before, one of them new";
  // The scene now reads A, G, B, since a child comes after its parent and before the next root.
  // With equal depth and order, B is drawn last.
  g.object().setParent(&a.object(), true);
  b.enabled = true;
  EXPECT_TRUE(near(top(), kBlue)) << "G moved under A, before B in the scene";
}

TEST(Drawing, SceneOrderIsHierarchyOrderNotCreationOrder) {
  DrawFixture f;
  // Draws nothing itself; it holds an early place in the scene for the sprite put under it.
  SceneObject& first = f.h().make("first");
  f.sprite("second", Sprite::solid(100, 100, kBlue), {0, 0, 0});
  // Made last but placed under the first root: it comes before "second" in the scene.
  f.sprite("grandchild", Sprite::solid(100, 100, kGreen), {0, 0, 0}, &first);
  f.h().step();
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue)) << str(f.at({0, 0, 0}));
}

TEST(Drawing, PlacesSpritesByWorldPositionThroughTheCamera) {
  DrawFixture f;
  // The 200-pixel view is centred on the camera, so world x 2.5 is 0.5 units to the right of the
  // middle: 100 + 0.5 * 100 = 150. World y 0.5 gives 150 too.
  f.camera().transform().setPosition({2, 0, -10});
  f.sprite("tiny", Sprite::solid(20, 20, kGreen), {2.5f, 0.5f, 0});
  f.h().step();
  EXPECT_TRUE(near(f.renderer().pixel(150, 150), kGreen)) << str(f.renderer().pixel(150, 150));
  EXPECT_TRUE(near(f.renderer().pixel(50, 150), kBlack));
  // The same place mirrored top to bottom: green here would mean that rows are counted from the
  // wrong end.
  EXPECT_TRUE(near(f.renderer().pixel(150, 50), kBlack));
  // 20 pixels centred on 150 reach from 140 to 160, so 161 is just outside.
  EXPECT_TRUE(near(f.renderer().pixel(161, 150), kBlack)) << "20 pixels across";
}

TEST(Drawing, TintAndAlpha) {
  DrawFixture f;
  f.camera().background = {0.2f, 0.2f, 0.2f, 1};
  // One picture shared by four sprites. Together with the red one it makes the two textures
  // expected at the end, however many tints are in use.
  auto white = Sprite::solid(40, 40, Color::white());
  f.sprite("tinted", white, {-0.5f, 0.5f, 0}).color = {1, 0, 0, 1};
  f.sprite("half", white, {0.5f, 0.5f, 0}).color = {1, 1, 1, 0.5f};
  f.sprite("red under", Sprite::solid(40, 40, kRed), {-0.5f, -0.5f, 0});
  // Its z of -0.1 puts it nearer than the red sprite, so green is blended over red and not under
  // it.
  f.sprite("green half over red", white, {-0.5f, -0.5f, -0.1f}).color = {0, 1, 0, 0.5f};
  f.sprite("invisible", white, {0.5f, -0.5f, 0}).color = {1, 1, 1, 0};
  f.h().step();
  EXPECT_TRUE(near(f.at({-0.5f, 0.5f, 0}), kRed)) << str(f.at({-0.5f, 0.5f, 0}));
  // White at alpha 0.5 over a background of 0.2 gives 0.5 * 1 + 0.5 * 0.2 = 0.6. The tolerance
  // leaves room for rounding in the blend.
  EXPECT_TRUE(near(f.at({0.5f, 0.5f, 0}), {0.6f, 0.6f, 0.6f, 1}, 3.f / 255)) << str(f.at({0.5f, 0.5f, 0}));
  EXPECT_TRUE(near(f.at({-0.5f, -0.5f, 0}), {0.5f, 0.5f, 0, 1}, 3.f / 255)) << str(f.at({-0.5f, -0.5f, 0}));
  EXPECT_TRUE(near(f.at({0.5f, -0.5f, 0}), {0.2f, 0.2f, 0.2f, 1}));
  // The shared white picture is tinted per drawing, not once for all.
  EXPECT_EQ(f.renderer().textureCount(), 2u);
}

struct PoseCase {
  const char* what;
  bool flipX;
  Vector3 scale;
  float turn;
  Vector3 probeRed;  // world points, 0.3 from the centre
  Vector3 probeBlue;
};

TEST(Drawing, FlipsMirrorsAndTurns) {
  const PoseCase cases[] = {
      {"as drawn", false, {1, 1, 1}, 0, {-0.3f, 0, 0}, {0.3f, 0, 0}},
      {"flipX", true, {1, 1, 1}, 0, {0.3f, 0, 0}, {-0.3f, 0, 0}},
      {"negative x scale", false, {-1, 1, 1}, 0, {0.3f, 0, 0}, {-0.3f, 0, 0}},
      {"flipX and negative scale cancel", true, {-1, 1, 1}, 0, {-0.3f, 0, 0}, {0.3f, 0, 0}},
      {"turned a quarter counter-clockwise", false, {1, 1, 1}, 90, {0, -0.3f, 0}, {0, 0.3f, 0}},
      {"doubled", false, {2, 2, 1}, 0, {-0.8f, 0.8f, 0}, {0.8f, -0.8f, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawFixture f;
    auto& r = f.sprite("s", halves(), {0, 0, 0});
    r.flipX = c.flipX;
    r.transform().setLocalScale(c.scale);
    r.transform().setRotationDegrees({0, 0, c.turn});
    f.h().step();
    EXPECT_TRUE(near(f.at(c.probeRed), kRed)) << str(f.at(c.probeRed));
    EXPECT_TRUE(near(f.at(c.probeBlue), kBlue)) << str(f.at(c.probeBlue));
  }
}

TEST(Drawing, ScaleComesFromTheWholeParentChain) {
  DrawFixture f;
  SceneObject& parent = f.h().make("parent");
  // The 50-pixel picture is 0.5 units wide and the parent doubles that to 1, so the child ends 0.5
  // from the centre, between the probes at 0.45 and 0.55. Without the parent's scale it would end
  // at 0.25.
  parent.transform().setLocalScale({2, 2, 1});
  f.sprite("child", Sprite::solid(50, 50, kGreen), {0, 0, 0}, &parent);
  f.h().step();
  EXPECT_TRUE(near(f.at({0.45f, 0.45f, 0}), kGreen));
  EXPECT_TRUE(near(f.at({0.55f, 0, 0}), kBlack));
}

TEST(Drawing, TiledRepeatsThePictureAcrossTheSize) {
  DrawFixture f(400, 200, 1.f);  // 100 pixels a unit, x from -2 to 2
  auto& r = f.sprite("tiles", halves(), {0, 0, 0});
  r.drawMode = DrawMode::Tiled;
  // Not a whole number of one-unit tiles, so the cut through the last tile is tested too. The
  // picture must end at x = 1.25; a third whole tile would reach 1.75.
  r.size = {2.5f, 1};
  f.h().step();
  // Tiles start at the left edge x = -1.25: red, blue, red, blue, then a half tile of red.
  const float xs[] = {-1.0f, -0.5f, 0.0f, 0.5f, 0.9f};
  const Color want[] = {kRed, kBlue, kRed, kBlue, kRed};
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(near(f.at({xs[i], 0, 0}), want[i])) << "x " << xs[i];
  EXPECT_TRUE(near(f.at({1.3f, 0, 0}), kBlack));
}

TEST(Drawing, SlicedKeepsBordersAndStretchesTheMiddle) {
  DrawFixture f(400, 200, 1.f);
  // 30 x 30: a 10-pixel red frame round a blue middle.
  std::vector<std::uint32_t> px(900);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) px[y * 30 + x] = (x < 10 || x >= 20 || y < 10 || y >= 20) ? 0xFF0000FFu : 0x0000FFFFu;
  auto framed = Sprite::fromPixels(30, 30, px.data());
  // Borders are given in picture pixels: 10 of them stay 0.1 units wide at whatever size the panel
  // is drawn.
  framed->setBorder({10, 10, 10, 10});
  auto& r = f.sprite("panel", framed, {0, 0, 0});
  r.drawMode = DrawMode::Sliced;
  // Stretched evenly to 3 units, the picture would have side borders 1 unit wide and x = -1.3
  // would be red. With borders kept, red ends at -1.4. In height, red ends at 0.4, where even
  // stretching would bring it down to about 0.17 and over the probe at 0.3.
  r.size = {3, 1};
  f.h().step();
  EXPECT_TRUE(near(f.at({-1.45f, 0, 0}), kRed)) << "left border keeps 0.1 units";
  EXPECT_TRUE(near(f.at({-1.3f, 0, 0}), kBlue));
  EXPECT_TRUE(near(f.at({1.3f, 0, 0}), kBlue));
  EXPECT_TRUE(near(f.at({0, 0.45f, 0}), kRed));
  EXPECT_TRUE(near(f.at({0, 0.3f, 0}), kBlue));
}

TEST(Drawing, SkipsWhatIsNotActiveDisabledOrOnAnotherLayer) {
  DrawFixture f;
  f.sprite("off", Sprite::solid(40, 40, kRed), {-0.5f, 0.5f, 0}).object().setActive(false);
  f.sprite("disabled", Sprite::solid(40, 40, kRed), {0.5f, 0.5f, 0}).enabled = false;
  auto& layered = f.sprite("layer 5", Sprite::solid(40, 40, kRed), {-0.5f, -0.5f, 0});
  layered.object().setLayer(5);
  f.sprite("no picture", nullptr, {0.5f, -0.5f, 0});
  f.sprite("far away", Sprite::solid(40, 40, kRed), {50, 50, 0});
  // Clears bit 5 and leaves the others set, so this camera passes over layer 5 alone.
  f.camera().layerMask = ~(1 << 5);
  f.h().step();
  for (Vector3 p : {Vector3{-0.5f, 0.5f, 0}, Vector3{0.5f, 0.5f, 0}, Vector3{-0.5f, -0.5f, 0}, Vector3{0.5f, -0.5f, 0}})
    EXPECT_TRUE(near(f.at(p), kBlack)) << p.x << "," << p.y;
  EXPECT_EQ(f.drawing().lastFrame().sprites, 0);
  // Five sprites were set up and one counts as culled: being out of view is told apart from being
  // inactive, disabled, on a masked layer or without a picture.
  EXPECT_EQ(f.drawing().lastFrame().culled, 1);
}

TEST(Drawing, MissingPictureWarnsOnceAndShowsThePlaceholder) {
  DrawFixture f;
  auto missing = Sprite::load("no/such/picture.png");
  // A file that can't be found gives null and a warning. The placeholder is not handed out by
  // load() here; the caller asks for it.
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(f.h().warnings(), 1);
  EXPECT_TRUE(f.h().log().contains("no/such/picture.png"));

  auto& r = f.sprite("stand-in", Sprite::placeholder(), {0, 0, 0});
  EXPECT_TRUE(r.sprite->isPlaceholder());
  f.h().step();
  // One world unit of 25-pixel magenta and black squares, magenta at the top-left corner.
  EXPECT_TRUE(near(f.at({-0.45f, 0.45f, 0}), {1, 0, 1, 1})) << str(f.at({-0.45f, 0.45f, 0}));
  // Squares are 0.25 units wide and start at (-0.5, 0.5). An x of -0.2 is 0.3 in, so in the second
  // column: black in the first row, magenta again one row down at y = 0.2.
  EXPECT_TRUE(near(f.at({-0.2f, 0.45f, 0}), kBlack));
  EXPECT_TRUE(near(f.at({-0.2f, 0.2f, 0}), {1, 0, 1, 1}));
  EXPECT_EQ(f.h().warnings(), 1);
}

TEST(Drawing, WithoutACameraTheFrameIsBlack) {
  DrawFixture f;
  f.camera().object().setActive(false);
  f.sprite("s", Sprite::solid(100, 100, kRed), {0, 0, 0});
  f.h().step();
  EXPECT_TRUE(near(f.renderer().pixel(100, 100), kBlack));
  EXPECT_EQ(f.drawing().lastFrame().cameras, 0);
}

TEST(Drawing, TexturesOfDroppedPicturesAreFreed) {
  DrawFixture f;
  auto& r = f.sprite("s", Sprite::solid(10, 10, kRed), {0, 0, 0});
  f.h().step();
  EXPECT_EQ(f.renderer().textureCount(), 1u);
  // The test keeps no pointer of its own to the red picture, so replacing it here lets go of it,
  // and its texture can be collected below.
  r.sprite = Sprite::solid(10, 10, kBlue);
  f.h().step();
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue));
  f.renderer().collectGarbage();
  EXPECT_EQ(f.renderer().textureCount(), 1u);
}

// Sprites of the same depth and order draw in scene order through every way the scene can be
// rearranged between frames while the sprites themselves stay put.
TEST(Drawing, TiedSpritesFollowEveryRearrangementOfTheScene) {
  // With depth and order tied throughout, the colour at the origin names the sprite that comes
  // last in the scene. The start is A, B.
  DrawFixture f;
  auto& a = f.sprite("A", Sprite::solid(100, 100, kRed), {0, 0, 0});
  auto& b = f.sprite("B", Sprite::solid(100, 100, kBlue), {0, 0, 0});
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlue));
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlue)) << "unchanged";
  b.object().setSiblingIndex(0);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kRed)) << "B moved before A";
  SceneObject& wrapper = f.h().make("wrapper");
  a.object().setParent(&wrapper, true);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kRed)) << "A under a root after B";
  // A itself is not touched: its parent carries it ahead of B, so a change higher up has to reach
  // the drawing order as well.
  wrapper.setSiblingIndex(0);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlue)) << "the wrapper moved before B";
  SceneObject& empty = f.h().make("nothing to draw", &wrapper);
  empty.setSiblingIndex(0);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlue)) << "an object without sprites placed before A";
  // B was last and now goes ahead of the whole scene, which leaves A to be drawn last. From here
  // on B stays at the bottom.
  f.h().engine().keepAcrossScenes(&b.object());
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kRed)) << "kept objects come first";
  f.h().engine().destroy(&empty);
  auto& g = f.sprite("G", Sprite::solid(100, 100, kGreen), {0, 0, 0}, &wrapper);
  g.object().setSiblingIndex(0);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kRed)) << "G before A under the wrapper";
  a.object().setSiblingIndex(0);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kGreen)) << "A before G";
}

TEST(Drawing, ComponentsOfOneObjectDrawInTheirOrderOnIt) {
  DrawFixture f;
  SceneObject& o = f.h().make("two pictures");
  // The hierarchy can't tell two components of one object apart, so the order in which they were
  // added decides, and blue comes second.
  o.addComponent<SpriteRenderer>().sprite = Sprite::solid(100, 100, kRed);
  o.addComponent<SpriteRenderer>().sprite = Sprite::solid(100, 100, kBlue);
  f.h().step();
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue)) << str(f.at({0, 0, 0}));
  // A sprite made earlier on an object after it in the scene still draws over it.
  SceneObject& first = f.h().make("first");
  first.setSiblingIndex(0);
  first.addComponent<SpriteRenderer>().sprite = Sprite::solid(100, 100, kGreen);
  f.h().step();
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue)) << str(f.at({0, 0, 0}));
}

// What is drawn follows every way a sprite comes and goes: its object or a parent switched off and
// on, the sprite renderer destroyed on its own, its object destroyed, sprites made and destroyed in
// numbers between frames.
TEST(Drawing, DrawsWhatIsInTheSceneAfterEveryChange) {
  DrawFixture f;
  SceneObject& parent = f.h().make("parent");
  auto& red = f.sprite("red", Sprite::solid(100, 100, kRed), {0, 0, 0}, &parent);
  auto& blue = f.sprite("blue", Sprite::solid(100, 100, kBlue), {0, 0, 0});
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlue));
  // Blue hides red completely, yet both count: items are what is drawn, not what can still be
  // seen.
  EXPECT_EQ(f.drawing().lastFrame().items, 2);
  blue.object().setActive(false);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kRed));
  parent.setActive(false);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlack));
  EXPECT_EQ(f.drawing().lastFrame().items, 0);
  parent.setActive(true);
  blue.object().setActive(true);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlue));
  // Destroys the component and leaves its object, so `blue` must not be used after this.
  f.h().engine().destroy(&blue);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kRed)) << "the sprite renderer alone destroyed";
  EXPECT_EQ(f.drawing().lastFrame().items, 1);

  std::vector<SceneObject*> crowd;
  // At z -0.5 the green sprites are nearer than red and cover it at the origin. With red they make
  // 200 + 1 = 201 items.
  for (int i = 0; i < 200; ++i)
    crowd.push_back(&f.sprite("green", Sprite::solid(10, 10, kGreen), {0, 0, -0.5f}).object());
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kGreen));
  EXPECT_EQ(f.drawing().lastFrame().items, 201);
  // Takes the 100 sprites at even places, leaving 100 + 1 = 101 items. Their pointers stay in
  // `crowd` but must not be used again, so the later loop visits the odd places alone.
  for (std::size_t i = 0; i < crowd.size(); i += 2) f.h().engine().destroy(crowd[i]);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kGreen));
  EXPECT_EQ(f.drawing().lastFrame().items, 101);
  for (std::size_t i = 1; i < crowd.size(); i += 2) f.h().engine().destroy(crowd[i]);
  f.h().engine().destroy(&red.object());
  // Queued for destruction, still in the scene until the end of the frame, and not drawn.
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlack));
  EXPECT_EQ(f.drawing().lastFrame().items, 0);
  EXPECT_TRUE(near(f.nextFrameAtOrigin(), kBlack));
}

// A frame that draws nothing looks at no sprite, yet animations and particles move on: they are
// the game's state, and a screenshot later shows them where a drawn run would have.
TEST(Drawing, WithoutARendererOnlyAnimationsAndParticlesMove) {
  DrawFixture f;
  auto& r = f.sprite("hero", Sprite::solid(10, 10, kRed), {0, 0, 0});
  auto frames = std::vector<std::shared_ptr<Sprite>>{Sprite::solid(10, 10, kRed), Sprite::solid(10, 10, kBlue)};
  Animator& a = r.object().addComponent<Animator>();
  a.addState({"blink", frames, 10, true});
  SceneObject& fx = f.h().make("fx");
  fx.transform().setPosition({0.7f, 0.7f, 0});
  // Kept inactive during set-up, because a particle system starts playing when it becomes active
  // and should start with these settings.
  fx.setActive(false);
  ParticleSystem& p = fx.addComponent<ParticleSystem>();
  p.rateOverTime = 60;
  p.startSpeed = 0;
  p.randomSeed = 3;
  fx.setActive(true);
  // Remembered so that the same renderer can be put back after the frames that draw nothing.
  Renderer* out = &f.renderer();
  f.drawing().setRenderer(nullptr);
  f.h().step(7);
  EXPECT_EQ(f.drawing().lastFrame().items, 0);
  EXPECT_EQ(f.drawing().lastFrame().cameras, 0);
  // Frame 1 is the blue picture, so the blue pixel at the end shows the hero in a frame reached
  // while nothing was drawn.
  EXPECT_EQ(a.currentFrame(), 1);
  EXPECT_GT(p.particleCount(), 0u);
  const std::size_t before = p.particleCount();
  f.drawing().setRenderer(out);
  f.h().step();
  // The hero and the particle system: a system is one item however many particles it holds.
  EXPECT_EQ(f.drawing().lastFrame().items, 2);
  EXPECT_GT(p.particleCount(), before);
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue)) << "the frame the animator moved to";
}

struct FillCase {
  const char* what;
  int w, h;
  ViewportRect mainRect;
  bool letterbox;
  // A second camera drawn after the main one, clearing blue, over this rectangle (w 0: none).
  ViewportRect overRect;
  Vector2 probe;  // screen pixel from the bottom-left
  Color want;
};

// Every pixel of the frame is filled once, with what it needs: the black around the cameras, the
// bars of a letterbox, each camera's background where no later camera fills again.
TEST(Drawing, FillsEachPixelOnceWithWhatItShows) {
  constexpr Color kBar{0.5f, 0, 0.5f, 1};
  constexpr Color kGrey{0.2f, 0.2f, 0.2f, 1};
  const FillCase cases[] = {
      {"one camera over the screen", 200, 200, {0, 0, 1, 1}, false, {0, 0, 0, 0}, {20, 20}, kGrey},
      {"a camera on the left half: black beside it", 200, 200, {0, 0, 0.5f, 1}, false, {0, 0, 0, 0}, {150, 20}, kBlack},
      {"a camera on the left half shows its background",
       200,
       200,
       {0, 0, 0.5f, 1},
       false,
       {0, 0, 0, 0},
       {20, 20},
       kGrey},
      {"letterbox on a wide screen: a bar", 400, 200, {0, 0, 1, 1}, true, {0, 0, 0, 0}, {10, 100}, kBar},
      {"letterbox on a wide screen: the view", 400, 200, {0, 0, 1, 1}, true, {0, 0, 0, 0}, {200, 180}, kGrey},
      {"letterbox on a tall screen: a bar", 100, 400, {0, 0, 1, 1}, true, {0, 0, 0, 0}, {50, 395}, kBar},
      {"a later camera fills over the sprite", 200, 200, {0, 0, 1, 1}, false, {0.5f, 0, 0.5f, 1}, {110, 100}, kBlue},
      {"beside the later camera the sprite shows", 200, 200, {0, 0, 1, 1}, false, {0.5f, 0, 0.5f, 1}, {90, 100}, kRed},
      {"cameras reaching off the screen",
       200,
       200,
       {-0.5f, -0.5f, 2, 2},
       false,
       {0.75f, 0.75f, 1, 1},
       {190, 190},
       kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DrawFixture f(c.w, c.h);
    f.camera().background = kGrey;
    f.camera().setRect(c.mainRect);
    f.sprite("red", Sprite::solid(40, 40, kRed), {0, 0, 0});
    if (c.letterbox) {
      Camera& border = f.h().make("Border").addComponent<Camera>();
      auto& box = f.camera().object().addComponent<Letterbox>();
      box.barColor = kBar;
      box.setBorderCamera(&border);
    }
    if (c.overRect.w > 0) {
      Camera& over = f.h().make("Over").addComponent<Camera>();
      over.setRect(c.overRect);
      over.background = kBlue;
      over.drawOrder = 1;
      over.layerMask = 0;
    }
    // What an earlier frame left must never show through.
    f.renderer().clear({0, 1, 0, 1});
    f.h().step();
    const Color got = f.renderer().pixel(int(c.probe.x), int(c.probe.y));
    EXPECT_TRUE(near(got, c.want)) << str(got);
    EXPECT_EQ(f.drawing().lastFrame().filled, static_cast<long long>(c.w) * c.h);
  }
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

// Four coloured quarters with a see-through band across the middle: shows where each part lands,
// how edges blend and whether alpha came along.
std::shared_ptr<Sprite> quarters() {
  constexpr int kW = 60, kH = 40;
  std::vector<std::uint32_t> px(std::size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t colour =
          y < kH / 2 ? (x < kW / 2 ? 0xFF000000u : 0x00FF0000u) : (x < kW / 2 ? 0x0000FF00u : 0xFFFF0000u);
      const std::uint32_t alpha = (y >= 18 && y < 22) ? 0x60u : 0xFFu;
      px[std::size_t(y) * kW + std::size_t(x)] = colour | alpha;
    }
  return Sprite::fromPixels(kW, kH, px.data(), "quarters");
}

struct MadeUpCase {
  const char* what;
  Vector3 scale;
  float turn;
  bool flipX;
  Color tint;
};

// Pixels of two frames that differ by more than a rounding step.
int differing(SDL_Surface* a, SDL_Surface* b) {
  int n = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      const auto pa = static_cast<const std::uint32_t*>(a->pixels)[y * a->pitch / 4 + x];
      const auto pb = static_cast<const std::uint32_t*>(b->pixels)[y * b->pitch / 4 + x];
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((pa >> shift) & 0xFF) - int((pb >> shift) & 0xFF)) > 3) {
          ++n;
          break;
        }
    }
  return n;
}

TEST(Drawing, APictureKeptMadeUpDrawsAsTheResampledOneDid) {
  const MadeUpCase cases[] = {
      {"shrunk", {0.55f, 0.55f, 1}, 0, false, {1, 1, 1, 1}},
      {"enlarged and tinted", {1.7f, 1.3f, 1}, 0, false, {0.5f, 1, 0.8f, 0.6f}},
      {"mirrored", {0.8f, 0.8f, 1}, 0, true, {1, 1, 1, 1}},
      {"turned", {0.7f, 0.7f, 1}, 30, false, {1, 1, 1, 0.9f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One at a time: every engine's cameras draw into whichever picture is being drawn.
    auto frameOf = [&](bool keep, std::size_t& madeUp) {
      DrawFixture f;
      f.renderer().keepMadeUp(keep);
      f.camera().background = {0.2f, 0.3f, 0.4f, 1};
      auto& r = f.sprite("s", quarters(), {0.1f, -0.05f, 0});
      r.transform().setLocalScale(c.scale);
      r.transform().setRotationDegrees({0, 0, c.turn});
      r.flipX = c.flipX;
      r.color = c.tint;
      for (int frame = 0; frame < 3; ++frame) f.h().step();
      madeUp = f.renderer().madeUpCount();
      return f.renderer().capture();
    };
    std::size_t keptCount = 0, plainCount = 0;
    auto a = frameOf(true, keptCount);
    auto b = frameOf(false, plainCount);
    EXPECT_EQ(plainCount, 0u);
    ASSERT_EQ(keptCount, 1u) << "drawn the same way on three frames, it is kept made up";
    ASSERT_TRUE(a && b);
    // A turned picture may land a pixel over along its edges; the rest is the same.
    const int allowed = c.turn != 0 ? 200 : 0;
    EXPECT_LE(differing(a.get(), b.get()), allowed);
  }
}

TEST(Drawing, AMadeUpPictureGoesWithItsPictureOrWhenNoLongerDrawnSo) {
  DrawFixture f;
  auto& r = f.sprite("s", quarters(), {0, 0, 0});
  r.transform().setLocalScale({0.5f, 0.5f, 1});
  f.h().step();
  EXPECT_EQ(f.renderer().madeUpCount(), 0u) << "drawn once, it is resampled as it is drawn";
  f.h().step();
  EXPECT_EQ(f.renderer().madeUpCount(), 1u);
  // Drawn a few pixels larger every frame (a growing tween), nothing new is kept.
  for (int frame = 0; frame < 90; ++frame) {
    r.transform().setLocalScale({0.5f + 0.05f * float(frame), 0.5f, 1});
    f.h().step();
  }
  EXPECT_EQ(f.renderer().madeUpCount(), 0u) << "the size no longer drawn is let go";
  r.transform().setLocalScale({0.5f, 0.5f, 1});
  f.h().step();
  f.h().step();
  EXPECT_EQ(f.renderer().madeUpCount(), 1u);
  EXPECT_GT(f.renderer().madeUpPixels(), 0u);
  r.sprite = nullptr;
  for (int frame = 0; frame < 31; ++frame) f.h().step();
  EXPECT_EQ(f.renderer().madeUpCount(), 0u) << "its picture is gone";
  EXPECT_EQ(f.renderer().madeUpPixels(), 0u);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(Drawing, AFrameThatDrawsWhatIsShownAlreadyIsLeftAsItIs) {
  DrawFixture f;
  auto& r = f.sprite("s", halves(), {0, 0, 0});
  f.h().step();
  const std::uint64_t still = f.renderer().framesKeptStill();
  f.h().step(2);
  EXPECT_EQ(f.renderer().framesKeptStill(), still + 2);
  EXPECT_TRUE(near(f.at({-0.3f, 0, 0}), kRed)) << "the picture shown stays";

  struct Change {
    const char* what;
    std::function<void()> make;
    Vector3 probe;
    Color seen;
  };
  const Change changes[] = {
      {"tinted",
       [&] {
         r.color = {0, 1, 0, 1};
       },
       {-0.3f, 0, 0},
       kBlack},
      {"moved",
       [&] {
         r.transform().setPosition({0.5f, 0, 0});
       },
       {-0.3f, 0, 0},
       kBlack},
      {"a new picture",
       [&] {
         r.sprite = halves();
         r.color = Color::white();
       },
       {0.2f, 0, 0},
       kRed},
      {"the camera's background", [&] { f.camera().background = kBlue; }, {-0.9f, 0.9f, 0}, kBlue},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = f.renderer().framesKeptStill();
    c.make();
    f.h().step();
    EXPECT_EQ(f.renderer().framesKeptStill(), before) << "the change is drawn";
    EXPECT_TRUE(near(f.at(c.probe), c.seen)) << str(f.at(c.probe));
  }
  const std::uint64_t before = f.renderer().framesKeptStill();
  f.renderer().invalidate();
  f.h().step();
  EXPECT_EQ(f.renderer().framesKeptStill(), before) << "a window that lost its pixels is drawn again";
  f.h().step();
  EXPECT_EQ(f.renderer().framesKeptStill(), before + 1);
}

}  // namespace
}  // namespace bw

namespace bw {
namespace {

TEST(Drawing, AnOpaquePictureCoversWhatIsUnderItAndNothingAroundIt) {
  for (float turn : {0.f, 45.f}) {
    SCOPED_TRACE(turn);
    DrawFixture f;
    f.camera().background = kGreen;
    auto& r = f.sprite("s", halves(), {0, 0, 0});
    r.transform().setLocalScale({0.8f, 0.8f, 1});
    r.transform().setRotationDegrees({0, 0, turn});
    // Drawn a few frames, so that the turned or scaled picture is kept made up.
    f.h().step(3);
    EXPECT_TRUE(near(f.at({-0.1f, 0, 0}), kRed)) << str(f.at({-0.1f, 0, 0}));
    // The corner of the square before it was turned: outside the turned picture, the background.
    const Color corner = f.at({0.38f, 0.38f, 0});
    EXPECT_TRUE(near(corner, turn == 0 ? kBlue : kGreen)) << str(corner);
    EXPECT_TRUE(near(f.at({-0.9f, 0.9f, 0}), kGreen));
    r.color = {1, 1, 1, 0.5f};
    f.h().step();
    const Color half = f.at({-0.1f, 0, 0});
    EXPECT_TRUE(near(half, {0.5f, 0.5f, 0, 1}, 3.f / 255)) << "at half alpha it blends: " << str(half);
  }
}

// Each engine keeps its own draw lists: two engines side by side in one process draw only their
// own objects, and one engine going leaves the other's lists and pictures as they were.
TEST(Drawing, TwoEnginesInOneProcessEachDrawOnlyTheirOwn) {
  DrawFixture a;
  a.sprite("red", Sprite::solid(100, 100, kRed), {0, 0, 0});
  {
    DrawFixture b;
    // The other engine's camera looks elsewhere: each engine draws through its own camera.
    b.camera().transform().setPosition({50, 0, -10});
    b.sprite("blue", Sprite::solid(100, 100, kBlue), {50, 0, 0});
    auto& hidden = b.sprite("hidden green", Sprite::solid(100, 100, kGreen), {50.5f, 0, 0});
    EXPECT_EQ(DrawList<SpriteRenderer>::of(a.h().engine()).size(), 1u);
    EXPECT_EQ(DrawList<SpriteRenderer>::of(b.h().engine()).size(), 2u);
    hidden.object().setActive(false);
    EXPECT_EQ(DrawList<SpriteRenderer>::of(b.h().engine()).size(), 1u);
    EXPECT_FALSE(DrawList<SpriteRenderer>::of(a.h().engine()).contains(hidden));

    b.h().step();
    a.h().step();
    EXPECT_TRUE(near(a.at({0, 0, 0}), kRed)) << str(a.at({0, 0, 0}));
    EXPECT_TRUE(near(b.at({50, 0, 0}), kBlue)) << str(b.at({50, 0, 0}));
    EXPECT_TRUE(near(b.at({50.7f, 0, 0}), kBlack));
    EXPECT_EQ(Camera::mainCamera(a.h().engine()), &a.camera());
    EXPECT_EQ(Camera::mainCamera(b.h().engine()), &b.camera());
    EXPECT_EQ(a.drawing().lastFrame().sprites, 1);
    EXPECT_EQ(b.drawing().lastFrame().sprites, 1);
  }
  EXPECT_EQ(DrawList<SpriteRenderer>::of(a.h().engine()).size(), 1u);
  a.sprite("green", Sprite::solid(100, 100, kGreen), {0.7f, 0, 0});
  a.h().step();
  EXPECT_EQ(a.drawing().lastFrame().sprites, 2);
  EXPECT_TRUE(near(a.at({0, 0, 0}), kRed));
  EXPECT_TRUE(near(a.at({0.7f, 0, 0}), kGreen));
}

}  // namespace
}  // namespace bw
