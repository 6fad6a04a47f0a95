#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"

namespace bw {

class Canvas;
class Component;
class Engine;
class SceneObject;
struct UiRect;

// A rectangle in an object's own frame: canvas units, measured from the object's pivot, y up.
struct RectArea {
  float x = 0, y = 0, w = 0, h = 0;
  float xMax() const { return x + w; }
  float yMax() const { return y + h; }
  bool contains(Vector2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  bool operator==(const RectArea&) const = default;
};

// Places UI objects. A UI object's UiRect says where its rectangle sits inside its parent's
// rectangle; the layout turns that into the object's Transform: its local position is its pivot in
// the parent's frame, so world positions of objects under a screen overlay canvas are screen
// pixels, and the local scale and z rotation the game tweens act about the pivot, for the whole
// subtree.
//
// Both sides can move an object: the anchored position (content, layout groups, sliders, scroll
// views) and the transform's local position (tweens, game code). A local position written since
// the last layout wins and becomes the new anchored position; otherwise the anchored position is
// applied, so rectangles follow their anchors when the parent's size changes.
class UiLayout {
 public:
  // The canvas an object is drawn by: the outermost Canvas among it and its ancestors.
  static Canvas* canvasOf(const SceneObject& object);
  // Size of the object's rectangle in canvas units; zero for an object without one.
  static Vector2 size(const SceneObject& object);
  // The rectangle in the object's own frame.
  static RectArea localRect(const SceneObject& object);

  // Size of a rectangle inside a parent of the given size.
  static Vector2 sizeIn(const UiRect& rect, Vector2 parentSize);
  static RectArea rectOf(const UiRect& rect, Vector2 size);

  // Brings the object and its ancestors up to date (for reading positions mid-frame).
  static void update(SceneObject& object);
  // Lays out a canvas's subtree, inactive parts included: layout groups and slider parts first,
  // then every rectangle, parents before children.
  static void updateTree(Canvas& canvas);
  // Canvas subtrees laid out by updateTree so far, to tell how often a frame does it.
  static std::uint64_t treesLaidOut();

  // Corners of the rectangle in canvas space (screen pixels for a screen overlay, world units for
  // a world canvas): bottom-left, top-left, top-right, bottom-right.
  static std::array<Vector3, 4> worldCorners(SceneObject& object);
  // A point of canvas space in the object's own frame; false when the object is squashed flat.
  static bool toLocal(const SceneObject& object, Vector3 canvasPoint, Vector2& local);
  // A screen point (pixels from the bottom-left) in the object's own frame.
  static bool screenToLocal(const SceneObject& object, Vector2 screen, Vector2& local);
  // Where a component sits in scene order (kept objects first, then the scene's roots, depth first,
  // then its place on its object), as the places along its ancestors: comparing two of these
  // compares their places.
  static std::vector<std::uint32_t> scenePlace(Engine& engine, const Component& component);

  // Moves the object's rectangle, transform included.
  static void setAnchoredPosition(SceneObject& object, Vector2 position);

 private:
  static void place(SceneObject& object, Vector2 parentSize, Vector2 parentPivot, bool parentHasRect);
  static void walk(SceneObject& object, Vector2 size, bool interactable);
};

}  // namespace bw
