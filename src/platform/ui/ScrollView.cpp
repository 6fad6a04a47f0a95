/*
 * Scrolls a content object behind a view by dragging, by inertia and by a spring at the ends. The
 * view and the content are measured as boxes in the frame of the content's parent, and the
 * corrections, normalized positions and moves are worked out from those boxes. A drag places the
 * content from where it began, while the per-frame step measures its speed; after the drag, that
 * step carries the speed on and brings the content back within its limits. Deactivation drops the
 * drag and the speed.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/UiRect.h"
#include "platform/ui/UiLayout.h"

namespace bw {

namespace {

// Axis 0 is x and any other is y, which lets the code below loop over both.
float get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
void set(Vector2& v, int axis, float value) { (axis == 0 ? v.x : v.y) = value; }

// A critically damped spring towards `target`, with `speed` carried between frames.
float smoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // Keeps an elasticity of 0 from dividing by zero.
  smoothTime = std::max(1e-4f, smoothTime);
  const float omega = 2.f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Never past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = 0;
  }
  return out;
}

// How far content pulled `over` past its end shows: less and less the further it is pulled.
float rubber(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Approaches the view's size without reaching it: 100 too far in a view of 200 shows as about
  // 43. The sign of `over` is kept.
  return (1 - 1 / ((std::fabs(over) * 0.55f / viewSize) + 1)) * viewSize * (over < 0 ? -1.f : 1.f);
}

}  // namespace

SceneObject* ScrollView::view() const {
  // Without a viewport the object itself is the view.
  SceneObject* v = viewport.get();
  return v ? v : &object();
}

bool ScrollView::bounds(Box& vb, Box& cb) {
  SceneObject* c = content.get();
  // On false neither box has been written, so callers must not read them.
  if (!c || !c->rect() || !c->parent()) return false;
  SceneObject* v = view();
  // The content's local position lives in this frame too, so distances between the boxes can be
  // added to it directly.
  const Transform& frame = c->parent()->transform();
  auto box = [&](SceneObject& o) {
    const auto corners = UiLayout::worldCorners(o);
    // Starts inside out, so the first corner sets all four limits.
    Box b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const Vector3& w : corners) {
      const Vector3 p = frame.worldToLocal(w);
      b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
      b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
  };
  vb = box(*v);
  cb = box(*c);
  // Content smaller than the view counts as the view's size, grown around its pivot.
  const Vector2 pivot = c->rect()->pivot;
  for (int axis = 0; axis < 2; ++axis) {
    // View 100, content 40 and a pivot at the top (1): the excess of 60 all goes below, and the
    // top edge stays where it was.
    const float excess = get(vb.size(), axis) - get(cb.size(), axis);
    if (excess > 0) {
      set(cb.min, axis, get(cb.min, axis) - excess * get(pivot, axis));
      set(cb.max, axis, get(cb.max, axis) + excess * (1 - get(pivot, axis)));
    }
  }
  return true;
}

namespace {
// Canvas units below which a view counts as having no size on an axis.
constexpr float kNoExtent = 1e-3f;
}  // namespace

bool ScrollView::hasExtent() {
  Box vb, cb;
  if (!bounds(vb, cb)) return false;
  // Only the axes that scroll need a size.
  return (!horizontal || vb.size().x > kNoExtent) && (!vertical || vb.size().y > kNoExtent);
}

Vector2 ScrollView::normalizedPosition() {
  Box vb, cb;
  if (!bounds(vb, cb)) return lastPosition_;
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    // The length that does not fit in the view. 0 means the left or bottom edges meet, 1 the right
    // or top ones: content 300 in a view of 100, reaching 50 below it, is at 50 / 200 = 0.25. With
    // nothing hidden the answer is just 0 or 1, and a view without size repeats the last known
    // position.
    const float hidden = get(cb.size(), axis) - get(vb.size(), axis);
    if (get(vb.size(), axis) <= kNoExtent) {
      set(out, axis, get(lastPosition_, axis));
    } else if (hidden <= 1e-4f) {
      set(out, axis, get(vb.min, axis) > get(cb.min, axis) + 1e-4f ? 1.f : 0.f);
    } else {
      set(out, axis, (get(vb.min, axis) - get(cb.min, axis)) / hidden);
    }
  }
  lastPosition_ = out;
  return out;
}

void ScrollView::setAxis(int axis, float value) {
  Box vb, cb;
  if (!bounds(vb, cb) || get(vb.size(), axis) <= kNoExtent) return;
  const float hidden = get(cb.size(), axis) - get(vb.size(), axis);
  // The inverse of normalizedPosition: with the view starting at 0 and 200 hidden, 0.25 puts the
  // content's low edge at -50.
  const float wantedMin = get(vb.min, axis) - value * hidden;
  Vector2 pos = contentPosition();
  const float moved = get(pos, axis) + (wantedMin - get(cb.min, axis));
  // Tiny moves leave before the speed is cleared, so writing back a position just read does not
  // stop a glide.
  if (std::fabs(moved - get(pos, axis)) <= 0.01f) return;
  set(pos, axis, moved);
  moveContent(pos);
  set(velocity_, axis, 0);
}

void ScrollView::setNormalizedPosition(Vector2 p) {
  setAxis(0, p.x);
  setAxis(1, p.y);
}

void ScrollView::setHorizontalNormalizedPosition(float x) { setAxis(0, x); }
void ScrollView::setVerticalNormalizedPosition(float y) { setAxis(1, y); }

// The correction to add once the content has moved by `delta`; zero on an axis that does not
// scroll or shows no gap.
Vector2 ScrollView::offsetFor(Vector2 delta) {
  if (movementType == ScrollMovement::Unrestricted) return {0, 0};
  Box vb, cb;
  if (!bounds(vb, cb)) return {0, 0};
  const Vector2 min{cb.min.x + delta.x, cb.min.y + delta.y}, max{cb.max.x + delta.x, cb.max.y + delta.y};
  Vector2 off{0, 0};
  if (horizontal) {
    // View 0..100 and content 0..300 moved by 20 leave a gap at the left, so toMin is -20 and
    // pushes it back.
    const float toMax = vb.max.x - max.x, toMin = vb.min.x - min.x;
    if (toMin < -0.001f) {
      off.x = toMin;
    } else if (toMax > 0.001f) {
      off.x = toMax;
    }
  }
  if (vertical) {
    // The top end first: a short list rests at its top.
    const float toMax = vb.max.y - max.y, toMin = vb.min.y - min.y;
    if (toMax > 0.001f) {
      off.y = toMax;
    } else if (toMin < -0.001f) {
      off.y = toMin;
    }
  }
  return off;
}

Vector2 ScrollView::contentPosition() const {
  SceneObject* c = content.get();
  if (!c) return {0, 0};
  // The layout is brought up to date before the position is read.
  UiLayout::update(*c);
  const Vector3 p = c->transform().localPosition();
  return {p.x, p.y};
}

void ScrollView::moveContent(Vector2 position) {
  SceneObject* c = content.get();
  if (!c) return;
  const Vector3 now = c->transform().localPosition();
  // An axis that does not scroll keeps its coordinate, so callers may pass both.
  c->transform().setLocalPosition({horizontal ? position.x : now.x, vertical ? position.y : now.y, now.z});
  UiLayout::update(*c);
}

bool ScrollView::cursor(Vector2 screen, Vector2& local) const {
  SceneObject* c = content.get();
  if (!c || !c->parent()) return false;
  // Measured in the parent's frame, because the content's own frame moves along with the drag.
  return UiLayout::screenToLocal(*c->parent(), screen, local);
}

void ScrollView::dragBegin(const PointerEvent& e) {
  if (!enabled || !content) return;
  // From where the finger went down: the point of the content it took stays under it, the
  // stretch it travelled before the drag began included.
  if (!cursor(e.pressPosition, pointerStart_)) return;
  // Together with pointerStart_ this fixes the whole drag; each step is worked out from the two,
  // so errors do not add up.
  contentStart_ = contentPosition();
  velocity_ = {0, 0};
  dragging_ = true;
  onBeginDrag.invoke();
}

void ScrollView::drag(const PointerEvent& e) {
  // A drag that dragBegin turned down is ignored.
  if (!dragging_) return;
  Vector2 local;
  if (!cursor(e.position, local)) return;
  Vector2 pos{contentStart_.x + local.x - pointerStart_.x, contentStart_.y + local.y - pointerStart_.y};
  const Vector2 now = contentPosition();
  const Vector2 off = offsetFor({pos.x - now.x, pos.y - now.y});
  // This puts the content exactly at its limit; an elastic view then lets it out again by the
  // softened distance. Pulled 100 too far in a view of 200, off is -100 and the content ends about
  // 43 past the edge.
  pos = {pos.x + off.x, pos.y + off.y};
  if (movementType == ScrollMovement::Elastic) {
    Box vb, cb;
    if (bounds(vb, cb)) {
      if (off.x != 0) pos.x -= rubber(off.x, vb.size().x);
      if (off.y != 0) pos.y -= rubber(off.y, vb.size().y);
    }
  }
  moveContent(pos);
  onDrag.invoke();
}

void ScrollView::dragEnd(const PointerEvent&) {
  if (!dragging_) return;
  // The speed is left as it is, for advance to carry on.
  dragging_ = false;
  onEndDrag.invoke();
}

void ScrollView::advance(float dt) {
  // The speed below is divided by dt, so it must be positive.
  if (!content || dt <= 0) return;
  // With no delta this is how far the content hangs out right now.
  const Vector2 off = offsetFor({0, 0});
  Vector2 pos = contentPosition();
  // The pointer alone moves the content during a drag, and content at rest within its limits is
  // left alone.
  if (!dragging_ && (off != Vector2{0, 0} || velocity_ != Vector2{0, 0})) {
    const bool enabledAxis[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
      float v = get(velocity_, axis);
      if (!enabledAxis[axis]) {
        v = 0;
      } else if (movementType == ScrollMovement::Elastic && get(off, axis) != 0) {
        set(pos, axis, smoothDamp(get(pos, axis), get(pos, axis) + get(off, axis), v, elasticity, dt));
        // A speed below one unit per second counts as standing still.
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // The rate is the share of speed left after a second, whatever the frame rate: 0.1 turns
        // 1000 into 100.
        v *= std::pow(std::clamp(decelerationRate, 0.f, 1.f), dt);
        if (std::fabs(v) < 1) v = 0;
        set(pos, axis, get(pos, axis) + v * dt);
      } else {
        v = 0;
      }
      set(velocity_, axis, v);
    }
    if (movementType == ScrollMovement::Clamped) {
      // offsetFor adds its delta to the boxes as they stand, so the planned position is passed as
      // a difference from the current one.
      const Vector2 now = contentPosition();
      const Vector2 back = offsetFor({pos.x - now.x, pos.y - now.y});
      pos = {pos.x + back.x, pos.y + back.y};
    }
    moveContent(pos);
  }
  const Vector2 now = contentPosition();
  if (dragging_ && inertia && hasPrevious_) {
    const Vector2 measured{(now.x - previous_.x) / dt, (now.y - previous_.y) / dt};
    // Smooths the measured speed, so one uneven frame does not decide the glide: at 0.02 s a fifth
    // of the difference is taken, from 0.1 s on all of it.
    const float k = std::min(1.f, dt * 10);
    velocity_ = {velocity_.x + (measured.x - velocity_.x) * k, velocity_.y + (measured.y - velocity_.y) * k};
  }
  // Kept outside drags too, so a drag's first measurement spans a single frame.
  previous_ = now;
  hasPrevious_ = true;
}

ScrollView::~ScrollView() { DrawList<ScrollView>::leaveItsList(*this); }

void ScrollView::activationChanged(bool active) {
  if (active) {
    DrawList<ScrollView>::of(*object().engine()).join(*this);
    return;
  }
  DrawList<ScrollView>::of(*object().engine()).leave(*this);
  dragging_ = false;
  velocity_ = {0, 0};
  // Otherwise a move made while inactive would be measured as speed.
  hasPrevious_ = false;
}

BW_COMPONENT(ScrollView) {
  d.enumValues<ScrollMovement>({{"unrestricted", ScrollMovement::Unrestricted},
                                {"elastic", ScrollMovement::Elastic},
                                {"clamped", ScrollMovement::Clamped}});
  d.field("content", &ScrollView::content);
  d.field("viewport", &ScrollView::viewport);
  d.field("horizontal", &ScrollView::horizontal);
  d.field("vertical", &ScrollView::vertical);
  d.field("movementType", &ScrollView::movementType);
  // Used as the spring's smoothing time, so larger values return more slowly.
  d.field("elasticity", &ScrollView::elasticity).range(0, 100);
  d.field("inertia", &ScrollView::inertia);
  d.field("decelerationRate", &ScrollView::decelerationRate).range(0, 1);
  d.field("enabled", &ScrollView::enabled);
  d.field("onBeginDrag", &ScrollView::onBeginDrag);
  d.field("onDrag", &ScrollView::onDrag);
  d.field("onEndDrag", &ScrollView::onEndDrag);
}

}  // namespace bw
