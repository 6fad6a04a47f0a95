#pragma once

#include <string_view>

#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"

namespace bw {

class PropImage;

// A bush or a rock dressing the level. In play it only shows its picture; the tile counts are
// what the level's author asked for around it, and laying those tiles is an editing step.
class ArchetypeProp : public Behaviour {
 public:
  // Kind of prop. Nothing at run time reads it.
  enum class PropType { Bush = 0, ThornBush = 1, EyesBush = 2, Rock1 = 3, Rock2 = 4, Rock3 = 5 };

  // The prop's picture; the object's own when not set.
  Ref<PropImage> Image;
  PropType Type = PropType::Bush;
  // Tiles to the right and above (positive), to the left and below (negative).
  float XRightCount = 0;
  float YAboveCount = 0;
  float XLeftCount = 0;
  float YBelowCount = 0;
  // A tiling change is pending.
  bool ApplyChange = false;


 protected:
  void onFirstFrame() override;
  void afterFrame() override;

 private:
  friend struct SceneryProbe;

  // Settles a pending tiling change. No tiles are made in the game.
  void AddTiles();
};

}  // namespace bw
