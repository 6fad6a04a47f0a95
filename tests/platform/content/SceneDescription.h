/*
 * Walks a scene tree depth first: describe() writes one object's own fields, hands its components
 * to ComponentDump and calls itself for the children, so the JSON nests as the tree does.
 */
#pragma once

#include <nlohmann/json.hpp>

#include "platform/describe/ComponentDump.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/UiRect.h"

namespace bw::test {

// Names, tags, flags, transforms and component fields of a tree, as one value to compare trees by.
inline nlohmann::json describe(const SceneObject& o) {
  auto v3 = [](Vector3 v) { return nlohmann::json{v.x, v.y, v.z}; };
  auto v2 = [](Vector2 v) { return nlohmann::json{v.x, v.y}; };
  nlohmann::json n = {{"name", o.name()},
                      {"tag", o.tag()},
                      {"layer", o.layer()},
                      {"active", o.isActive()},
                      {"position", v3(o.transform().localPosition())},
                      {"rotation", v3(o.transform().localRotationDegrees())},
                      {"scale", v3(o.transform().localScale())},
                      {"components", nlohmann::json::array()},
                      {"children", nlohmann::json::array()}};
  // An object without a UiRect gets no "rect" key at all, so it never equals one that has it.
  if (const UiRect* r = o.rect())
    n["rect"] = {v2(r->anchorMin), v2(r->anchorMax), v2(r->pivot), v2(r->anchoredPosition), v2(r->sizeDelta)};
  // Components and children go into arrays, so two trees holding the same ones in another order
  // compare as different.
  for (const auto& c : o.components()) n["components"].push_back(ComponentDump::of(*c));
  for (const auto& c : o.children()) n["children"].push_back(describe(*c));
  return n;
}

}  // namespace bw::test
