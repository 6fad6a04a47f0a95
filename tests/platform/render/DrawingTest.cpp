#include <gtest/gtest.h>

#include "platform/render/Drawing.h"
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
constexpr Color kBlack{0, 0, 0, 1};

// Left half red, right half blue: shows mirroring and turning.
std::shared_ptr<Sprite> halves(int w = 100, int h = 100) {
  std::vector<std::uint32_t> px(std::size_t(w) * h);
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
  a.transform().setPosition({0, 0, 0});
  EXPECT_TRUE(near(top(), kBlue)) << "same depth again: B's higher order";
  b.order = 0;
  b.enabled = false;
  auto& g = f.sprite("G", Sprite::solid(100, 100, kGreen), {0, 0, 0});
  EXPECT_TRUE(near(top(), kGreen)) << "as many sprites as before, one of them new";
  g.object().setParent(&a.object(), true);
  b.enabled = true;
  EXPECT_TRUE(near(top(), kBlue)) << "G moved under A, before B in the scene";
}

TEST(Drawing, SceneOrderIsHierarchyOrderNotCreationOrder) {
  DrawFixture f;
  SceneObject& first = f.h().make("first");
  f.sprite("second", Sprite::solid(100, 100, kBlue), {0, 0, 0});
  // Made last but placed under the first root: it comes before "second" in the scene.
  f.sprite("grandchild", Sprite::solid(100, 100, kGreen), {0, 0, 0}, &first);
  f.h().step();
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue)) << str(f.at({0, 0, 0}));
}

TEST(Drawing, PlacesSpritesByWorldPositionThroughTheCamera) {
  DrawFixture f;
  f.camera().transform().setPosition({2, 0, -10});
  f.sprite("tiny", Sprite::solid(20, 20, kGreen), {2.5f, 0.5f, 0});
  f.h().step();
  EXPECT_TRUE(near(f.renderer().pixel(150, 150), kGreen)) << str(f.renderer().pixel(150, 150));
  EXPECT_TRUE(near(f.renderer().pixel(50, 150), kBlack));
  EXPECT_TRUE(near(f.renderer().pixel(150, 50), kBlack));
  EXPECT_TRUE(near(f.renderer().pixel(161, 150), kBlack)) << "20 pixels across";
}

TEST(Drawing, TintAndAlpha) {
  DrawFixture f;
  f.camera().background = {0.2f, 0.2f, 0.2f, 1};
  auto white = Sprite::solid(40, 40, Color::white());
  f.sprite("tinted", white, {-0.5f, 0.5f, 0}).color = {1, 0, 0, 1};
  f.sprite("half", white, {0.5f, 0.5f, 0}).color = {1, 1, 1, 0.5f};
  f.sprite("red under", Sprite::solid(40, 40, kRed), {-0.5f, -0.5f, 0});
  f.sprite("green half over red", white, {-0.5f, -0.5f, -0.1f}).color = {0, 1, 0, 0.5f};
  f.sprite("invisible", white, {0.5f, -0.5f, 0}).color = {1, 1, 1, 0};
  f.h().step();
  EXPECT_TRUE(near(f.at({-0.5f, 0.5f, 0}), kRed)) << str(f.at({-0.5f, 0.5f, 0}));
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
    r.transform().setEulerAngles({0, 0, c.turn});
    f.h().step();
    EXPECT_TRUE(near(f.at(c.probeRed), kRed)) << str(f.at(c.probeRed));
    EXPECT_TRUE(near(f.at(c.probeBlue), kBlue)) << str(f.at(c.probeBlue));
  }
}

TEST(Drawing, ScaleComesFromTheWholeParentChain) {
  DrawFixture f;
  SceneObject& parent = f.h().make("parent");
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
  framed->setBorder({10, 10, 10, 10});
  auto& r = f.sprite("panel", framed, {0, 0, 0});
  r.drawMode = DrawMode::Sliced;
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
  f.camera().layerMask = ~(1 << 5);
  f.h().step();
  for (Vector3 p : {Vector3{-0.5f, 0.5f, 0}, Vector3{0.5f, 0.5f, 0}, Vector3{-0.5f, -0.5f, 0}, Vector3{0.5f, -0.5f, 0}})
    EXPECT_TRUE(near(f.at(p), kBlack)) << p.x << "," << p.y;
  EXPECT_EQ(f.drawing().lastFrame().sprites, 0);
  EXPECT_EQ(f.drawing().lastFrame().culled, 1);
}

TEST(Drawing, MissingPictureWarnsOnceAndShowsThePlaceholder) {
  DrawFixture f;
  auto missing = Sprite::load("no/such/picture.png");
  EXPECT_EQ(missing, nullptr);
  EXPECT_EQ(f.h().warnings(), 1);
  EXPECT_TRUE(f.h().log().contains("no/such/picture.png"));

  auto& r = f.sprite("stand-in", Sprite::placeholder(), {0, 0, 0});
  EXPECT_TRUE(r.sprite->isPlaceholder());
  f.h().step();
  // One world unit of 25-pixel magenta and black squares, magenta at the top-left corner.
  EXPECT_TRUE(near(f.at({-0.45f, 0.45f, 0}), {1, 0, 1, 1})) << str(f.at({-0.45f, 0.45f, 0}));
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
  r.sprite = Sprite::solid(10, 10, kBlue);
  f.h().step();
  EXPECT_TRUE(near(f.at({0, 0, 0}), kBlue));
  f.renderer().collectGarbage();
  EXPECT_EQ(f.renderer().textureCount(), 1u);
}

}  // namespace
}  // namespace bw
