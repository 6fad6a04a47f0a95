#pragma once

#include "platform/math/Vector3.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiPainter.h"

namespace bw {

// What a graphic needs to draw itself: where its object's frame lands, its rectangle in that
// frame, the alpha of the canvas groups above it and how many screen pixels one canvas unit takes.
struct UiDrawContext {
  UiFrame frame;
  RectArea rect;
  float alpha = 1;
  float pixelsPerUnit = 1;
};

// Something a canvas draws in its object's rectangle: images, raw images, text. A graphic that is
// a raycast target takes the pointer where it covers the screen (whatever its alpha).
class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  bool enabled = true;

  // Set by widgets to show their state (a pressed button's tint, a toggle's check mark); they
  // multiply `color` when drawing and leave it alone for the game.
  void setStateTint(Color tint) { tint_ = tint; }
  Color stateTint() const { return tint_; }
  void setShown(bool shown) { shown_ = shown; }
  bool shown() const { return shown_; }

  // The colour drawn with: color, state tint and the canvas groups' alpha.
  Color drawnColor(float groupAlpha) const;

  virtual void draw(UiPainter& painter, const UiDrawContext& context) = 0;
  // Whether a point of the object's frame inside its rectangle takes the pointer.
  virtual bool hits(Vector2 local, const RectArea& rect) const { return rect.contains(local); }

 private:
  Color tint_ = Color::white();
  bool shown_ = true;
};

}  // namespace bw
