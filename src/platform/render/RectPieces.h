#pragma once

#include <SDL_rect.h>

#include <vector>

namespace bw {

// Takes `hole` out of a set of disjoint rectangles, which stay disjoint.
void cutOut(std::vector<SDL_Rect>& pieces, const SDL_Rect& hole);

}  // namespace bw
