/*
 * Resolves a prop's picture on the first frame and settles tiling requests after each frame. A
 * request is just a flag: it is looked at every frame until AddTiles accepts it, and the counts
 * themselves are left unchanged.
 */
#include "actors/ArchetypeProp.h"

#include <string>

#include "actors/PropImage.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/scene/SceneObject.h"

namespace bw {

void ArchetypeProp::onFirstFrame() {
  // A picture already assigned is kept; otherwise the lookup covers this object, and a failed one
  // is logged while Image stays null.
  if (Image != nullptr) return;
  Image = object().component<PropImage>();
  if (Image == nullptr) Log::warning("The prop \"" + object().name() + "\" has no PropImage of its own");
}

void ArchetypeProp::afterFrame() {
  if (ApplyChange) AddTiles();
}

void ArchetypeProp::AddTiles() {
  // With no tiles asked for the change stays pending until some count is set.
  if (XRightCount == 0 && YAboveCount == 0 && XLeftCount == 0 && YBelowCount == 0) return;
  // One non-zero count of either sign gets here: XLeftCount = -2 with the others at 0 clears the
  // flag, so afterFrame stops calling.
  ApplyChange = false;
}

BW_COMPONENT(ArchetypeProp) {
  d.base<Behaviour>();
  d.enumValues<ArchetypeProp::PropType>({{"Bush", ArchetypeProp::PropType::Bush},
                                         {"ThornBush", ArchetypeProp::PropType::ThornBush},
                                         {"EyesBush", ArchetypeProp::PropType::EyesBush},
                                         {"Rock1", ArchetypeProp::PropType::Rock1},
                                         {"Rock2", ArchetypeProp::PropType::Rock2},
                                         {"Rock3", ArchetypeProp::PropType::Rock3}});
  d.field("Image", &ArchetypeProp::Image);
  d.field("Type", &ArchetypeProp::Type);
  d.field("XRightCount", &ArchetypeProp::XRightCount);
  d.field("YAboveCount", &ArchetypeProp::YAboveCount);
  d.field("XLeftCount", &ArchetypeProp::XLeftCount);
  d.field("YBelowCount", &ArchetypeProp::YBelowCount);
  d.field("ApplyChange", &ArchetypeProp::ApplyChange);
}

}  // namespace bw
