#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"

namespace bw {

// Where a scene's objects come from: a content file or code.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // Does a share of the work of getting the scene ready and says how far it has got (0..1).
  // An asynchronous load calls it once a frame; an immediate load until it reaches 1.
  virtual float prepare() { return 1.f; }
  // All of the work at once, for an immediate load. A source that works differently when it need
  // not spread its work over frames says so here.
  virtual void prepareAll() {
    while (prepare() < 1.f) {
    }
  }
  // Makes the scene's root objects as detached trees. Called once prepared.
  virtual std::vector<std::unique_ptr<SceneObject>> build() = 0;
  // Once prepared: why the scene cannot be built at all (its file unreadable or malformed), or
  // empty. A scene with a problem is never switched to: the current one stays.
  virtual std::string problem() const { return {}; }
};

// A scene made by a function, for tests and tools.
class FunctionSceneSource : public SceneSource {
 public:
  using Builder = std::function<std::vector<std::unique_ptr<SceneObject>>()>;
  explicit FunctionSceneSource(Builder b, int prepareFrames = 0) : build_(std::move(b)), frames_(prepareFrames) {}
  float prepare() override {
    if (done_ >= frames_) return 1.f;
    ++done_;
    return float(done_) / float(frames_);
  }
  std::vector<std::unique_ptr<SceneObject>> build() override {
    done_ = 0;
    return build_();
  }

 private:
  Builder build_;
  int frames_;
  int done_ = 0;
};

// Progress of an asynchronous scene load. With activation held, progress stops at 0.9 once the
// scene is ready; allowing activation lets it switch at the end of that frame.
struct SceneLoad {
  std::string name;
  float progress = 0;
  bool allowActivation = true;
  bool done = false;
  // Set when a newer load request replaced this one before it switched.
  bool superseded = false;
  // Why the scene cannot be opened, once that is known; the load then never switches.
  std::string failed;
};

// The game's scenes by name and their order, and the requests to switch between them.
class Scenes {
 public:
  using Finder = std::function<std::shared_ptr<SceneSource>(const std::string& name)>;

  void add(const std::string& name, std::shared_ptr<SceneSource> source);
  // Asked for scenes that were not added by name (the content folder's scene files).
  void setFinder(Finder f) { finder_ = std::move(f); }
  void setOrder(std::vector<std::string> names) { order_ = std::move(names); }
  const std::vector<std::string>& order() const { return order_; }
  int indexOf(const std::string& name) const;
  std::string nameAt(int index) const;
  bool exists(const std::string& name) const;

  // Switches to the scene at the end of this frame. False, with a warning, when there is no such scene.
  bool load(const std::string& name);
  bool load(int index);
  bool reload();
  std::shared_ptr<SceneLoad> loadAsync(const std::string& name);

  // Whether the content a scene is made of is at hand. A switch to a scene whose content is not
  // waits, the frames going on in the scene before it, until it is: a browser page fetches its
  // content in packages and says here which scenes it has the packages of. Without a gate (the
  // desktop, every test) every scene is at hand.
  using Gate = std::function<bool(const std::string& name)>;
  static void setGate(Gate gate) { gate_() = std::move(gate); }
  static bool atHand(const std::string& name) { return !gate_() || gate_()(name); }

  const std::string& currentName() const { return currentName_; }
  int currentIndex() const { return indexOf(currentName_); }
  bool switchPending() const { return static_cast<bool>(pending_); }

 private:
  friend class Engine;
  struct Pending {
    std::string name;
    std::shared_ptr<SceneSource> source;
    std::shared_ptr<SceneLoad> operation;  // null for an immediate load
    bool ready = false;
  };
  std::shared_ptr<SceneSource> find(const std::string& name) const;
  static Gate& gate_() {
    static Gate gate;
    return gate;
  }
  void replacePending(std::unique_ptr<Pending> p);

  std::map<std::string, std::shared_ptr<SceneSource>> sources_;
  std::vector<std::string> order_;
  Finder finder_;
  std::unique_ptr<Pending> pending_;
  std::string currentName_ = "Untitled";
};

}  // namespace bw
