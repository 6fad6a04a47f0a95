/*
 * Tests the scenery a level places: grounds whose texture repeats with their height, and props
 * that show a picture and settle a pending tiling change. The fixture tests build a detached
 * object tree, set its components' fields, join it to a world-canvas field and step the harness,
 * since the grounds and props do their work in frames and not when they are built. Results are
 * read back from the image's uvRect, from the prop's fields and from the warnings in the harness
 * log. Two further tests use a UI fixture instead, one counting the pieces drawn for a tall ground
 * and one loading the demo scene from the content folders.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actors/ArchetypeProp.h"
#include "actors/BackgroundImage.h"
#include "actors/PropImage.h"
#include "actors/TiledBackground.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/loop/Engine.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiDrawing.h"
#include "platform/ui/UiFixture.h"
#include "support/Harness.h"

namespace bw {

// Sits outside the unnamed namespace so that it has one identity in the whole program, which a
// class needs if it is to name it as a friend.
struct SceneryProbe {
  static SceneObject* canvasRect(const TiledBackground& g) { return g._canvasRect.get(); }
};

namespace {

using test::UiFixture;

// A ground or a prop as a level places it: a rectangle in world units on a world canvas.
class SceneryTest : public ::testing::Test {
 protected:
  // The field is 40 units high, which the stretched ground below relies on. The pointer kept here
  // does not own the object; it belongs to the harness's engine.
  void SetUp() override {
    SceneObject& o = h.make("Field");
    o.makeRect().sizeDelta = {10.8f, 40};
    o.addComponent<Canvas>().mode = CanvasMode::World;
    field = &o;
  }

  // A detached UI object of the given size, to fill in before it joins the field.
  static std::unique_ptr<SceneObject> rectObject(const std::string& name, Vector2 size) {
    auto o = std::make_unique<SceneObject>(name);
    o->makeRect().sizeDelta = size;
    return o;
  }
  // Hands the tree over to the engine. Component references taken before the call stay good,
  // because the same object moves in and is not copied. A null parent means the field.
  SceneObject& join(std::unique_ptr<SceneObject> tree, SceneObject* parent = nullptr) {
    return h.engine().adopt(std::move(tree), parent ? parent : field);
  }

  test::Harness h;
  SceneObject* field = nullptr;
};

// One ground height in world units and the uvRect height expected for it, which is the height
// divided by 8: 19.2 gives 2.4, and 0 gives 0 instead of leaving the old value.
struct GroundCase {
  float height;
  float repeats;
};

TEST_F(SceneryTest, TheGroundRepeatsItsTextureOnceEveryEightUnitsOfItsHeight) {
  const std::vector<GroundCase> cases = {{64, 8}, {19.2f, 2.4f}, {8, 1}, {4, 0.5f}, {0, 0}};
  for (const GroundCase& c : cases) {
    auto tree = rectObject("Ground", {10.8f, c.height});
    auto& image = tree->addComponent<BackgroundImage>();
    // The starting height of 3 matches none of the expected results, so a ground that never wrote
    // its value would fail in each case. The other three numbers differ from one another to show a
    // mixed-up field.
    image.uvRect = {0.25f, 0.5f, 0.75f, 3};
    auto& ground = tree->addComponent<TiledBackground>();
    SceneObject& o = join(std::move(tree));
    EXPECT_FLOAT_EQ(image.uvRect.h, 3) << "nothing changes before the first frame";
    h.step();
    EXPECT_FLOAT_EQ(image.uvRect.h, c.repeats) << "height " << c.height;
    EXPECT_EQ(image.uvRect.x, 0.25f) << "x, y and the width are the content's";
    EXPECT_EQ(image.uvRect.y, 0.5f);
    EXPECT_EQ(image.uvRect.w, 0.75f);
    EXPECT_EQ(ground.Image.get(), &image);
    // The ground has a rectangle of its own here, so that is the one it measures.
    EXPECT_EQ(SceneryProbe::canvasRect(ground), &o);
    // The old ground goes before the next case joins, so each case runs with a single ground in
    // the field.
    h.engine().destroy(&o);
    h.step();
  }
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(SceneryTest, AStretchedGroundTakesItsHeightFromItsParent) {
  // Anchored to the field's bottom and top edges, 4 units short of them: 36 of the field's 40.
  auto tree = rectObject("Ground", {0, -4});
  // With anchors spanning the whole parent, sizeDelta is added to the parent's size: 40 - 4 = 36
  // units, and 36 / 8 = 4.5 repeats. A ground that read sizeDelta alone would come out at -4 / 8 =
  // -0.5.
  tree->rect()->anchorMin = {0, 0};
  tree->rect()->anchorMax = {1, 1};
  auto& image = tree->addComponent<BackgroundImage>();
  tree->addComponent<TiledBackground>();
  join(std::move(tree));
  h.step();
  EXPECT_FLOAT_EQ(image.uvRect.h, 4.5f);
}

TEST_F(SceneryTest, TheGroundFindsTheFirstBackgroundImageOnItselfOrBelowUnlessOneIsGiven) {
  // A plain raw image on the ground itself is not a ground image; the one below it is.
  auto tree = rectObject("Ground", {10.8f, 16});
  tree->addComponent<RawImage>();
  auto inactive = rectObject("Hidden", {1, 1});
  // The inactive child is added before the active one, so a search that did not skip inactive
  // objects would stop at the wrong image.
  inactive->setActive(false);
  auto& hiddenImage = inactive->addComponent<BackgroundImage>();
  tree->addChild(std::move(inactive));
  auto child = rectObject("Texture", {1, 1});
  auto& childImage = child->addComponent<BackgroundImage>();
  tree->addChild(std::move(child));
  auto& found = tree->addComponent<TiledBackground>();
  SceneObject& ground = join(std::move(tree));
  RawImage* plain = ground.component<RawImage>();

  // A ground handed another object's image works on that one and leaves its own alone.
  auto other = rectObject("Elsewhere", {1, 1});
  auto& givenImage = other->addComponent<BackgroundImage>();
  auto second = rectObject("Second Ground", {10.8f, 24});
  auto& ownImage = second->addComponent<BackgroundImage>();
  auto& given = second->addComponent<TiledBackground>();
  // Set before the ground joins, because the search for an image happens once it runs and must
  // find this one already given.
  given.Image = Ref<BackgroundImage>(&givenImage);
  join(std::move(other));
  join(std::move(second));

  h.step();
  EXPECT_EQ(found.Image.get(), &childImage);
  // 16 units / 8 = 2 repeats. The images that stay at 1 below still have their default height,
  // which shows that they were not touched.
  EXPECT_FLOAT_EQ(childImage.uvRect.h, 2);
  EXPECT_FLOAT_EQ(hiddenImage.uvRect.h, 1) << "an inactive image is passed over";
  EXPECT_FLOAT_EQ(plain->uvRect.h, 1);
  EXPECT_EQ(given.Image.get(), &givenImage);
  EXPECT_FLOAT_EQ(givenImage.uvRect.h, 3) << "the second ground's 24 units";
  EXPECT_FLOAT_EQ(ownImage.uvRect.h, 1);
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(SceneryTest, AGroundWithoutAnImageOrARectangleWarnsOnceAndChangesNothing) {
  // An image handed to a ground that is gone by its first frame counts as none given.
  auto lost = rectObject("Lost Image", {1, 1});
  auto& lostImage = lost->addComponent<BackgroundImage>();
  // Destroyed here and stepped below before the orphan joins, so the orphan meets a reference
  // whose target is already gone, not one that dies later.
  h.engine().destroy(&join(std::move(lost)));
  auto orphan = rectObject("Orphan Ground", {10.8f, 64});
  orphan->addComponent<TiledBackground>().Image = Ref<BackgroundImage>(&lostImage);
  h.step();

  auto bare = rectObject("Bare Ground", {10.8f, 64});
  bare->addComponent<RawImage>();
  bare->addComponent<TiledBackground>();
  SceneObject& withoutImage = join(std::move(bare));

  // Built without makeRect, unlike the others: it has an image but no rectangle to take a height
  // from.
  auto flat = std::make_unique<SceneObject>("Flat Ground");
  auto& flatImage = flat->addComponent<BackgroundImage>();
  flat->addComponent<TiledBackground>();
  join(std::move(flat));
  // Joined last although it was built first. The warnings are checked by index below and follow
  // the order of joining, so moving this line would break those checks.
  join(std::move(orphan));

  // Three frames with three faulty grounds would give nine warnings if each were repeated every
  // frame; three are expected.
  h.step(3);
  EXPECT_FLOAT_EQ(withoutImage.component<RawImage>()->uvRect.h, 1);
  EXPECT_FLOAT_EQ(flatImage.uvRect.h, 1);
  const std::vector<std::string> warnings = h.log().messages(LogLevel::Warning);
  // Must stop the test on failure, as the lines below index into the list.
  ASSERT_EQ(warnings.size(), 3u) << "one each, not one a frame";
  EXPECT_NE(warnings[0].find("Bare Ground"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("Flat Ground"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find("Orphan Ground"), std::string::npos) << warnings[2];
}

// The counts run outwards from the prop: right and above are positive, left and below negative.
// pendingAfter tells whether ApplyChange is still set after the frames.
struct TileCase {
  const char* name;
  float right, above, left, below;
  bool pendingAfter;
};

TEST_F(SceneryTest, APendingTilingChangeIsSettledOnlyOnceSomeTileIsAskedFor) {
  const std::vector<TileCase> cases = {
      {"no tiles", 0, 0, 0, 0, true},      {"to the right", 2, 0, 0, 0, false}, {"above", 0, 1, 0, 0, false},
      {"to the left", 0, 0, -3, 0, false}, {"below", 0, 0, 0, -1, false},       {"a fraction", 0.5f, 0, 0, 0, false},
      {"every side", 1, 1, -1, -1, false},
  };
  for (const TileCase& c : cases) {
    auto tree = rectObject("Prop", {1.6f, 1.4f});
    tree->addComponent<PropImage>();
    auto& prop = tree->addComponent<ArchetypeProp>();
    prop.XRightCount = c.right;
    prop.YAboveCount = c.above;
    prop.XLeftCount = c.left;
    prop.YBelowCount = c.below;
    prop.ApplyChange = true;
    SceneObject& o = join(std::move(tree));
    h.step();
    EXPECT_EQ(prop.ApplyChange, c.pendingAfter) << c.name;
    // Two more frames show that the state holds: a change without tiles keeps waiting, and a
    // settled one is not raised again.
    h.step(2);
    EXPECT_EQ(prop.ApplyChange, c.pendingAfter) << c.name << ", frames later";
    EXPECT_EQ(o.childCount(), 0u) << c.name << ": no tiles are made in the game";
    h.engine().destroy(&o);
    h.step();
  }

  // A count set while the change waits settles it at the end of that frame.
  auto tree = rectObject("Waiting Prop", {1.6f, 1.4f});
  tree->addComponent<PropImage>();
  auto& prop = tree->addComponent<ArchetypeProp>();
  prop.ApplyChange = true;
  join(std::move(tree));
  // The change must still be waiting here, or the count set afterwards would prove nothing.
  h.step(2);
  ASSERT_TRUE(prop.ApplyChange);
  prop.YAboveCount = 2;
  h.step();
  EXPECT_FALSE(prop.ApplyChange);
  EXPECT_EQ(h.warnings(), 0);
}

TEST_F(SceneryTest, APropShowsItsOwnImageUnlessGivenOneAndWarnsWithoutAny) {
  auto own = rectObject("Bush", {1.6f, 1.4f});
  auto& ownImage = own->addComponent<PropImage>();
  auto& ownProp = own->addComponent<ArchetypeProp>();
  join(std::move(own));

  auto other = rectObject("Picture", {1.6f, 1.4f});
  auto& otherImage = other->addComponent<PropImage>();
  auto given = rectObject("Given Rock", {1.4f, 1.2f});
  given->addComponent<PropImage>();
  auto& givenProp = given->addComponent<ArchetypeProp>();
  givenProp.Image = Ref<PropImage>(&otherImage);
  join(std::move(other));
  join(std::move(given));

  // Only the prop's own object counts: an image on a child is not its picture.
  auto bare = rectObject("Bare Rock", {1.4f, 1.2f});
  // addChild returns the child, so the image lands on the child and the prop's own object has
  // none.
  bare->addChild(rectObject("Child", {1, 1})).addComponent<PropImage>();
  auto& bareProp = bare->addComponent<ArchetypeProp>();
  bareProp.XRightCount = 1;
  bareProp.ApplyChange = true;
  join(std::move(bare));

  // Three frames, yet a single warning is expected, so the prop without a picture must not repeat
  // itself.
  h.step(3);
  EXPECT_EQ(ownProp.Image.get(), &ownImage);
  EXPECT_EQ(givenProp.Image.get(), &otherImage);
  EXPECT_EQ(bareProp.Image.get(), nullptr);
  EXPECT_FALSE(bareProp.ApplyChange) << "a prop without a picture still settles its change";
  const std::vector<std::string> warnings = h.log().messages(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Bare Rock"), std::string::npos) << warnings[0];
}

// A ground 64 units high seen whole: its texture is drawn eight times, one piece per repeat.
TEST(SceneryDrawingTest, AGroundSixtyFourUnitsHighShowsItsTextureEightTimesOver) {
  UiFixture f(540, 960, true);
  SceneObject& cam = f.h().make("Main Camera");
  cam.transform().setPosition({0, 0, -10});
  Camera& camera = cam.addComponent<Camera>();
  // Half of the ground's 64 units, so the view runs from y -32 to 32 around the origin and none of
  // the repeats falls outside it.
  camera.orthographicSize = 32;
  camera.main = true;

  auto tree = std::make_unique<SceneObject>("Ground");
  tree->makeRect().sizeDelta = {10.8f, 64};
  tree->addComponent<Canvas>().mode = CanvasMode::World;
  auto& image = tree->addComponent<BackgroundImage>();
  image.texture = Engine::current().resources().loadSprite("Scenery/grass");
  // Without a texture the piece count below would say nothing about the repeats, so the test stops
  // here.
  ASSERT_TRUE(image.texture);
  tree->addComponent<TiledBackground>();
  f.engine().adopt(std::move(tree));
  f.h().step();
  // 64 / 8 = 8 repeats, each drawn as a piece of its own; the ground is the one image this scene
  // sets up.
  EXPECT_EQ(UiDrawing::of(f.engine()).lastFrame().pieces, 8);
  EXPECT_EQ(f.h().warnings(), 0);
}

// The demo scene of the content: three chapter grounds side by side, each prop kind once.
TEST(SceneryDemoTest, TheDemoShowsEveryGroundAndEveryPropWithoutAWarning) {
  UiFixture f;
  Content::install(f.engine(), {BW_DEMO_CONTENT_DIR, BW_CONTENT_DIR});
  ASSERT_TRUE(f.engine().scenes().load("SceneryDemo"));
  f.h().step(2);
  // The message calls front(), which is fine on an empty list because it is evaluated just when
  // the check fails, and then there is a warning.
  ASSERT_EQ(f.h().warnings(), 0) << f.h().log().messages(LogLevel::Warning).front();

  // Keyed by type, so two grounds of one type share an entry and the size of 3 below stands for
  // three different types, not three objects. The props are counted the same way.
  std::map<TiledBackground::BackgroundType, std::string> grounds;
  for (TiledBackground* g : f.engine().findComponents<TiledBackground>()) {
    grounds[g->BackgroundImg] = g->object().name();
    BackgroundImage* image = g->Image.get();
    ASSERT_NE(image, nullptr) << g->object().name();
    ASSERT_NE(image->texture, nullptr) << g->object().name();
    EXPECT_FLOAT_EQ(image->uvRect.h, 19.2f / 8) << g->object().name() << " is one screen high";
  }
  EXPECT_EQ(grounds.size(), 3u);

  std::map<ArchetypeProp::PropType, std::string> props;
  for (ArchetypeProp* p : f.engine().findComponents<ArchetypeProp>()) {
    props[p->Type] = p->object().name();
    ASSERT_NE(p->Image.get(), nullptr) << p->object().name();
    EXPECT_NE(p->Image.get()->texture, nullptr) << p->object().name();
  }
  EXPECT_EQ(props.size(), 6u);
  // The size is checked before these lookups because operator[] adds an empty entry for a missing
  // type, which would change the count.
  EXPECT_EQ(props[ArchetypeProp::PropType::EyesBush], "Eyes Bush");
  EXPECT_EQ(props[ArchetypeProp::PropType::Rock3], "Rock 3");
}

}  // namespace
}  // namespace bw
