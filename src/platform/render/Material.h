#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace bw {

// How a sprite is drawn, by name. Drawing uses one way for every sprite today; the material is
// still carried so that game code and content can name the one they mean ("SpriteDefaultMaterial").
class Material {
 public:
  explicit Material(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // The engine's own materials, one shared instance each; null for a name it does not have.
  static std::shared_ptr<Material> builtIn(std::string_view name);

 private:
  std::string name_;
};

}  // namespace bw
