/*
 * Turns the program's arguments into a CommandLine, or into one error message. The parser walks
 * the arguments once: findOption looks each name up in a fixed table, the option's Kind decides
 * whether a value is taken, and apply checks that value and stores it. The first problem ends the
 * walk. Rules that involve two options are checked only after the whole walk, so the order of the
 * arguments does not matter to them. The table, apply and the usage text each name the options and
 * have to be changed together.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/io/Log.h"

namespace bw {

namespace {

// Flag takes no value and Value takes one; either may be given once. Values takes one each time
// and may be repeated.
enum class Kind { Flag, Value, Values };

struct Option {
  std::string_view name;
  Kind kind;
};

// A name added here needs its own branch in apply: without one, a Value or Values option is
// accepted and ignored, and a Flag is refused for its empty value.
constexpr Option kOptions[] = {
    {"--headless", Kind::Flag},   {"--scene", Kind::Value},     {"--frames", Kind::Value},
    {"--dt", Kind::Value},        {"--seed", Kind::Value},      {"--data-dir", Kind::Value},
    {"--content", Kind::Values},  {"--bot", Kind::Flag},        {"--bot-skill", Kind::Value},
    {"--record", Kind::Value},    {"--replay", Kind::Value},    {"--screenshot", Kind::Values},
    {"--audio-out", Kind::Value}, {"--dump-state", Kind::Flag}, {"--verbose", Kind::Flag},
    {"--help", Kind::Flag},       {"--version", Kind::Flag},    {"--renderer", Kind::Value},
    {"--tuning", Kind::Flag},     {"--language", Kind::Value},
};

// The result points into the static table, so the option and its name stay valid after the call. A
// short -h becomes --help before the search, so "-h --help" counts as the same option given twice.
const Option* findOption(std::string_view name) {
  if (name == "-h") name = "--help";
  for (const Option& o : kOptions)
    if (o.name == name) return &o;
  return nullptr;
}

// Values come from outside: quoted, with control characters escaped and a huge one cut.
std::string inQuotes(std::string_view s) { return Log::quoted(s); }

// Reads the text as one integer of type T, or gives nothing. from_chars stops at the first
// character that does not fit, so the end check refuses "30x" and "12.5"; a number too large for T
// comes back as an error in ec.
template <class T>
std::optional<T> whole(std::string_view s) {
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// from_chars also reads "inf" and "nan" as floats, so isfinite has to turn them away; zero and
// negative times are refused as well.
std::optional<float> seconds(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v <= 0) return std::nullopt;
  return v;
}

// A number from 0 to 1; nothing for anything else.
std::optional<float> fraction(std::string_view s) {
  float v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The range test is negated as a whole so that NaN, which fails both comparisons, is refused
  // too.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !(v >= 0 && v <= 1)) return std::nullopt;
  return v;
}

// Sets one option from its value; returns the error, empty when it was fine.
std::string apply(CommandLine& c, std::string_view name, std::string_view value) {
  // Flags are handled first because the parser hands them an empty value, which the emptiness
  // check below them would refuse.
  if (name == "--headless") {
    c.headless = true;
  } else if (name == "--bot") {
    c.bot = true;
  } else if (name == "--dump-state") {
    c.dumpState = true;
  } else if (name == "--verbose") {
    c.verbose = true;
  } else if (name == "--help") {
    c.help = true;
  } else if (name == "--version") {
    c.version = true;
  } else if (name == "--tuning") {
    c.tuning = true;
  } else if (value.empty()) {
    // Both "--scene=" and an empty next argument end here, so the branches below can count on at
    // least one character.
    return std::string(name) + " needs a value that is not empty";
  } else if (name == "--scene") {
    c.scene = value;
  } else if (name == "--frames") {
    auto n = whole<std::int64_t>(value);
    // The type is signed, so "-1" is read as a number and then refused here; 0 is allowed.
    if (!n || *n < 0) return "--frames expects a whole number of frames (0 or more), got " + inQuotes(value);
    c.frames = *n;
  } else if (name == "--dt") {
    auto dt = seconds(value);
    if (!dt) return "--dt expects a frame time in seconds greater than 0 (such as 0.016667), got " + inQuotes(value);
    c.frameTime = *dt;
  } else if (name == "--seed") {
    // The 32-bit type does the range check: 4294967296 overflows it and gives nothing, and a minus
    // sign is not accepted for an unsigned type.
    auto s = whole<std::uint32_t>(value);
    if (!s) return "--seed expects a whole number from 0 to 4294967295, got " + inQuotes(value);
    c.seed = *s;
  } else if (name == "--bot-skill") {
    auto skill = fraction(value);
    if (!skill) return "--bot-skill expects a number from 0 to 1 (1 plays best), got " + inQuotes(value);
    c.botSkill = *skill;
  } else if (name == "--language") {
    if (value != "pseudo")
      return "--language expects pseudo (players choose their language in the game), got " + inQuotes(value);
    c.language = value;
  } else if (name == "--renderer") {
    if (value != "auto" && value != "software" && value != "gpu")
      return "--renderer expects auto, software or gpu, got " + inQuotes(value);
    c.renderer = value;
  } else if (name == "--data-dir") {
    c.dataDir = std::string(value);
  } else if (name == "--content") {
    // Appended rather than replaced, so repeated folders keep the order they were given in.
    c.contentDirs.emplace_back(std::string(value));
  } else if (name == "--record") {
    c.record = std::string(value);
  } else if (name == "--replay") {
    c.replay = std::string(value);
  } else if (name == "--audio-out") {
    c.audioOut = std::string(value);
  } else if (name == "--screenshot") {
    // The last '@' splits, so a file name may hold one.
    const std::size_t at = value.rfind('@');
    if (at == std::string_view::npos)
      return "--screenshot expects FILE@FRAME (such as shot.png@30), got " + inQuotes(value);
    if (at == 0) return "--screenshot needs a file name before '@', got " + inQuotes(value);
    auto frame = whole<std::int64_t>(value.substr(at + 1));
    if (!frame || *frame < 1)
      return "--screenshot expects a frame number of 1 or more after '@', got " + inQuotes(value.substr(at + 1));
    c.screenshots.push_back({std::string(value.substr(0, at)), *frame});
  }
  return {};
}

}  // namespace

// Options are applied as they are met, but a failure returns only the message and drops what was
// set so far. That holds beside --help too: a bad option still fails the parse.
ParsedCommandLine CommandLine::parse(const std::vector<std::string>& args) {
  CommandLine c;
  std::vector<std::string_view> seen;
  auto failed = [](std::string message) { return ParsedCommandLine{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (arg.starts_with("--")) {
      // The first '=' splits, so a value may hold more of them: "--record=a=b" gives the name
      // "--record" and the value "a=b".
      if (auto eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
    }
    const Option* option = findOption(name);
    if (!option) {
      if (!arg.starts_with("-")) return failed("unexpected argument " + inQuotes(arg) + " (options start with --)");
      return failed("unknown option " + inQuotes(name));
    }
    // Names are remembered as the table spells them, whichever way the value was given, so
    // "--seed=1 --seed 2" is caught. Only Values options may repeat.
    if (option->kind != Kind::Values) {
      for (auto s : seen)
        if (s == option->name) return failed(std::string(option->name) + " is given twice");
      seen.push_back(option->name);
    }
    std::string_view value;
    if (option->kind == Kind::Flag) {
      // The optional tells "--bot=" from "--bot": the first has a value, though an empty one, and
      // is refused.
      if (inlineValue) return failed(std::string(option->name) + " takes no value");
    } else if (inlineValue) {
      value = *inlineValue;
    } else {
      if (i + 1 >= args.size()) return failed(std::string(option->name) + " needs a value");
      // The next argument is taken whatever it looks like, so a value may begin with a dash, and
      // advancing i keeps it from being read as an option.
      value = args[++i];
    }
    if (std::string error = apply(c, option->name, value); !error.empty()) return failed(error);
  }

  if (!c.audioOut.empty() && !c.headless)
    return failed("--audio-out needs --headless: a window plays its sound on the sound card");
  // Recording a replay writes its touches again with the game's checksums of today: how a
  // recording is brought up to date after a deliberate change to the scenes it plays.
  if (!c.record.empty() && !c.replay.empty() && !c.headless)
    return failed("--record with --replay needs --headless: it writes the replay again with new checks");
  if (c.bot && !c.replay.empty()) return failed("--bot and --replay cannot be used together: both play the game");
  // The skill's default is itself a legal value, so the field cannot show whether the option was
  // given; the list of seen names can.
  if (!c.bot && std::find(seen.begin(), seen.end(), "--bot-skill") != seen.end())
    return failed("--bot-skill needs --bot: it says how well the bot plays");
  // With --frames 30, a screenshot of frame 30 passes and one of frame 31 is refused. With
  // --frames 0, every screenshot is refused, since frames count from 1. Without --frames there is
  // no limit to compare with here.
  if (c.frames) {
    for (const auto& s : c.screenshots)
      if (s.frame > *c.frames)
        return failed("--screenshot " + Log::printable(s.file.string()) + "@" + std::to_string(s.frame) +
                      " comes after the last frame (" + std::to_string(*c.frames) + ")");
  }
  return {std::move(c), {}};
}

// Starts at 1 to leave out the program's name; an argc of 0 or 1 gives an empty list, which parses
// to the defaults.
ParsedCommandLine CommandLine::parse(int argc, const char* const* argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(args);
}

// The program argument changes only the first line; the rest of the text is fixed.
std::string CommandLine::usage(std::string_view program) {
  std::string p(program);
  return "Usage: " + p +
         " [options]\n"
         "Plays bubblewake in a window, or without one for tests and tools.\n"
         "\n"
         "  --headless            run without a window or sound card (sound is mixed silently)\n"
         "  --scene NAME          start in this scene instead of the first one (Boot)\n"
         "  --frames N            stop after N frames (headless default: the replay's length, else 600)\n"
         "  --dt SECONDS          step every frame by this fixed time (headless default: 1/60)\n"
         "  --seed N              seed for the game's random numbers, so a run can be repeated\n"
         "                        (headless default: 1; in a window a new one each run)\n"
         "  --data-dir DIR        keep saved preferences and analytics in DIR\n"
         "  --content DIR         look for scenes, templates, art and audio in DIR first (repeatable)\n"
         "  --bot                 play by itself: the finger steers the hero under villagers, enemies\n"
         "                        and the boss, to spell juice and clear of harm, and lets go once a\n"
         "                        level to try slow motion (its choices follow --seed)\n"
         "  --bot-skill S         how well the bot plays, 0 to 1 (default 1, its best): lower skill\n"
         "                        reacts later and aims wider, by the same --seed every run\n"
         "  --record FILE         write every frame's touches to FILE\n"
         "  --replay FILE         play the touches recorded in FILE (and its frame time and seed);\n"
         "                        with --record and --headless, write them again with new checks\n"
         "  --screenshot FILE@N   save a PNG of frame N to FILE (repeatable)\n"
         "  --audio-out FILE      with --headless: write the sound mix to FILE (a WAV file)\n"
         "  --dump-state          print the game state as JSON at the end\n"
         "  --renderer KIND       auto, software or gpu: how a window draws (auto: software when the\n"
         "                        graphics driver itself draws in software)\n"
         "  --tuning              show the testers' tuning panel in levels\n"
         "  --language pseudo     show every text label in widened, accented English, to find\n"
         "                        labels too small for longer translations\n"
         "  --verbose             print debug messages (touches among them)\n"
         "  --help                print this help\n"
         "  --version             print the game's version\n"
         "\n"
         "Options take their value as the next argument or after '=' (--frames=30).\n"
         "Exit codes: 0 done, 1 the game could not start (no display, say), 2 bad options or files,\n"
         "3 a replay that did not play as it was recorded.\n";
}

}  // namespace bw
