/*
 * Finds a built-in material by exact name among instances created on the first call and shared by
 * later callers.
 */
#include "platform/render/Material.h"

#include <array>

namespace bw {

std::shared_ptr<Material> Material::builtIn(std::string_view name) {
  static const std::array<std::shared_ptr<Material>, 1> materials = {
      std::make_shared<Material>("SpriteDefaultMaterial"),
  };
  for (const auto& m : materials)
    if (m->name() == name) return m;
  return nullptr;
}

}  // namespace bw
