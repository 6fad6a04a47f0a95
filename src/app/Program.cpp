#include "app/Program.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "app/PseudoLanguage.h"
#include "app/StateDump.h"
#include "core/GameConfig.h"
#include "core/LevelLoader.h"
#include "gameplay/GameLevel.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioSystem.h"
#include "platform/content/Content.h"
#include "platform/content/Resources.h"
#include "platform/describe/ComponentTypes.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/InputRecording.h"
#include "platform/input/InputSystem.h"
#include "platform/input/RecordingPlayer.h"
#include "platform/io/Analytics.h"
#include "platform/io/Application.h"
#include "platform/io/Comfort.h"
#include "platform/io/Device.h"
#include "platform/io/Log.h"
#include "platform/io/Prefs.h"
#include "platform/io/Random.h"
#include "platform/io/Screen.h"
#include "platform/io/StatisticsUploader.h"
#include "platform/io/UserFolders.h"
#include "platform/loop/Engine.h"
#include "platform/render/Drawing.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedLoop.h"
#include "platform/scene/Time.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/BrowserPage.h"
#include "platform/web/BrowserComfort.h"
#endif

namespace fs = std::filesystem;

namespace bw {

namespace {

constexpr const char* kFirstScene = "Boot";
constexpr const char* kAppName = "bubblewake";

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

bool isFolder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// --content folders first, then the setup's extra folders, then the content next to the executable (a build folder),
// then the content installed under the prefix the executable is in (<prefix>/bin and <prefix>/share/bubblewake).
std::vector<fs::path> contentRoots(const CommandLine& options, const ProgramSetup& setup) {
  std::vector<fs::path> roots = options.contentDirs;
  auto add = [&roots](const fs::path& p) {
    if (p.empty() || !isFolder(p)) return;
    for (const auto& r : roots)
      if (sameFolder(r, p)) return;
    roots.push_back(p);
  };
  for (const auto& p : setup.extraContent) add(p);
  if (!setup.searchInstalledContent) return roots;
  if (fs::path base = UserFolders::installFolder(); !base.empty()) {
    add(base / "content");
    if (!base.has_filename()) base = base.parent_path();  // "/usr/bin/" names the folder "bin"
    add(base.parent_path() / "share" / "bubblewake" / "content");
  }
  add(setup.builtInContent);
  return roots;
}

// The folder for prefs.json and analytics.jsonl; empty (everything kept in memory) when there is none.
fs::path dataFolder(const CommandLine& options) {
  fs::path dir = options.dataDir;
  if (dir.empty()) {
    std::string error;
    dir = UserFolders::dataFolder(kAppName, error);
    if (dir.empty()) {
      Log::warning("No folder for saved preferences (" + error +
                   "); this run's settings will not be kept. Choose one with --data-dir.");
      return {};
    }
  }
  std::error_code ec;
  if (const fs::path whole = fs::absolute(dir, ec).lexically_normal(); !ec && whole == whole.root_path()) {
    Log::warning("The game keeps no files in the root of the file system (" + Log::quoted(dir.string()) +
                 "); this run's settings will not be kept");
    return {};
  }
  fs::create_directories(dir, ec);
  if (!isFolder(dir)) {
    Log::warning("Cannot use " + Log::quoted(dir.string()) + " for saved preferences (" + ec.message() +
                 "); this run's settings will not be kept");
    return {};
  }
  return dir;
}

std::string sceneList(Engine& engine) {
  const auto& order = engine.scenes().order();
  if (order.empty()) return "the content has no scene index";
  std::string s = "scenes:";
  for (const auto& n : order) s += " " + n;
  return s;
}

// Puts the process-wide services back as they were when the run ends, however it ends.
class RunScope {
 public:
  RunScope()
      : threshold_(Log::threshold()),
        prefs_(Prefs::active()),
        hadAudio_(AudioDevice::current() != nullptr),
        tuning_(GameLevel::PanelWanted),
        reducedMotion_(Comfort::reducedMotion()) {}
  ~RunScope() {
    GameLevel::PanelWanted = tuning_;
    Prefs::setActive(prefs_);
    Analytics::setFile({});
    Comfort::setReducedMotion(reducedMotion_);
    if (!hadAudio_) AudioDevice::close();
    Log::setThreshold(threshold_);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  LogLevel threshold_;
  Prefs* prefs_;
  bool hadAudio_;
  bool tuning_;
  bool reducedMotion_;
};

class Run {
 public:
  Run(const CommandLine& options, const ProgramSetup& setup)
      : o_(options),
        setup_(setup),
        out_(setup.out ? *setup.out : std::cout),
        err_(setup.err ? *setup.err : std::cerr) {}

  int go() {
    if (o_.help) {
      out_ << CommandLine::usage();
      return 0;
    }
    if (o_.version) {
      out_ << "bubblewake " << Application::version() << "\n";
      return 0;
    }
    startFresh();
    GameLevel::PanelWanted = o_.tuning;
    if (int code = setUp()) return code;
    if (o_.headless) {
      runHeadless();
    } else {
      runWindowed();
    }
    return finish();
  }

  ~Run() {
    if (engine_) engine_->application().removeListener(prefsListener_);
    // The engine goes before the window and pictures its drawing uses.
    engine_.reset();
    if (haptics_) Device::stopHaptics();
  }

 private:
  // What the dump reports is this run's own: what earlier runs in the process sent, played or
  // warned about is forgotten.
  void startFresh() {
    if (o_.verbose) Log::setThreshold(LogLevel::Debug);
    Analytics::clear();
    AudioDevice::clearPlayedLog();
    Log::clearProblems();
  }

  int setUp() {
    if (int code = readReplay()) return code;
    chooseTimeAndSeed();
    for (const auto& dir : o_.contentDirs) {
      if (!isFolder(dir)) return fail(2, "--content " + Log::printable(dir.string()) + ": no such folder");
    }
    engine_ = std::make_unique<Engine>();
    const auto roots = contentRoots(o_, setup_);
    if (roots.empty()) Log::warning("No content folder found; the game has no scenes, pictures or sounds");
    Content::install(*engine_, roots);
    std::string scene;
    if (int code = chooseScene(scene)) return code;
    openSavedState();
    if (int code = openOutput()) return code;
    std::unique_ptr<InputRecorder> recorder;
    if (int code = openRecorder(recorder)) return code;
    Random::seed(seed_);
    Log::info("Seed " + std::to_string(seed_));
    startSystems(scene);
    if (int code = openMixFile()) return code;
    startInput(std::move(recorder));
    return 0;
  }

  int openMixFile() {
    if (o_.audioOut.empty()) return 0;
    AudioDevice* device = AudioDevice::current();
    std::string error = "there is no sound device";
    if (!device || !device->writeMixTo(o_.audioOut, error)) return fail(2, "--audio-out: " + error);
    return 0;
  }

  void openSavedState() {
    const fs::path data = dataFolder(o_);
    prefs_ = std::make_unique<Prefs>(data.empty() ? fs::path{} : data / "prefs.json");
    Prefs::setActive(prefs_.get());
    bool reducedMotion = prefs_->getInt(Comfort::kReducedMotionKey, 0) == 1;
#ifdef __EMSCRIPTEN__
    // Until the player chooses, the browser's own setting holds.
    if (!prefs_->hasKey(Comfort::kReducedMotionKey)) reducedMotion = web::prefersReducedMotion();
#endif
    Comfort::setReducedMotion(reducedMotion);
    if (!data.empty()) Analytics::setFile(data / "analytics.jsonl");
    openStatistics(data);
    // A game sent away may never come back (a phone reclaims it): what the player set is kept now.
    prefsListener_ = engine_->application().addListener([this](Application::Change c) {
      if (c != Application::Change::FocusLost && c != Application::Change::EnteredBackground) return;
      if (prefs_ && prefs_->changed()) prefs_->save();
    });
  }

  // The collector the player's statistics go to, when the data folder names one; sending waits for
  // the player's yes ("statistics" in the saved preferences), checked after every frame.
  void openStatistics(const fs::path& data) {
    StatisticsUploader::Options options;
    std::string error;
    if (!StatisticsUploader::configured(data, options.endpoint, error)) {
      if (!error.empty()) Log::warning(error + "; play statistics stay on this machine");
      return;
    }
#ifndef __EMSCRIPTEN__
    options.version = BW_VERSION;
    uploader_ = std::make_unique<StatisticsUploader>(options);
    shareStatistics();
#else
    web::sendStatisticsWhenHidden(options.endpoint.url());
#endif
  }

  void shareStatistics() {
    if (uploader_) uploader_->setConsent(prefs_ && prefs_->getInt(StatisticsUploader::kConsentKey, 0) == 1);
  }

  int openRecorder(std::unique_ptr<InputRecorder>& recorder) {
    if (o_.record.empty()) return 0;
    std::string error;
    recorder = InputRecorder::open(o_.record, fixedFrameTime_, seed_, error);
    // A file that cannot be written is a bad option, as the usage says.
    return recorder ? 0 : fail(2, error);
  }

  void startSystems(const std::string& scene) {
    // Only a window somebody sees gets real sound; everything else mixes silently.
    const bool speakers = window_ && Device::windowsAreShown();
    engine_->addSystem(
        std::make_unique<AudioSystem>(speakers ? AudioDevice::Mode::Output : AudioDevice::Mode::Loopback));
    // Before drawing: it rewrites the labels that are about to be drawn.
    if (o_.language == "pseudo") engine_->addSystem(std::make_unique<PseudoLanguage>());
    auto drawing = std::make_unique<Drawing>(window_ ? &window_->renderer() : nullptr);
    drawing_ = drawing.get();
    engine_->addSystem(std::move(drawing));

    // A level started by name belongs to its chapter and level as if the menu had opened it, so
    // that its end screen's retry and next and its level controls go on from there, and its
    // reports name it.
    for (int chapter = 0; chapter < 3; ++chapter)
      for (int level = 0; level < 2; ++level)
        if (!scene.empty() && scene == LevelLoader::LevelSceneName(chapter, level)) {
          GameConfig::CurrentChapter = chapter;
          GameConfig::CurrentLevel = level;
          GameConfig::CurrentScene = scene;
        }

    // A zero-length step switches to the first scene, so that frame 1 is that scene's first frame.
    if (!scene.empty()) {
      engine_->scenes().load(scene);
      engine_->step(0);
    }
  }

  void startInput(std::unique_ptr<InputRecorder> recorder) {
    auto input = std::make_unique<InputSystem>();
    input_ = input.get();
    if (replay_) {
      auto player = std::make_unique<RecordingPlayer>(std::move(*replay_));
      player_ = player.get();
      input->setSource(std::move(player));
    } else if (o_.bot) {
      if (setup_.makeBot) {
        input->setSource(setup_.makeBot());
      } else {
        Log::warning("--bot: this build has no bot yet; the game gets only live touches");
      }
    }
    input->setRecorder(std::move(recorder));
    engine_->addSystem(std::move(input));
  }

  int finish() {
    int code = differs_ ? 3 : 0;
    for (const auto& s : o_.screenshots) {
      if (differs_) break;
      if (std::find(taken_.begin(), taken_.end(), s) == taken_.end()) {
        Log::warning("Screenshot " + Log::printable(s.file.string()) + " of frame " + std::to_string(s.frame) +
                     " was not taken");
        code = 1;
      }
    }
    if (InputRecorder* r = input_->recorder()) {
      // The last frame is checked too, so that a short run is checked at all.
      if (stepped_ > 0 && stepped_ % Program::kChecksumEvery != 0)
        r->writeCheck(stepped_, StateDump::checksum(*engine_));
      if (!r->close()) code = 1;
    }
    if (o_.dumpState) out_ << stateText() << "\n";
    out_.flush();

    // Behaviours may still change the settings as they are torn down; save after them. At exit the
    // save is tried once more even while a failed save waits for its next try.
    engine_.reset();
    if (prefs_ && prefs_->changed()) prefs_->save();
    if (!o_.audioOut.empty())
      if (AudioDevice* device = AudioDevice::current()) {
        std::string error;
        if (!device->stopWritingMix(error)) {
          fail(1, "--audio-out " + Log::printable(o_.audioOut.string()) + ": " + error);
          if (code == 0) code = 1;
        }
      }
    return code;
  }

  int fail(int code, const std::string& message) {
    err_ << "bubblewake: " << message << "\n";
    return code;
  }

  int readReplay() {
    if (o_.replay.empty()) return 0;
    std::string error;
    replay_ = InputRecording::read(o_.replay, error);
    if (!replay_) return fail(2, error);
    return 0;
  }

  void chooseTimeAndSeed() {
    const std::optional<float> recordedDt =
        replay_ && replay_->frameTime && *replay_->frameTime > 0 ? replay_->frameTime : std::nullopt;
    if (o_.frameTime) {
      fixedFrameTime_ = *o_.frameTime;
      if (recordedDt && *recordedDt != *o_.frameTime)
        Log::warning("--dt " + std::to_string(*o_.frameTime) + " differs from the recording's " +
                     std::to_string(*recordedDt) + "; the replay may not play as it was recorded");
    } else if (recordedDt) {
      fixedFrameTime_ = *recordedDt;
    } else if (replay_ && replay_->frameTime) {
      fixedFrameTime_ = 0;  // a timed recording: each frame brings its own time
    } else {
      fixedFrameTime_ = o_.headless ? Program::kDefaultFrameTime : 0;
    }
    fixedFrameTime_ = bounded(fixedFrameTime_);
    if (o_.seed) {
      seed_ = *o_.seed;
      if (replay_ && replay_->seed && *replay_->seed != *o_.seed)
        Log::warning("--seed " + std::to_string(*o_.seed) + " differs from the recording's " +
                     std::to_string(*replay_->seed) + "; the replay may not play as it was recorded");
    } else if (replay_ && replay_->seed) {
      seed_ = *replay_->seed;
    } else if (o_.headless) {
      seed_ = 1;
    } else {
      seed_ = std::random_device{}();
    }
  }

  // A frame time no longer than the windowed loop lets a frame be, with one warning the first time
  // one is cut: longer steps only make the game jump (and the sound's mix grow).
  float bounded(float dt) {
    if (!(dt > Time::kMaxFrameTime)) return dt;
    if (!warnedLongFrame_) {
      warnedLongFrame_ = true;
      Log::warning(std::string(o_.frameTime ? "--dt " : "The recording's frame time of ") + std::to_string(dt) +
                   " s is longer than a frame may be; frames step by " + std::to_string(Time::kMaxFrameTime) +
                   " s instead");
    }
    return Time::kMaxFrameTime;
  }

  int chooseScene(std::string& scene) {
    Scenes& scenes = engine_->scenes();
    if (!o_.scene.empty()) {
      if (!scenes.exists(o_.scene))
        return fail(2, "--scene " + Log::printable(o_.scene) + ": no such scene (" + sceneList(*engine_) + ")");
      scene = o_.scene;
    } else if (scenes.exists(kFirstScene)) {
      scene = kFirstScene;
    } else if (!scenes.order().empty() && scenes.exists(scenes.order().front())) {
      scene = scenes.order().front();
      Log::warning(std::string("The content has no ") + kFirstScene + " scene; starting with " + scene);
    } else {
      Log::warning(std::string("The content has no ") + kFirstScene +
                   " scene and no scene index; starting with an empty scene");
    }
    firstScene_ = scene;
    return 0;
  }

  int openOutput() {
    std::string error;
    if (!o_.headless) {
      // Without a display SDL's drivers print their own complaints before ours; ours is enough.
      if (!Device::displayNamed())
        return fail(1,
                    "cannot open a window: no display is named (neither DISPLAY nor WAYLAND_DISPLAY is set). "
                    "Without one, run with --headless.");
      TouchTracker::configureSdl();
      WindowOptions wo;
      wo.renderer = Renderer::choiceNamed(o_.renderer);
      window_ = Window::open(wo, error);
      if (!window_) return fail(1, error);
      haptics_ = Device::startHaptics();
      return 0;
    }
    const bool sized = setup_.headlessWidth > 0 && setup_.headlessHeight > 0;
    const int width = sized ? setup_.headlessWidth : Screen::kReferenceWidth;
    const int height = sized ? setup_.headlessHeight : Screen::kReferenceHeight;
    engine_->screen().setSize(width, height);
    if (o_.screenshots.empty()) return 0;
    offscreen_ = Renderer::offscreen(width, height, error);
    if (!offscreen_) return fail(1, error);
    return 0;
  }

  void shoot(Renderer& r, std::int64_t frame) {
    for (const auto& s : o_.screenshots) {
      if (s.frame != frame) continue;
      std::error_code ec;
      if (s.file.has_parent_path()) fs::create_directories(s.file.parent_path(), ec);
      if (r.screenshot(s.file)) {
        taken_.push_back(s);
        Log::info("Screenshot of frame " + std::to_string(frame) + " saved to " + Log::printable(s.file.string()));
      }
    }
  }

  bool wantsShot(std::int64_t frame) const {
    return std::any_of(o_.screenshots.begin(), o_.screenshots.end(), [&](const auto& s) { return s.frame == frame; });
  }

  void runHeadless() {
    const std::int64_t frames =
        o_.frames ? *o_.frames : (player_ ? player_->recording().lastFrame() : Program::kDefaultHeadlessFrames);
    for (std::int64_t i = 1; i <= frames; ++i) {
      float dt = fixedFrameTime_;
      if (player_ && !o_.frameTime) {
        if (float recorded = player_->frameTimeOf(i); recorded > 0) dt = bounded(recorded);
      }
      if (!(dt > 0)) dt = Program::kDefaultFrameTime;
      // Drawing costs, and nothing but a screenshot looks at a headless frame.
      const bool shot = offscreen_ && wantsShot(i);
      drawing_->setRenderer(shot ? offscreen_.get() : nullptr);
      engine_->step(dt);
      ++stepped_;
      if (shot) shoot(*offscreen_, i);
      if (!frameDone(i) || engine_->application().quitRequested()) break;
    }
  }

  void runWindowed() {
    WindowedLoop loop(*engine_, *window_);
    loop.onEvent = [this](const SDL_Event& e) { input_->handleEvent(e, *window_); };
    loop.afterStep = [this](std::int64_t frame) {
      shoot(window_->renderer(), frame);
      const bool goOn = frameDone(frame);
      const bool replayOver = player_ && !o_.frames && frame >= player_->recording().lastFrame();
      if (replayOver && goOn) Log::info("The replay ended after frame " + std::to_string(frame));
      if (!goOn || replayOver) engine_->application().quit();
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> times(nullptr, std::fclose);
    if (!o_.frameTimes.empty()) {
      times.reset(std::fopen(o_.frameTimes.string().c_str(), "w"));
      if (times) std::setvbuf(times.get(), nullptr, _IOLBF, 0);
      if (!times) Log::warning("Frame times cannot be written to " + Log::quoted(o_.frameTimes.string()));
    }
    if (times)
      loop.afterShown = [f = times.get()](std::int64_t frame, double began, double work) {
        std::fprintf(f, "%lld %.3f %.3f\n", static_cast<long long>(frame), began * 1e3, work * 1e3);
      };
    LoopOptions lo;
    lo.fixedFrameTime = fixedFrameTime_;
    lo.maxFrames = o_.frames.value_or(-1);
#ifdef __EMSCRIPTEN__
    // The loop's run never comes back to this call in a page: the run ends where its frames do, and
    // its dump and exit code go to the page.
    loop.afterStep = [this, step = loop.afterStep](std::int64_t frame) {
      stepped_ = frame;
      step(frame);
    };
    web::whenFramesEnd([this] { return finish(); });
    web::whenShownOrHidden([this](bool hidden) {
      if (!engine_) return;
      Application& app = engine_->application();
      if (hidden) {
        app.report(Application::Change::FocusLost);
        app.report(Application::Change::EnteredBackground);
      } else {
        app.report(Application::Change::EnteredForeground);
        app.report(Application::Change::FocusGained);
      }
    });
    web::offerState([this] { return engine_ ? stateText() : std::string(); });
    // A level's scene is named after it; there the page keeps the screen awake.
    web::offerLevelRunning([this] { return engine_ && engine_->scenes().currentName().rfind("Level", 0) == 0; });
#endif
    stepped_ = loop.run(lo);
  }

  // After each frame: the state's checksum is recorded, or checked against the replay's; false
  // once the replay has gone its own way.
  bool frameDone(std::int64_t frame) {
    InputRecorder* recorder = input_->recorder();
    const bool record = recorder && frame % Program::kChecksumEvery == 0;
    std::uint64_t expected = 0;
    // A replay being recorded again takes today's checksums instead of checking the old ones.
    const bool check = player_ && !recorder && player_->checksumOf(frame, expected);
    if (record || check) {
      const std::uint64_t got = StateDump::checksum(*engine_);
      if (record) recorder->writeCheck(frame, got);
      if (check && got != expected) {
        differs_ = true;
        err_ << "bubblewake: " << Log::printable(o_.replay.string())
             << ": the replay differs from the recording at frame " << frame << ": state checksum expected "
             << hex(expected) << ", got " << hex(got) << "\n";
        return false;
      }
    }
    shareStatistics();
    if (setup_.afterFrame) setup_.afterFrame(frame);
    return true;
  }

  static std::string hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
  }

  std::string stateText() {
    return StateDump::text(*engine_, {{"run", [this](ValueWriter& w) { writeRun(w); }}});
  }

  void writeRun(ValueWriter& w) {
    w.object();
    w.member("headless").boolean(o_.headless);
    w.member("firstScene").string(firstScene_);
    w.member("frames").integer(stepped_);
    w.member("dt").number(fixedFrameTime_);
    w.member("seed").integer(seed_);
    if (!o_.replay.empty()) w.member("replay").string(o_.replay.string());
    if (!o_.record.empty()) w.member("record").string(o_.record.string());
    ValueWriter roots = w.member("content");
    roots.array();
    for (const auto& r : engine_->resources().roots()) roots.element().string(r.string());
    w.member("dataFile").string(prefs_ ? prefs_->file().string() : std::string());
  }

  // First, so that it is undone last: after the engine and everything it uses are gone.
  RunScope scope_;
  const CommandLine& o_;
  const ProgramSetup& setup_;
  std::ostream& out_;
  std::ostream& err_;

  std::optional<InputRecording> replay_;
  float fixedFrameTime_ = 0;
  std::uint32_t seed_ = 0;
  std::string firstScene_;
  std::unique_ptr<Prefs> prefs_;
  std::unique_ptr<StatisticsUploader> uploader_;
  std::unique_ptr<Window> window_;
  bool haptics_ = false;
  std::unique_ptr<Renderer> offscreen_;
  std::unique_ptr<Engine> engine_;
  Drawing* drawing_ = nullptr;
  InputSystem* input_ = nullptr;
  RecordingPlayer* player_ = nullptr;
  std::int64_t stepped_ = 0;
  std::vector<CommandLine::Screenshot> taken_;
  bool warnedLongFrame_ = false;
  bool differs_ = false;
  int prefsListener_ = 0;
};

}  // namespace

int Program::run(const CommandLine& options, const ProgramSetup& setup) {
  std::ostream& err = setup.err ? *setup.err : std::cerr;
  try {
#ifdef __EMSCRIPTEN__
    // In a page this call returns to the browser, which then calls each frame; what the frames use
    // must outlive it, and the page lives as long as the game.
    static const CommandLine keptOptions = options;
    static const ProgramSetup keptSetup = setup;
    return (new Run(keptOptions, keptSetup))->go();
#else
    Run run(options, setup);
    return run.go();
#endif
  } catch (const std::exception& e) {
    err << "bubblewake: stopped by an error: " << e.what() << "\n";
    return 1;
  }
}

int Program::main(int argc, const char* const* argv, const ProgramSetup& setup) {
  auto parsed = CommandLine::parse(argc, argv);
  if (!parsed.options) {
    std::ostream& err = setup.err ? *setup.err : std::cerr;
    err << "bubblewake: " << parsed.error << "\n\n" << CommandLine::usage();
    return CommandLine::kUsageError;
  }
  return run(*parsed.options, setup);
}

}  // namespace bw
