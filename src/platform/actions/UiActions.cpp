/*
 * Runs the operations that UI widgets are wired to, and reads and writes that wiring as content.
 * Reading checks an action as far as the file allows and hands its target path over as a deferred
 * reference; once the object is known, resolveAction fills in the target and, if none was named,
 * the component. When a widget fires, each action looks its component up on the target again and
 * checks the argument before the call, since the scene may have changed in between. Reading
 * problems are reported through the reader, those of a call as log warnings.
 */
#include "platform/actions/UiActions.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "platform/describe/ComponentTypes.h"
#include "platform/io/Log.h"
#include "platform/json/ContentDocument.h"
#include "platform/json/ContentText.h"

namespace bw {

namespace {

// Words a value for invoke's warning. Strings are quoted, so the text "5" can be told from the
// number 5.
std::string describeAction(const ActionValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, std::monostate>) {
          return "nothing";
        } else if constexpr (std::is_same_v<X, bool>) {
          return x ? "true" : "false";
        } else if constexpr (std::is_same_v<X, std::string>) {
          return inQuotes(x);
        } else {
          return nlohmann::json(x).dump();
        }
      },
      v);
}

}  // namespace

// False means that the operation was not called or that the call itself returned false. The weak
// points are tested in order, target, component, operation, so the warning names the first one
// that is missing.
bool UiAction::invoke(const ActionValue& fromWidget) const {
  SceneObject* o = target.get();
  if (!o) {
    Log::warning("UI action " + op + ": its target no longer exists");
    return false;
  }
  Component* c = component ? component->findOn(*o) : nullptr;
  if (!c) {
    Log::warning("UI action " + op + ": \"" + ComponentTypes::pathOf(*o) + "\" has no " +
                 (component ? component->name() : std::string("component with that operation")));
    return false;
  }
  const OpInfo* info = component->op(op);
  if (!info) {
    Log::warning("UI action: " + component->name() + " has no operation " + inQuotes(op));
    return false;
  }
  // The action's own arg wins over the widget's value: with arg true on a slider, the operation
  // gets true wherever the slider stands. An empty arg (monostate) lets the widget's value
  // through.
  const ActionValue& a = std::holds_alternative<std::monostate>(arg) ? fromWidget : arg;
  // An operation that takes no argument skips the check, so it can be wired to a widget that sends
  // a value.
  if (!info->argument.empty() && !info->accepts(a)) {
    Log::warning("UI action " + component->name() + "." + op + ": expected " + info->argument + ", got " +
                 describeAction(a));
    return false;
  }
  return component->call(*c, op, a);
}

void UiActions::invoke(const ActionValue& fromWidget) const {
  // Copies: an operation may rewire this very widget, or destroy it.
  auto actions = actions_;
  auto listeners = listeners_;
  for (const auto& a : actions) a.invoke(fromWidget);
  for (const auto& l : listeners) l(fromWidget);
}

namespace {

// Called with the address given to deferRef. The returned text is the error; an empty one means
// the action is bound.
std::string resolveAction(void* dest, SceneObject* object) {
  auto& a = *static_cast<UiAction*>(dest);
  if (!object) return "a UI action needs a target object";
  a.target = Ref<SceneObject>(object);
  if (a.component) {
    if (!a.component->findOn(*object)) return "has no " + a.component->name();
    return {};
  }
  // No component was named, so the first one on the object whose type has the operation is taken.
  // The arg is not compared with that operation here; invoke does it on each call.
  for (const auto& c : object->components()) {
    const ComponentType* t = ComponentTypes::of(*c);
    if (t && t->op(a.op)) {
      a.component = t;
      return {};
    }
  }
  return "has no component with the operation " + inQuotes(a.op);
}

// Success is told through ok, because an empty ActionValue already means "no arg". Null, lists and
// objects are refused.
ActionValue actionValueOf(const ValueReader& in, bool& ok) {
  ok = true;
  const ContentNode& n = in.node();
  switch (n.kind) {
    case ContentNode::Kind::Bool:
      return n.boolean;
    case ContentNode::Kind::Integer:
      // A whole number outside int is refused, not wrapped or turned into a float: 3000000000
      // fails.
      if (n.integer >= std::numeric_limits<int>::min() && n.integer <= std::numeric_limits<int>::max())
        return int(n.integer);
      break;
    case ContentNode::Kind::Float:
      // The limit keeps the narrowing to float defined: 1e300 fails, and so does NaN, for which
      // the comparison is false.
      if (std::fabs(n.number) <= std::numeric_limits<float>::max()) return float(n.number);
      break;
    case ContentNode::Kind::String:
      return std::string(in.document().string(n));
    default:
      break;
  }
  ok = false;
  return {};
}

}  // namespace

// The action is built in a local and moved to out only after its checks, so an early return leaves
// out as it was.
void ContentValue<UiAction>::read(ValueReader& in, UiAction& out) {
  constexpr std::string_view what =
      "a UI action: {\"target\": \"Path\", \"component\": \"Type\", \"op\": \"Operation\", \"arg\": ...}";
  if (!in.object(what)) return;
  for (auto key : in.keys()) {
    if (key != "target" && key != "component" && key != "op" && key != "arg") {
      in.member(key).reject("unknown key " + inQuotes(key) + " of a UI action (keys: target, component, op, arg)");
    }
  }
  UiAction a;
  ValueReader opIn = in.member("op");
  auto op = opIn.string("the name of an operation");
  if (!op) return in.markFailed();
  a.op = *op;
  if (in.has("component")) {
    ValueReader typeIn = in.member("component");
    auto type = typeIn.string("a component type name");
    if (!type) return in.markFailed();
    a.component = ComponentTypes::find(*type);
    if (!a.component) {
      typeIn.reject("unknown component type " + inQuotes(*type));
      return in.markFailed();
    }
    // With the type known, a wrong operation is reported while reading; without it, that has to
    // wait for resolveAction.
    if (!a.component->op(a.op)) {
      std::string ops = a.component->opList();
      opIn.reject(a.component->name() + " has no operation " + inQuotes(a.op) +
                  (ops.empty() ? "" : " (operations: " + ops + ")"));
      return in.markFailed();
    }
  }
  if (in.has("arg")) {
    ValueReader argIn = in.member("arg");
    bool ok = false;
    a.arg = actionValueOf(argIn, ok);
    if (!ok) {
      argIn.fail("true, false, a number or a string");
      return in.markFailed();
    }
    if (a.component) {
      // Cannot be null, since the operation was looked up on this type above.
      const OpInfo* info = a.component->op(a.op);
      if (info->argument.empty()) {
        argIn.reject(a.component->name() + "." + a.op + " takes no argument");
        return in.markFailed();
      }
      if (!info->accepts(a.arg)) {
        argIn.fail(a.component->name() + "." + a.op + " to take " + info->argument);
        return in.markFailed();
      }
    }
  }
  ValueReader targetIn = in.member("target");
  auto target = targetIn.string("the path of the target object from the file's root");
  if (!target) return in.markFailed();
  // Must come before deferRef: resolveAction works on out itself and reads op and component from
  // there. Out must then stay at its address until the target is resolved.
  out = std::move(a);
  in.deferRef(*target, &out, &resolveAction);
}

void ContentValue<UiAction>::write(const UiAction& value, ValueWriter& out) {
  out.object();
  if (SceneObject* o = value.target.get()) {
    out.member("target").string(ComponentTypes::pathOf(*o));
  } else {
    out.member("target").null();
  }
  if (value.component) out.member("component").string(value.component->name());
  out.member("op").string(value.op);
  // An empty arg matches no branch and writes no key, so the action still takes the widget's value
  // when read back.
  std::visit(
      [&](const auto& x) {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, bool>) {
          out.member("arg").boolean(x);
        } else if constexpr (std::is_same_v<X, int>) {
          out.member("arg").integer(x);
        } else if constexpr (std::is_same_v<X, float>) {
          out.member("arg").number(x);
        } else if constexpr (std::is_same_v<X, std::string>) {
          out.member("arg").string(x);
        }
      },
      value.arg);
}

void ContentValue<UiActions>::read(ValueReader& in, UiActions& out) {
  if (!in.array("a list of UI actions")) return;
  // Each action waits for its target in place, so the list must not grow once reading starts.
  auto& list = out.actions_;
  list.clear();
  list.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    ValueReader el = in.element(i);
    list.emplace_back();
    ContentValue<UiAction>::read(el, list.back());
    // A failed entry gives its slot back and reading goes on: of three entries with a bad second
    // one, the first and third remain, in order.
    if (el.failed()) list.pop_back();
  }
}

// Only wired actions are written; listeners are functions added from code and have no form in a
// file.
void ContentValue<UiActions>::write(const UiActions& value, ValueWriter& out) {
  out.array();
  for (const auto& a : value.actions()) {
    ValueWriter el = out.element();
    ContentValue<UiAction>::write(a, el);
  }
}

}  // namespace bw
