/*
 * Cuts a hole out of each rectangle it meets, putting up to four strips in its place: full-width
 * ones above and below, and side ones only as tall as the overlap, so that no two share a pixel.
 */
#include "platform/render/RectPieces.h"

#include <vector>

namespace bw {

void cutOut(std::vector<SDL_Rect>& pieces, const SDL_Rect& hole) {
  if (hole.w <= 0 || hole.h <= 0) return;
  // Strips added below lie outside the hole, so only the first n need a look.
  const std::size_t n = pieces.size();
  for (std::size_t i = 0; i < n; ++i) {
    SDL_Rect& p = pieces[i];
    SDL_Rect common;
    if (!SDL_IntersectRect(&p, &hole, &common)) continue;
    // A copy, because the pushes below may move the vector's storage and leave p dangling.
    const SDL_Rect whole = p;
    p.w = 0;  // replaced by what is left around the hole
    const int top = common.y - whole.y, bottom = whole.y + whole.h - (common.y + common.h);
    const int left = common.x - whole.x, right = whole.x + whole.w - (common.x + common.w);
    // A 10 by 10 piece at 0, 0 with a 2 by 2 hole at 4, 4 leaves two strips of 10 by 4 and two of
    // 4 by 2: 96 pixels.
    if (top > 0) pieces.push_back({whole.x, whole.y, whole.w, top});
    if (bottom > 0) pieces.push_back({whole.x, common.y + common.h, whole.w, bottom});
    if (left > 0) pieces.push_back({whole.x, common.y, left, common.h});
    if (right > 0) pieces.push_back({common.x + common.w, common.y, right, common.h});
  }
  std::erase_if(pieces, [](const SDL_Rect& r) { return r.w <= 0 || r.h <= 0; });
}

}  // namespace bw
