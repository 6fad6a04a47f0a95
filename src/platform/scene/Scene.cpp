/*
 * Destroying a scene also destroys the root objects it owns.
 */
#include "platform/scene/Scene.h"

#include "platform/scene/SceneObject.h"

namespace bw {

Scene::Scene(std::string name, int index) : name_(std::move(name)), index_(index) {}

Scene::~Scene() = default;

}  // namespace bw
