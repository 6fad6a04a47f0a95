#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "support/Harness.h"

namespace bw::test::physics {

// One trigger call as a behaviour saw it.
struct TriggerCall {
  std::int64_t frame;
  std::string who;  // "<object>/<behaviour label>"
  bool enter;
  std::string other;  // name of the other collider's object
  const Collider* otherCollider;

  std::string text() const { return who + (enter ? " +" : " -") + other; }
};

using Journal = std::vector<TriggerCall>;

// Writes every trigger call it gets into a journal that outlives it; optional hooks let a test
// act from inside the handler.
class ContactRecorder : public Behaviour {
 public:
  ContactRecorder(Journal& journal, std::string label) : journal_(&journal), label_(std::move(label)) {}

  std::function<void(ContactRecorder&, Collider&)> whenEntered;
  std::function<void(ContactRecorder&, Collider&)> whenLeft;

 protected:
  void onOverlapBegin(Collider& other) override { note(true, other, whenEntered); }
  void onOverlapEnd(Collider& other) override { note(false, other, whenLeft); }

 private:
  void note(bool enter, Collider& other, const std::function<void(ContactRecorder&, Collider&)>& hook) {
    journal_->push_back(
        {object().engine()->time().frameCount(), object().name() + "/" + label_, enter, other.object().name(), &other});
    if (hook) hook(*this, other);
  }

  Journal* journal_;
  std::string label_;
};

inline SceneObject& placeAt(SceneObject& o, Vector3 p) {
  o.transform().setPosition(p);
  return o;
}

inline std::vector<std::string> texts(const Journal& j) {
  std::vector<std::string> out;
  for (auto& c : j) out.push_back(c.text());
  return out;
}

}  // namespace bw::test::physics
