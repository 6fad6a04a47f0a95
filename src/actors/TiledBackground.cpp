/*
 * Sets how often a ground's texture repeats vertically, once, on the first frame, from the height
 * of the object's own rectangle. A later change of height is not followed. A missing rectangle or
 * image is logged and ends the setup early.
 */
#include "actors/TiledBackground.h"

#include <string>

#include "actors/BackgroundImage.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiLayout.h"

namespace bw {

void TiledBackground::onFirstFrame() {
  SceneObject& self = object();
  if (!self.rect()) {
    Log::warning("The ground \"" + self.name() + "\" has no UI rectangle; its texture is left as it is");
    return;
  }
  _canvasRect = Ref<SceneObject>(&self);
  // A height of 40 gives 40 / 8 = 5 repeats; 20 gives 2.5, so one repeat is cut short.
  const float h = UiLayout::size(self).y;

  // An assigned image wins; the search runs only for an empty reference.
  if (Image == nullptr) Image = self.findInSubtree<BackgroundImage>();
  BackgroundImage* image = Image.get();
  if (!image) {
    Log::warning("The ground \"" + self.name() + "\" has no BackgroundImage on it or below it");
    return;
  }
  // Across, the texture keeps whatever the content set; along the height it repeats once every
  // SquareSize units.
  image->uvRect.h = h / SquareSize;
}

BW_COMPONENT(TiledBackground) {
  d.base<Behaviour>();
  d.enumValues<TiledBackground::BackgroundType>({{"Grass", TiledBackground::BackgroundType::Grass},
                                                 {"Dirt", TiledBackground::BackgroundType::Dirt},
                                                 {"Rock", TiledBackground::BackgroundType::Rock}});
  d.field("Image", &TiledBackground::Image);
  d.field("BackgroundImg", &TiledBackground::BackgroundImg);
}

}  // namespace bw
