#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PointerTarget.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiEvents.h"
#include "platform/ui/UiFixture.h"

namespace bw::test {
namespace {

// A behaviour that hears the pointer on its own object and notes each call as "label:call".
class PointerLog : public Behaviour, public PointerTarget {
 public:
  PointerLog(std::vector<std::string>& journal, std::string label, unsigned interests)
      : journal_(&journal), label_(std::move(label)), interests_(interests) {}

  unsigned pointerInterests() const override { return interests_; }
  void pointerDown(const PointerEvent&) override { note("down"); }
  void pointerUp(const PointerEvent&) override { note("up"); }
  void pointerClick(const PointerEvent&) override { note("click"); }
  void dragBegin(const PointerEvent&) override { note("dragBegin"); }
  void drag(const PointerEvent&) override { note("drag"); }
  void dragEnd(const PointerEvent&) override { note("dragEnd"); }

 private:
  void note(const std::string& what) { journal_->push_back(label_ + ":" + what); }
  std::vector<std::string>* journal_;
  std::string label_;
  unsigned interests_;
};

constexpr unsigned kAll = PointerTarget::kPress | PointerTarget::kClick | PointerTarget::kDrag;

// Window sizes: the reference, half of it, a taller phone, a tablet, and a landscape window where
// the reference canvas sits between wide side bars.
struct WindowCase {
  int w, h;
};

void PrintTo(const WindowCase& w, std::ostream* os) { *os << w.w << "x" << w.h; }

class HitTestAtWindowSize : public ::testing::TestWithParam<WindowCase> {};

TEST_P(HitTestAtWindowSize, ButtonsAreHitWhereTheScaledCanvasPutsThem) {
  const WindowCase wc = GetParam();
  UiFixture f(wc.w, wc.h);
  Canvas& canvas = f.canvas();
  int centreClicks = 0, cornerClicks = 0, stretchClicks = 0;
  f.button("Centre", canvas.object(), {0, 300}, {200, 100}, centreClicks);
  Button& corner = f.button("Corner", canvas.object(), {20, 20}, {100, 100}, cornerClicks);
  UiRect& cr = *corner.object().rect();
  cr.anchorMin = cr.anchorMax = cr.pivot = {0, 0};
  // Stretched along the top edge of the canvas, 80 units high, 40 units in from each side.
  Button& strip = f.button("Strip", canvas.object(), {0, 0}, {-80, 80}, stretchClicks);
  UiRect& sr = *strip.object().rect();
  sr.anchorMin = {0, 1};
  sr.anchorMax = {1, 1};
  sr.pivot = {0.5f, 1};
  f.h().step();

  const float s = std::min(float(wc.w) / 1080.f, float(wc.h) / 1920.f);
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), s);
  const Vector2 mid{float(wc.w) / 2, float(wc.h) / 2};
  const Vector2 centre{mid.x, mid.y + 300 * s};

  struct Tap {
    Vector2 at;
    int centre, corner, strip;
  };
  const std::vector<Tap> taps = {
      {centre, 1, 0, 0},
      {{centre.x + 95 * s, centre.y + 45 * s}, 1, 0, 0},  // just inside a corner
      {{centre.x + 106 * s, centre.y}, 0, 0, 0},          // just right of it
      {{centre.x, centre.y - 56 * s}, 0, 0, 0},           // just below it
      {{70 * s, 70 * s}, 0, 1, 0},                        // the corner button, wherever the corner is
      {{128 * s, 70 * s}, 0, 0, 0},
      {{50 * s, float(wc.h) - 40 * s}, 0, 0, 1},  // the strip's left end
      {{float(wc.w) - 50 * s, float(wc.h) - 40 * s}, 0, 0, 1},
      {{float(wc.w) - 30 * s, float(wc.h) - 40 * s}, 0, 0, 0},  // the margin beside it
  };
  for (const Tap& t : taps) {
    const int c0 = centreClicks, k0 = cornerClicks, s0 = stretchClicks;
    f.tap(t.at);
    EXPECT_EQ(centreClicks - c0, t.centre) << "tap at " << t.at.x << ", " << t.at.y;
    EXPECT_EQ(cornerClicks - k0, t.corner) << "tap at " << t.at.x << ", " << t.at.y;
    EXPECT_EQ(stretchClicks - s0, t.strip) << "tap at " << t.at.x << ", " << t.at.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, HitTestAtWindowSize,
                         ::testing::Values(WindowCase{1080, 1920}, WindowCase{540, 960}, WindowCase{1080, 2400},
                                           WindowCase{1536, 2048}, WindowCase{1920, 1080}),
                         [](const auto& each) {
                           return std::to_string(each.param.w) + "x" + std::to_string(each.param.h);
                         });

TEST(UiHitTest, TheTopmostTargetTakesThePointer) {
  UiFixture f;
  Canvas& low = f.canvas("Low", 0);
  Canvas& high = f.canvas("High", 5);
  int lowClicks = 0, underClicks = 0, overClicks = 0, highClicks = 0;
  f.button("Low Button", low.object(), {0, 600}, {300, 300}, lowClicks);
  // Created first but sorted above: its button covers the low canvas's.
  f.button("High Button", high.object(), {0, 600}, {300, 300}, highClicks);
  // Two buttons of one canvas overlapping: the later sibling is drawn over the earlier one.
  f.button("Under", low.object(), {0, 0}, {300, 300}, underClicks);
  f.button("Over", low.object(), {100, 0}, {300, 300}, overClicks);
  // A decoration that does not take the pointer lets it through; a plain picture stops it.
  f.image("Glass", low.object(), {0, -600}, {300, 300}).raycastTarget = false;
  int glassClicks = 0;
  f.button("Behind Glass", low.object(), {0, -600}, {200, 200}, glassClicks);
  f.image("Board", low.object(), {0, -600}, {100, 100});
  f.h().step();

  f.tap({540, 960 + 600});
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 0);

  f.tap({540 + 150, 960});  // where Under and Over overlap
  f.tap({540 - 100, 960});  // Under alone
  EXPECT_EQ(overClicks, 1);
  EXPECT_EQ(underClicks, 1);

  f.tap({540 + 80, 960 - 600});  // through the glass onto the button
  EXPECT_EQ(glassClicks, 1);
  f.tap({540, 960 - 600});  // onto the board that lies over the button
  EXPECT_EQ(glassClicks, 1);

  // A disabled canvas takes nothing; what lies under it gets the pointer again.
  high.enabled = false;
  f.tap({540, 960 + 600});
  EXPECT_EQ(lowClicks, 1);
  EXPECT_EQ(highClicks, 1);
}

TEST(UiHitTest, ATouchOnAWidgetStillCountsForInput) {
  UiFixture f;
  Canvas& c = f.canvas();
  int clicks = 0;
  f.button("Button", c.object(), {0, 0}, {400, 400}, clicks);
  f.down({540, 960});
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(UiEvents::of(f.engine()).pointerDown());
  f.up();
  EXPECT_EQ(clicks, 1);
}

TEST(UiCanvasGroupTest, AGroupThatIsNotInteractableBlocksItsSubtreeAndWhatLiesBelow) {
  UiFixture f;
  Canvas& below = f.canvas("Below", 0);
  Canvas& above = f.canvas("Above", 1);
  int belowClicks = 0, insideClicks = 0;
  f.button("Below Button", below.object(), {0, 0}, {600, 600}, belowClicks);
  SceneObject& panel = f.ui("Panel", above, {0, 0}, {800, 800});
  auto& group = panel.addComponent<CanvasGroup>();
  SceneObject& row = f.ui("Row", panel, {0, 0}, {800, 800});
  Button& inside = f.button("Inside", row, {0, 0}, {400, 400}, insideClicks);
  // A behaviour that listens to the pointer itself, not a widget that checks the groups.
  std::vector<std::string> journal;
  SceneObject& pad = f.ui("Pad", row, {0, 300}, {200, 100});
  pad.addComponent<Image>();
  pad.addComponent<PointerLog>(journal, "Pad", kAll);
  f.h().step();

  f.tap({540, 960});
  EXPECT_EQ(insideClicks, 1);

  group.interactable = false;
  f.tap({540, 960 + 300});
  EXPECT_TRUE(journal.empty()) << journal.front();
  f.tap({540, 960});        // on the button deep inside the group
  f.tap({540 + 250, 960});  // beside it, on nothing of the group but over the button below
  EXPECT_EQ(insideClicks, 1);
  EXPECT_EQ(belowClicks, 1) << "only the empty part of the group's rectangle lets the pointer through";
  EXPECT_FALSE(inside.isInteractable());
  f.h().step();
  EXPECT_EQ(inside.tintTarget()->stateTint(), inside.disabledColor);

  // Pressed while allowed, released after the group shut: no click.
  group.interactable = true;
  f.down({540, 960});
  group.interactable = false;
  f.up();
  EXPECT_EQ(insideClicks, 1);

  // Not blocking raycasts, the group is passed through altogether.
  group.blocksRaycasts = false;
  f.tap({540, 960});
  EXPECT_EQ(insideClicks, 1);
  EXPECT_EQ(belowClicks, 2);

  group.interactable = true;
  group.blocksRaycasts = true;
  f.tap({540, 960});
  EXPECT_EQ(insideClicks, 2);
  f.h().step();
  EXPECT_EQ(inside.tintTarget()->stateTint(), inside.normalColor);
}

TEST(UiCanvasGroupTest, AGroupsAlphaHidesButDoesNotBlock) {
  UiFixture f;
  Canvas& c = f.canvas();
  SceneObject& panel = f.ui("Panel", c, {0, 0}, {800, 800});
  panel.addComponent<CanvasGroup>().alpha = 0;
  int clicks = 0;
  f.button("Button", panel, {0, 0}, {400, 400}, clicks);
  f.tap({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_FLOAT_EQ(CanvasGroup::alphaOf(*panel.child(0)), 0.f);
}

class UiEventOrderTest : public ::testing::Test {
 protected:
  UiFixture f;
  std::vector<std::string> journal;

  PointerLog& target(const std::string& name, SceneObject& parent, Vector2 pos, Vector2 size, unsigned interests) {
    Image& img = f.image(name, parent, pos, size);
    return img.object().addComponent<PointerLog>(journal, name, interests);
  }
};

TEST_F(UiEventOrderTest, ATapPressesReleasesAndClicks) {
  Canvas& c = f.canvas();
  target("A", c.object(), {0, 0}, {300, 300}, kAll);
  f.h().step();

  f.down({540, 960});
  EXPECT_EQ(journal, std::vector<std::string>{"A:down"});
  f.down({540, 960});  // holding still adds nothing
  f.up();
  EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
}

TEST_F(UiEventOrderTest, ReleasingElsewhereEndsThePressWithoutAClick) {
  Canvas& c = f.canvas();
  target("A", c.object(), {0, 0}, {300, 300}, PointerTarget::kPress | PointerTarget::kClick);
  target("B", c.object(), {0, 500}, {300, 300}, PointerTarget::kPress | PointerTarget::kClick);
  f.h().step();

  f.stroke({{540, 960}, {540, 960 + 250}, {540, 960 + 500}});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up"}));
}

TEST_F(UiEventOrderTest, AShortWobbleIsStillAClickAndADragBeginsOnlyPastTheThreshold) {
  Canvas& c = f.canvas();
  target("A", c.object(), {0, 0}, {400, 400}, kAll);
  f.h().step();
  const float threshold = UiEvents::dragThreshold(f.h().engine().screen());

  f.stroke({{540, 960}, {540 + threshold * 0.5f, 960}});
  EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up", "A:click"}));

  journal.clear();
  f.stroke({{540, 960}, {540 + threshold * 0.5f, 960}, {540 + threshold * 2, 960}, {540 + threshold * 3, 960}});
  // The same object both pressed and dragged keeps its click; the drag ends after the release.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"A:down", "A:dragBegin", "A:drag", "A:drag", "A:up", "A:click", "A:dragEnd"}));
}

TEST_F(UiEventOrderTest, ADragOfTheViewBehindAButtonTakesThePressOver) {
  Canvas& c = f.canvas();
  PointerLog& view = target("View", c.object(), {0, 0}, {800, 800}, PointerTarget::kDrag);
  target("Item", view.object(), {0, 0}, {300, 300}, PointerTarget::kPress | PointerTarget::kClick);
  f.h().step();

  f.stroke({{540, 960}, {540, 960 + 40}, {540, 960 + 80}});
  EXPECT_EQ(journal, (std::vector<std::string>{"Item:down", "Item:up", "View:dragBegin", "View:drag", "View:drag",
                                               "View:dragEnd"}));
  EXPECT_FALSE(UiEvents::of(f.engine()).dragging());
}

TEST_F(UiEventOrderTest, PressesGoUpToTheFirstObjectThatWantsThem) {
  Canvas& c = f.canvas();
  PointerLog& outer = target("Outer", c.object(), {0, 0}, {800, 800}, PointerTarget::kPress | PointerTarget::kClick);
  // A picture on a child: its hit belongs to the nearest ancestor that listens.
  f.image("Icon", outer.object(), {0, 0}, {100, 100});
  f.h().step();

  f.tap({540, 960});
  EXPECT_EQ(journal, (std::vector<std::string>{"Outer:down", "Outer:up", "Outer:click"}));
}

TEST_F(UiEventOrderTest, ATargetDeactivatedWhilePressedHearsNothingMore) {
  Canvas& c = f.canvas();
  PointerLog& a = target("A", c.object(), {0, 0}, {300, 300}, kAll);
  f.h().step();

  f.down({540, 960});
  a.object().setActive(false);
  f.down({540 + 100, 960});
  f.up();
  EXPECT_EQ(journal, std::vector<std::string>{"A:down"});
  // The next press finds nothing there and does not fail.
  f.tap({540, 960});
  EXPECT_EQ(journal, std::vector<std::string>{"A:down"});
  EXPECT_EQ(f.h().errors(), 0);
}

TEST(UiScrollViewTest, DraggingMovesTheContentAndNotifiesBeginAndEnd) {
  UiFixture f;
  Canvas& c = f.canvas();
  SceneObject& viewObj = f.ui("Scroll View", c, {0, 0}, {600, 600});
  viewObj.addComponent<Image>();
  viewObj.addComponent<Mask>();
  auto& view = viewObj.addComponent<ScrollView>();
  // Content three times as tall as the view, hanging from its top.
  SceneObject& content = f.ui("Content", viewObj, {0, 0}, {0, 1800}, {0, 1}, {1, 1}, {0.5f, 1});
  view.content = Ref<SceneObject>(&content);
  view.movementType = ScrollMovement::Clamped;
  view.inertia = false;
  int clicks = 0;
  f.button("Row", content, {0, -100}, {500, 150}, clicks).object().rect()->anchorMin = {0.5f, 1};
  content.child(0)->rect()->anchorMax = {0.5f, 1};
  std::vector<std::string> heard;
  view.onBeginDrag.listen([&](const ActionValue&) { heard.push_back("begin"); });
  view.onEndDrag.listen([&](const ActionValue&) { heard.push_back("end"); });
  f.h().step();
  EXPECT_NEAR(view.verticalNormalizedPosition(), 1.f, 1e-3f);

  // Dragging the row up by 600 units shows the middle of the content: half-way.
  for (int i = 0; i <= 6; ++i) {
    f.down({540, 1160 + float(i) * 100});
    EXPECT_EQ(view.isDragging(), i > 0);
  }
  f.up();
  EXPECT_EQ(heard, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(clicks, 0) << "the row under the finger was dragged, not clicked";
  EXPECT_NEAR(view.verticalNormalizedPosition(), 0.5f, 0.01f);

  // Clamped: pulling far past the bottom stops at it.
  f.stroke({{540, 700}, {540, 900}, {540, 1400}, {540, 2400}});
  EXPECT_NEAR(view.verticalNormalizedPosition(), 0.f, 1e-3f);
  view.setVerticalNormalizedPosition(1);
  EXPECT_NEAR(view.verticalNormalizedPosition(), 1.f, 1e-3f);

  // Elastic: pulled past the top it stretches, and springs back once let go.
  view.movementType = ScrollMovement::Elastic;
  f.stroke({{540, 1100}, {540, 1000}, {540, 800}, {540, 600}});
  EXPECT_GT(view.verticalNormalizedPosition(), 1.01f);
  f.h().run(1.0);
  EXPECT_NEAR(view.verticalNormalizedPosition(), 1.f, 0.01f);

  // A tap on the row with no drag clicks it.
  f.tap({540, 1160});
  EXPECT_EQ(clicks, 1);
}

// The canvases are laid out once a frame for drawing, with a picture to draw into or without; a
// touch that starts or ends has them laid out first as well, so that it meets what the game moved
// since the last frame was drawn.
TEST(UiLayoutPasses, OnceAFrameWhileDrawnAndFirstForATouchThatStartsOrEnds) {
  for (bool draws : {true, false}) {
    SCOPED_TRACE(draws ? "drawn" : "not drawn");
    UiFixture f(1080, 1920, draws);
    Canvas& canvas = f.canvas();
    int clicks = 0;
    Button& b = f.button("B", canvas.object(), {0, 0}, {200, 200}, clicks);
    f.h().step(2);
    const auto passes = [](const std::function<void()>& frame) {
      const std::uint64_t before = UiLayout::treesLaidOut();
      frame();
      return UiLayout::treesLaidOut() - before;
    };
    EXPECT_EQ(passes([&] { f.h().step(); }), 1u) << "a frame without touches";
    b.object().rect()->anchoredPosition = {300, 0};
    EXPECT_EQ(passes([&] { f.down({840, 960}); }), 2u) << "a touch that starts";
    EXPECT_EQ(passes([&] { f.down({846, 960}); }), 1u) << "a held touch";
    EXPECT_EQ(passes([&] { f.up(); }), 2u) << "a touch that ends";
    EXPECT_EQ(clicks, 1) << "the button is pressed and released where it was moved to";
    f.tap({540, 960});
    EXPECT_EQ(clicks, 1) << "where it stood before is empty";
  }
}

}  // namespace
}  // namespace bw::test
