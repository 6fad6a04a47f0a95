#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/content/Content.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/HorizontalLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFixture.h"

namespace bw {

// Hears the operations the widgets of a content file are wired to.
class WidgetProbe : public Component {
 public:
  std::vector<std::string> calls;
  void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
  void Flag(bool on) { calls.push_back(on ? "Flag on" : "Flag off"); }
  void Level(float v) { calls.push_back("Level " + std::to_string(int(v * 100 + 0.5f))); }
};

BW_COMPONENT(WidgetProbe) {
  d.op("Add", &WidgetProbe::Add);
  d.op("Flag", &WidgetProbe::Flag);
  d.op("Level", &WidgetProbe::Level);
}

namespace test {
namespace {

// A canvas with a button wired to two calls, a toggle and a horizontal slider from 0 to 10 whose
// track is 800 units wide at the screen's centre (x 140..940 on the reference screen).
constexpr const char* kWidgets = R"({"objects": [
  {"name": "Probe", "components": [{"type": "WidgetProbe"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "rect": {"position": [0, 500], "size": [400, 150]},
     "components": [{"type": "Image"}, {"type": "Button", "onClick": [
       {"target": "Probe", "op": "Add", "arg": 2}, {"target": "Probe", "op": "Add", "arg": 3}]}]},
    {"name": "Toggle", "rect": {"position": [0, 200], "size": [100, 100]},
     "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "graphic": {"ref": "Canvas/Toggle/Check"},
                    "onValueChanged": [{"target": "Probe", "op": "Flag"}]}],
     "children": [{"name": "Check", "rect": {"size": [80, 80]}, "components": [{"type": "Image", "raycastTarget": false}]}]},
    {"name": "Slider", "rect": {"position": [0, -200], "size": [800, 40]},
     "components": [{"type": "Slider", "minValue": 0, "maxValue": 10, "value": 5,
                     "fillRect": {"ref": "Canvas/Slider/Fill Area/Fill"},
                     "handleRect": {"ref": "Canvas/Slider/Handle Area/Handle"},
                     "onValueChanged": [{"target": "Probe", "op": "Level"}]}],
     "children": [
       {"name": "Background", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "components": [{"type": "Image"}]},
       {"name": "Fill Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "children": [{"name": "Fill", "rect": {"size": [0, 0]}, "components": [{"type": "Image"}]}]},
       {"name": "Handle Area", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
        "children": [{"name": "Handle", "rect": {"size": [60, 60]}, "components": [{"type": "Image"}]}]}]}]}]})";

class UiWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto roots = Content::parse("scenes/Widgets.json", kWidgets)->buildScene();
    ASSERT_EQ(f.h().warnings(), 0) << f.h().log().messages(LogLevel::Warning).front();
    for (auto& r : roots) {
      SceneObject& o = f.engine().adopt(std::move(r));
      if (o.name() == "Probe") probe = o.component<WidgetProbe>();
      if (o.name() == "Canvas") canvas = &o;
    }
    ASSERT_TRUE(probe && canvas);
    button = canvas->findChild("Button")->component<Button>();
    toggle = canvas->findChild("Toggle")->component<Toggle>();
    slider = canvas->findChild("Slider")->component<Slider>();
    f.h().step();
  }

  UiFixture f;
  WidgetProbe* probe = nullptr;
  SceneObject* canvas = nullptr;
  Button* button = nullptr;
  Toggle* toggle = nullptr;
  Slider* slider = nullptr;
};

TEST_F(UiWidgetsTest, AButtonRunsItsWiredCallsInOrderOnlyWhenInteractable) {
  f.tap({540, 960 + 500});
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Add 2", "Add 3"}));

  // Shows the pressed tint while held, the normal one after.
  f.down({540, 960 + 500});
  EXPECT_TRUE(button->isPressed());
  f.h().step();
  EXPECT_EQ(button->tintTarget()->stateTint(), button->pressedColor);
  f.up();
  f.h().step();
  EXPECT_EQ(button->tintTarget()->stateTint(), button->normalColor);

  probe->calls.clear();
  button->interactable = false;
  f.tap({540, 960 + 500});
  EXPECT_TRUE(probe->calls.empty());
  f.h().step();
  EXPECT_EQ(button->tintTarget()->stateTint(), button->disabledColor);
}

TEST_F(UiWidgetsTest, AToggleFlipsOnClickShowsItsMarkAndTellsItsState) {
  Graphic* check = toggle->graphic.get();
  ASSERT_NE(check, nullptr);
  f.h().step();
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->shown());

  f.tap({540, 960 + 200});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->shown());
  f.tap({540 + 30, 960 + 200 - 30});  // on the mark, which lets the pointer through to the box
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Flag on", "Flag off"}));

  // Setting the same state again tells nobody; setting without notice tells nobody either.
  toggle->setIsOn(false);
  toggle->setIsOnWithoutNotify(true);
  EXPECT_EQ(probe->calls.size(), 2u);
  EXPECT_TRUE(check->shown());
}

TEST_F(UiWidgetsTest, ASliderJumpsToAPressFollowsADragAndStaysInItsRange) {
  EXPECT_FLOAT_EQ(slider->value(), 5);
  // The fill reaches the handle: both at the middle of the track.
  const RectArea fill = UiLayout::localRect(*slider->fillRect.get());
  EXPECT_NEAR(fill.w, 400, 0.5f);

  // A press on the track at a quarter of its length jumps there.
  f.down({140 + 200, 960 - 200});
  EXPECT_NEAR(slider->value(), 2.5f, 0.01f);
  // Dragging follows the finger, beyond the end too, where it stops at the maximum.
  f.down({140 + 600, 960 - 200 + 30});
  EXPECT_NEAR(slider->value(), 7.5f, 0.01f);
  f.down({1060, 960 - 300});
  EXPECT_FLOAT_EQ(slider->value(), 10);
  f.up();
  EXPECT_EQ(probe->calls, (std::vector<std::string>{"Level 250", "Level 750", "Level 1000"}));

  // Taken by the handle, it does not jump: the part of the handle under the finger stays there.
  probe->calls.clear();
  slider->setValue(5);
  f.h().step();
  f.down({540 + 20, 960 - 200});  // 20 units right of the handle's centre
  EXPECT_FLOAT_EQ(slider->value(), 5);
  f.down({540 + 20 + 80, 960 - 200});
  EXPECT_NEAR(slider->value(), 6, 0.01f);
  f.up();

  // Whole numbers round; values set from code are kept inside the range.
  slider->wholeNumbers = true;
  slider->setValue(3.4f);
  EXPECT_FLOAT_EQ(slider->value(), 3);
  slider->setValue(-7);
  EXPECT_FLOAT_EQ(slider->value(), 0);
  EXPECT_EQ(f.h().warnings(), 0);
}

TEST_F(UiWidgetsTest, AWiredCallToAnObjectThatIsGoneWarnsOnceAndTheRestGoesOn) {
  probe->object().addComponent<WidgetProbe>();  // still has the component after the first is gone
  f.engine().destroy(&probe->object());
  f.h().step();
  f.tap({540, 960 + 500});
  EXPECT_EQ(f.h().warnings(), 2);  // one per wired call, nothing else
  EXPECT_EQ(f.h().errors(), 0);
}

TEST(UiLayoutTest, AHorizontalLayoutsLeftPaddingSlidesTheWholeRow) {
  UiFixture f;
  Canvas& c = f.canvas();
  // A 240 unit window onto a strip of three labels 240 units apart, as the language chooser has.
  Image& mask = f.image("Mask", c.object(), {0, 0}, {240, 100});
  mask.object().addComponent<Mask>();
  SceneObject& strip = f.ui("Strip", mask.object(), {0, 0}, {0, 0}, {0, 0}, {1, 1});
  auto& layout = strip.addComponent<HorizontalLayout>();
  layout.childAlignment = Alignment::MiddleLeft;
  std::vector<int> clicks(3, 0);
  for (int i = 0; i < 3; ++i) f.button("Label " + std::to_string(i), strip, {0, 0}, {240, 100}, clicks[std::size_t(i)]);

  for (int shown = 0; shown < 3; ++shown) {
    layout.padding.left = -240 * shown;
    f.tap({540, 960});
    f.tap({540 + 200, 960});  // outside the window: the next label is there, but masked
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clicks[std::size_t(i)], i <= shown ? 1 : 0) << "showing " << shown;
  }
  EXPECT_NEAR(UiLayout::worldCorners(*strip.child(2))[0].x, 540 - 120, 0.01f);
}

TEST(UiLayoutTest, AMoveOrScaleByTheGameTakesThePointerAlong) {
  UiFixture f;
  Canvas& c = f.canvas();
  int clicks = 0;
  Button& b = f.button("Button", c.object(), {0, 0}, {200, 200}, clicks);
  f.h().step();

  // Moved through its transform, as a tween does: the new place is its place from then on.
  b.transform().setLocalPosition({300, -400, 0});
  f.tap({540, 960});
  f.tap({540 + 300, 960 - 400});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.object().rect()->anchoredPosition, (Vector2{300, -400}));

  // Scaled to nothing, as before a scale-from-zero tween brings it in, it takes no press.
  b.transform().setLocalScale({0, 0, 1});
  f.tap({540 + 300, 960 - 400});
  EXPECT_EQ(clicks, 1);
  b.transform().setLocalScale({2, 2, 1});
  f.tap({540 + 300 + 180, 960 - 400});  // inside only because it is twice as big
  EXPECT_EQ(clicks, 2);
}

TEST(UiImageContentTest, AFilledImageIsSetUpFromAFile) {
  // The spell meters are filled images: their kind, method and amount come from the file.
  UiFixture f;
  auto roots = Content::parse("scenes/Meter.json", R"({"objects": [{"name": "Canvas",
    "components": [{"type": "Canvas"}], "children": [{"name": "Fill", "components": [{"type": "Image",
    "imageType": "filled", "fillMethod": "vertical", "fillAmount": 0.25, "fillClockwise": false}]}]}]})")
                   ->buildScene();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(f.h().warnings(), 0);
  Image* image = roots[0]->findChild("Fill")->component<Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type, ImageType::Filled);
  EXPECT_EQ(image->fillMethod, FillMethod::Vertical);
  EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
  EXPECT_FALSE(image->fillClockwise);
}

}  // namespace
}  // namespace test
}  // namespace bw
