#pragma once

#include <string>
#include <vector>

#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

namespace bw::test {

// A behaviour that writes each engine call it gets into a shared journal as "label:step".
class Recorder : public Behaviour {
 public:
  Recorder(std::vector<std::string>& journal, std::string label) : journal_(&journal), label_(std::move(label)) {}

  const std::string& label() const { return label_; }
  int count(const std::string& step) const {
    int n = 0;
    for (auto& e : *journal_) n += e == label_ + ":" + step;
    return n;
  }

 protected:
  void onCreate() override { note("create"); }
  void onFirstFrame() override { note("first"); }
  void onFrame() override { note("frame"); }
  void afterFrame() override { note("after"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void note(const std::string& step) { journal_->push_back(label_ + ":" + step); }

 private:
  std::vector<std::string>* journal_;
  std::string label_;
};

// Entries of the journal that start with `prefix`.
inline std::vector<std::string> only(const std::vector<std::string>& journal, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& e : journal)
    if (e.rfind(prefix, 0) == 0) out.push_back(e);
  return out;
}

}  // namespace bw::test
