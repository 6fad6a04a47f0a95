#pragma once

namespace bw {

// Where content sits inside a rectangle: text in its label, children in a layout group.
enum class Alignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// 0 left, 0.5 centre, 1 right.
constexpr float horizontalShare(Alignment a) { return float(int(a) % 3) * 0.5f; }
// 0 top, 0.5 middle, 1 bottom.
constexpr float verticalShare(Alignment a) { return float(int(a) / 3) * 0.5f; }

}  // namespace bw
