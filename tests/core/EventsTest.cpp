#include "core/Events.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ScoreEvent.h"
#include "core/SpellEvent.h"

namespace bw {
namespace {

// A record of its own kind that is also a ScoreEvent: the bus must not mix the two up.
class BonusScoreEvent : public ScoreEvent {
 public:
  using ScoreEvent::ScoreEvent;
};

// Writes its name into a shared log whenever it hears a record.
struct Recorder {
  Recorder(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(&l) {}
  void OnScore(const ScoreEvent& e) { log->push_back(name + ":" + std::to_string(e.scoreAmount)); }
  void OnOtherScore(const ScoreEvent& e) { log->push_back(name + "/other:" + std::to_string(e.scoreAmount)); }
  void OnAny(const GameEvent&) { log->push_back(name + ":any"); }
  void OnBonus(const BonusScoreEvent& e) { log->push_back(name + ":bonus" + std::to_string(e.scoreAmount)); }
  std::string name;
  std::vector<std::string>* log;
};

// A receiver that is a scene-engine object, so the bus can tell when it is gone.
struct TrackedRecorder : Object {
  explicit TrackedRecorder(int& c) : calls(&c) {}
  void OnScore(const ScoreEvent&) { ++*calls; }
  int* calls;
};

class EventsTest : public ::testing::Test {
 protected:
  Events bus;
  std::vector<std::string> log;
  Recorder a{"A", log}, b{"B", log}, c{"C", log};
};

TEST_F(EventsTest, DeliversInRegistrationOrderAndReAddingMovesToTheEnd) {
  bus.AddListener(&a, &Recorder::OnScore);
  bus.AddListener(&b, &Recorder::OnScore);
  bus.AddListener(&c, &Recorder::OnScore);
  bus.Raise(ScoreEvent(5));
  EXPECT_EQ(log, (std::vector<std::string>{"A:5", "B:5", "C:5"}));

  log.clear();
  bus.RemoveListener(&b, &Recorder::OnScore);
  bus.AddListener(&b, &Recorder::OnScore);
  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "C:1", "B:1"}));
}

TEST_F(EventsTest, SameReceiverAndOperationIsOneListenerWhateverFormBuiltIt) {
  bus.AddListener(&a, &Recorder::OnScore);
  bus.AddListener(&a, &Recorder::OnScore);
  bus.AddListener<&Recorder::OnScore>(&a);
  bus.AddListener(Events::EventDelegate<ScoreEvent>(&a, &Recorder::OnScore));
  // Same receiver, another operation, and another receiver with the same operation are distinct.
  bus.AddListener(&a, &Recorder::OnOtherScore);
  bus.AddListener(&b, &Recorder::OnScore);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 3u);
  bus.Raise(ScoreEvent(2));
  EXPECT_EQ(log, (std::vector<std::string>{"A:2", "A/other:2", "B:2"}));

  // One removal, through a listener built anew, takes the registration away completely.
  log.clear();
  bus.RemoveListener(Events::EventDelegate<ScoreEvent>(&a, &Recorder::OnScore));
  bus.Raise(ScoreEvent(3));
  EXPECT_EQ(log, (std::vector<std::string>{"A/other:3", "B:3"}));
  EXPECT_TRUE(Events::EventDelegate<ScoreEvent>(&a, &Recorder::OnScore) ==
              Events::EventDelegate<ScoreEvent>::Bind<&Recorder::OnScore>(&a));
  EXPECT_FALSE(Events::EventDelegate<ScoreEvent>(&a, &Recorder::OnScore) ==
               Events::EventDelegate<ScoreEvent>(&b, &Recorder::OnScore));

  // Removing what is not registered (any more) changes nothing.
  bus.RemoveListener(&a, &Recorder::OnScore);
  bus.RemoveListener<&Recorder::OnScore>(&c);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 2u);
}

TEST_F(EventsTest, RoutesByExactRecordType) {
  bus.AddListener(&a, &Recorder::OnAny);
  bus.AddListener(&b, &Recorder::OnScore);
  bus.AddListener(&c, &Recorder::OnBonus);

  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(log, (std::vector<std::string>{"B:1"}));

  log.clear();
  bus.Raise(BonusScoreEvent(2));
  EXPECT_EQ(log, (std::vector<std::string>{"C:bonus2"}));

  // Handed over as a base, a record still goes by what it really is.
  log.clear();
  const ScoreEvent score(3);
  const GameEvent& asBase = score;
  bus.Raise(asBase);
  bus.Raise(GameEvent());
  bus.Raise(SpellEvent(Spells::BigShoot, true));  // nobody listens: no effect
  EXPECT_EQ(log, (std::vector<std::string>{"B:3", "A:any"}));
}

TEST_F(EventsTest, TypeWhoseLastListenerLeftHasNoEntry) {
  bus.AddListener(&a, &Recorder::OnScore);
  bus.AddListener(&b, &Recorder::OnScore);
  bus.AddListener(&a, &Recorder::OnAny);
  EXPECT_EQ(bus.TypeCount(), 2u);

  bus.RemoveListener(&a, &Recorder::OnScore);
  EXPECT_EQ(bus.TypeCount(), 2u);
  bus.RemoveListener(&b, &Recorder::OnScore);
  EXPECT_EQ(bus.TypeCount(), 1u);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 0u);
  bus.Raise(ScoreEvent(9));
  EXPECT_TRUE(log.empty());

  // And the type works again from scratch.
  bus.AddListener(&c, &Recorder::OnScore);
  bus.Raise(ScoreEvent(4));
  EXPECT_EQ(log, (std::vector<std::string>{"C:4"}));
}

// Listeners that change the bus while it delivers to them.
struct Meddler {
  Events* bus = nullptr;
  std::vector<std::string>* log = nullptr;
  std::function<void()> action;
  std::string name;
  void OnScore(const ScoreEvent& e) {
    log->push_back(name + ":" + std::to_string(e.scoreAmount));
    if (action) action();
  }
};

TEST_F(EventsTest, RaiseKeepsTheChainItStartedWith) {
  Meddler first{&bus, &log, {}, "first"}, second{&bus, &log, {}, "second"}, third{&bus, &log, {}, "third"},
      late{&bus, &log, {}, "late"};
  first.action = [&] {
    bus.RemoveListener(&first, &Meddler::OnScore);   // removes itself
    bus.RemoveListener(&second, &Meddler::OnScore);  // not reached yet
    bus.AddListener(&late, &Meddler::OnScore);
  };
  bus.AddListener(&first, &Meddler::OnScore);
  bus.AddListener(&second, &Meddler::OnScore);
  bus.AddListener(&third, &Meddler::OnScore);

  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(log, (std::vector<std::string>{"first:1", "second:1", "third:1"}));

  log.clear();
  bus.Raise(ScoreEvent(2));
  EXPECT_EQ(log, (std::vector<std::string>{"third:2", "late:2"}));
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 2u);
}

TEST_F(EventsTest, NestedRaiseUsesTheChainAsItIsThen) {
  Meddler outer{&bus, &log, {}, "outer"}, added{&bus, &log, {}, "added"};
  bool nested = false;
  outer.action = [&] {
    if (nested) return;
    nested = true;
    bus.AddListener(&added, &Meddler::OnScore);
    bus.Raise(ScoreEvent(7));
  };
  bus.AddListener(&outer, &Meddler::OnScore);
  bus.Raise(ScoreEvent(1));
  // The inner raise sees the listener added just before it; the outer one does not.
  EXPECT_EQ(log, (std::vector<std::string>{"outer:1", "outer:7", "added:7"}));
}

TEST_F(EventsTest, ThrowingListenerStopsThisDeliveryAndLeavesTheBusWhole) {
  Meddler thrower{&bus, &log, {}, "thrower"}, late{&bus, &log, {}, "late"};
  bool fail = true;
  thrower.action = [&] {
    bus.AddListener(&late, &Meddler::OnScore);  // made during the failing raise, must stick
    if (fail) throw std::runtime_error("listener failed");
  };
  bus.AddListener(&a, &Recorder::OnScore);
  bus.AddListener(&thrower, &Meddler::OnScore);
  bus.AddListener(&b, &Recorder::OnScore);

  EXPECT_THROW(bus.Raise(ScoreEvent(1)), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"A:1", "thrower:1"}));

  log.clear();
  fail = false;
  bus.Raise(ScoreEvent(2));
  EXPECT_EQ(log, (std::vector<std::string>{"A:2", "thrower:2", "B:2", "late:2"}));
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 4u);
}

TEST_F(EventsTest, ReceiverThatIsGoneIsSkippedAndDropped) {
  int firstCalls = 0, secondCalls = 0;
  std::optional<TrackedRecorder> receiver;
  receiver.emplace(firstCalls);
  bus.AddListener(&*receiver, &TrackedRecorder::OnScore);
  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(firstCalls, 1);

  // Destroyed without unregistering; a new receiver takes the very same address.
  receiver.reset();
  receiver.emplace(secondCalls);
  bus.AddListener(&*receiver, &TrackedRecorder::OnScore);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 2u) << "the newcomer must not pass for the dead one";

  bus.Raise(ScoreEvent(2));
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 1);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 1u);

  bus.RemoveListener(&*receiver, &TrackedRecorder::OnScore);
  EXPECT_EQ(bus.TypeCount(), 0u);
}

TEST_F(EventsTest, ReceiverDestroyedByAnEarlierListenerOfTheSameRaiseIsSkipped) {
  int calls = 0;
  std::optional<TrackedRecorder> victim;
  victim.emplace(calls);
  Meddler killer{&bus, &log, [&] { victim.reset(); }, "killer"};
  bus.AddListener(&killer, &Meddler::OnScore);
  bus.AddListener(&*victim, &TrackedRecorder::OnScore);
  bus.AddListener(&b, &Recorder::OnScore);

  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(calls, 0) << "a receiver that is gone is never called";
  EXPECT_EQ(log, (std::vector<std::string>{"killer:1", "B:1"}));
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 2u) << "and it is dropped after the raise";
}

// A listener that makes many objects moves the table of live objects; the receivers after it are
// still told apart correctly, the dead one by its old slot, the live ones wherever the table is now.
TEST_F(EventsTest, ReceiversAreCheckedAfterAListenerGrowsTheObjectTable) {
  int before = 0, kept = 0, killed = 0, after = 0;
  TrackedRecorder first(before), survivor(kept), last(after);
  std::optional<TrackedRecorder> victim;
  victim.emplace(killed);
  std::vector<std::unique_ptr<TrackedRecorder>> spawned;
  int spawnedCalls = 0;
  Meddler spawner{&bus, &log,
                  [&] {
                    victim.reset();
                    for (int i = 0; i < 5000; ++i) spawned.push_back(std::make_unique<TrackedRecorder>(spawnedCalls));
                  },
                  "spawner"};
  bus.AddListener(&first, &TrackedRecorder::OnScore);
  bus.AddListener(&spawner, &Meddler::OnScore);
  bus.AddListener(&survivor, &TrackedRecorder::OnScore);
  bus.AddListener(&*victim, &TrackedRecorder::OnScore);
  bus.AddListener<&TrackedRecorder::OnScore>(&last);

  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(before, 1);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(killed, 0) << "the receiver destroyed mid-raise is skipped";
  EXPECT_EQ(after, 1);
  EXPECT_EQ(spawnedCalls, 0);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 4u);

  // The newcomers take the freed slot among others; none of them passes for the dead receiver.
  spawned.clear();
  bus.Raise(ScoreEvent(1));
  EXPECT_EQ(before + kept + after, 6);
  EXPECT_EQ(killed, 0);
}

int gFreeTotal = 0;
void countScore(const ScoreEvent& e) { gFreeTotal += e.scoreAmount; }

TEST_F(EventsTest, FreeFunctionsAndKeyedCallables) {
  gFreeTotal = 0;
  int keyed = 0;
  int key = 0;
  bus.AddListener(&countScore);
  bus.AddListener(&countScore);
  bus.AddListener<ScoreEvent>(&key, [&keyed](const ScoreEvent& e) { keyed += e.scoreAmount; });
  // The key is the identity: a second callable under it is absorbed, even for another record type.
  bus.AddListener<ScoreEvent>(&key, [&keyed](const ScoreEvent&) { keyed += 1000; });
  bus.AddListener<SpellEvent>(&key, [&keyed](const SpellEvent&) { keyed += 1000; });
  bus.Raise(ScoreEvent(3));
  bus.Raise(SpellEvent(Spells::SpeedShoot, true));
  EXPECT_EQ(gFreeTotal, 3);
  EXPECT_EQ(keyed, 3);

  bus.RemoveListener(&key);
  bus.RemoveListener(&countScore);
  bus.Raise(ScoreEvent(3));
  EXPECT_EQ(gFreeTotal, 3);
  EXPECT_EQ(keyed, 3);
  EXPECT_EQ(bus.TypeCount(), 0u);
}

TEST_F(EventsTest, ListenersOfEveryFormKeepOneOrderAndAGoneOneInARunIsSkipped) {
  int tracked = 0, dead = 0, keyed = 0;
  gFreeTotal = 0;
  TrackedRecorder t1(tracked), t3(tracked);
  std::optional<TrackedRecorder> t2;
  t2.emplace(dead);
  int key = 0;
  // Runs of the same form next to each other and forms mixed between them.
  bus.AddListener(&a, &Recorder::OnScore);
  bus.AddListener(&b, &Recorder::OnOtherScore);
  bus.AddListener(&countScore);
  bus.AddListener(&t1, &TrackedRecorder::OnScore);
  bus.AddListener(&*t2, &TrackedRecorder::OnScore);
  bus.AddListener(&t3, &TrackedRecorder::OnScore);
  bus.AddListener<ScoreEvent>(&key, [&](const ScoreEvent& e) {
    keyed += e.scoreAmount;
    log.push_back("keyed");
  });
  bus.AddListener<&Recorder::OnScore>(&c);
  bus.AddListener(&c, &Recorder::OnScore);  // the same listener as the bound one: absorbed
  t2.reset();

  bus.Raise(ScoreEvent(2));
  EXPECT_EQ(log, (std::vector<std::string>{"A:2", "B/other:2", "keyed", "C:2"}));
  EXPECT_EQ(gFreeTotal, 2);
  EXPECT_EQ(tracked, 2) << "both live neighbours of the gone receiver still hear it";
  EXPECT_EQ(dead, 0);
  EXPECT_EQ(keyed, 2);
  EXPECT_EQ(bus.ListenerCount<ScoreEvent>(), 7u);
}

// The listening operation lives in a base that is not the first one, so the receiver pointer
// must be adjusted before the call.
struct Padding {
  virtual ~Padding() = default;
  int pad = 0;
};
struct ScoreSink {
  int total = 0;
  void OnScore(const ScoreEvent& e) { total += e.scoreAmount; }
};
struct Composite : Padding, ScoreSink {};

TEST_F(EventsTest, OperationOfASecondBaseReachesThatBase) {
  Composite composite;
  bus.AddListener(&composite, &ScoreSink::OnScore);
  bus.AddListener(static_cast<ScoreSink*>(&composite), &ScoreSink::OnScore);  // the same listener
  bus.Raise(ScoreEvent(4));
  EXPECT_EQ(composite.total, 4);
  EXPECT_EQ(composite.pad, 0);
}

TEST_F(EventsTest, ListenerWithoutReceiverIsRefused) {
  Recorder* none = nullptr;
  EXPECT_THROW(bus.AddListener(none, &Recorder::OnScore), std::invalid_argument);
  EXPECT_THROW(bus.AddListener(static_cast<void (*)(const ScoreEvent&)>(nullptr)), std::invalid_argument);
  EXPECT_EQ(bus.TypeCount(), 0u);
}

TEST(EventsInstanceTest, OneBusForTheWholeProgram) {
  Events& bus = Events::instance();
  EXPECT_EQ(&bus, &Events::instance());
  int calls = 0;
  TrackedRecorder r(calls);
  bus.AddListener(&r, &TrackedRecorder::OnScore);
  Events::instance().Raise(ScoreEvent(1));
  bus.RemoveListener(&r, &TrackedRecorder::OnScore);
  Events::instance().Raise(ScoreEvent(1));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace bw
