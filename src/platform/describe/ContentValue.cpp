#include "platform/describe/ContentValue.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

#include "platform/audio/AudioClip.h"
#include "platform/json/ContentDocument.h"
#include "platform/json/ContentText.h"
#include "platform/content/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Sprite.h"

namespace bw {

void ContentValue<bool>::read(ValueReader& in, bool& out) {
  if (auto v = in.boolean()) out = *v;
}
void ContentValue<bool>::write(const bool& value, ValueWriter& out) { out.boolean(value); }

void ContentValue<int>::read(ValueReader& in, int& out) {
  auto v = in.integer();
  if (!v) return;
  if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) {
    in.fail("a whole number that fits 32 bits");
    return;
  }
  out = int(*v);
}
void ContentValue<int>::write(const int& value, ValueWriter& out) { out.integer(value); }

void ContentValue<float>::read(ValueReader& in, float& out) {
  if (auto v = in.number()) {
    if (std::fabs(*v) > std::numeric_limits<float>::max()) {
      in.fail("a number that fits a float");
      return;
    }
    out = float(*v);
  }
}
void ContentValue<float>::write(const float& value, ValueWriter& out) { out.number(value); }

void ContentValue<double>::read(ValueReader& in, double& out) {
  if (auto v = in.number()) out = *v;
}
void ContentValue<double>::write(const double& value, ValueWriter& out) { out.number(value); }

void ContentValue<std::string>::read(ValueReader& in, std::string& out) {
  if (auto v = in.string()) out = std::move(*v);
}
void ContentValue<std::string>::write(const std::string& value, ValueWriter& out) { out.string(value); }

namespace {

// The i-th element as a number, quietly: the caller reports the value as a whole.
std::optional<double> numberAt(const ValueReader& in, std::size_t i) {
  ValueReader e = in.element(i);
  if (!e.isNumber()) return std::nullopt;
  return numberOf(e.node());
}

// Exactly n numbers, each fitting a float, each clamped into the field's range.
bool readFloats(ValueReader& in, std::size_t n, float* out, std::string_view what) {
  if (!in.isArray() || in.size() != n) {
    in.fail(what);
    return false;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto v = numberAt(in, i);
    if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) {
      in.fail(what);
      return false;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    ValueReader e = in.element(i);
    out[i] = float(*e.number());
  }
  return true;
}

void writeFloats(ValueWriter& out, std::initializer_list<float> values) {
  out.array();
  for (float v : values) out.element().number(v);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void ContentValue<Vector2>::read(ValueReader& in, Vector2& out) {
  float v[2];
  if (readFloats(in, 2, v, "[x, y]")) out = {v[0], v[1]};
}
void ContentValue<Vector2>::write(const Vector2& value, ValueWriter& out) { writeFloats(out, {value.x, value.y}); }

void ContentValue<Vector3>::read(ValueReader& in, Vector3& out) {
  float v[3];
  if (readFloats(in, 3, v, "[x, y, z]")) out = {v[0], v[1], v[2]};
}
void ContentValue<Vector3>::write(const Vector3& value, ValueWriter& out) {
  writeFloats(out, {value.x, value.y, value.z});
}

void ContentValue<Quaternion>::read(ValueReader& in, Quaternion& out) {
  float v[3];
  if (readFloats(in, 3, v, "euler angles [x, y, z] in degrees")) out = Quaternion::fromDegrees(v[0], v[1], v[2]);
}
void ContentValue<Quaternion>::write(const Quaternion& value, ValueWriter& out) {
  Vector3 e = value.rotationDegrees();
  writeFloats(out, {e.x, e.y, e.z});
}

void ContentValue<Color>::read(ValueReader& in, Color& out) {
  constexpr std::string_view what = "a colour: [r, g, b] or [r, g, b, a] with channels 0..1, or \"#rrggbb[aa]\"";
  if (in.isString()) {
    std::string_view s = in.document().string(in.node());
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float ch[4] = {1, 1, 1, 1};
      bool ok = true;
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) {
          ok = false;
          break;
        }
        ch[i / 2] = float(hi * 16 + lo) / 255.f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return;
      }
    }
    in.fail(what);
    return;
  }
  float v[4] = {1, 1, 1, 1};
  std::size_t n = in.isArray() ? in.size() : 0;
  if (n != 3 && n != 4) {
    in.fail(what);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) {
    auto c = numberAt(in, i);
    if (!c || *c < 0 || *c > 1) {
      in.fail(what);
      return;
    }
    v[i] = float(*c);
  }
  out = {v[0], v[1], v[2], v[3]};
}
void ContentValue<Color>::write(const Color& value, ValueWriter& out) {
  writeFloats(out, {value.r, value.g, value.b, value.a});
}

namespace {

// The path of a reference object {"<key>": "Path"}. Nothing for a bad value (reported, `out` left
// as it was) and for null, which empties `out`.
template <class T>
std::optional<std::string> referencedPath(ValueReader& in, std::string_view key, std::string_view what, T& out) {
  auto path = in.tagged(key, what);
  if (!in.failed() && !path) out = T{};
  return path;
}

// A resource that was found goes to `out`; a missing one is reported with what is wrong and `out`
// stays as it was.
template <class T>
void keepFound(ValueReader& in, T found, const std::string& problem, T& out) {
  if (!found) {
    in.reject(problem);
    return;
  }
  out = std::move(found);
}

// {"<key>": "path"}, or null for no resource (or one made in code, which has no path).
void writeReference(ValueWriter& out, std::string_view key, const std::string& path) {
  if (path.empty()) {
    out.null();
  } else {
    out.tagged(key, path);
  }
}

}  // namespace

void ContentValue<FontName>::read(ValueReader& in, FontName& out) {
  auto name = referencedPath(in, "font", "a font: {\"font\": \"NotoSans-Regular\"}", out);
  if (!name) return;
  std::string problem;
  if (Resources::findFont(*name, problem).empty()) {
    in.reject(problem);
    return;
  }
  out.name = std::move(*name);
}
void ContentValue<FontName>::write(const FontName& value, ValueWriter& out) { writeReference(out, "font", value.name); }

void ContentValue<ObjectTemplate>::read(ValueReader& in, ObjectTemplate& out) {
  auto path = referencedPath(in, "template", "a template: {\"template\": \"Path/Of/Template\"}", out);
  if (!path) return;
  std::string problem;
  ObjectTemplate t = Resources::findTemplate(*path, problem);
  // A template file that is not JSON was reported on its own; its users stay quiet.
  if (!t && problem.empty()) return in.markFailed();
  keepFound(in, std::move(t), problem, out);
}
void ContentValue<ObjectTemplate>::write(const ObjectTemplate& value, ValueWriter& out) {
  writeReference(out, "template", value ? value.name() : std::string());
}

void ContentValue<std::shared_ptr<Sprite>>::read(ValueReader& in, std::shared_ptr<Sprite>& out) {
  auto path = referencedPath(in, "sprite", "a picture: {\"sprite\": \"Path/Of/Picture\"}", out);
  if (!path) return;
  std::string problem;
  auto s = Resources::findSprite(*path, problem);
  // A missing picture shows as the checkered placeholder, so the hole is seen on screen too.
  if (!s) out = Sprite::placeholder();
  keepFound(in, std::move(s), problem, out);
}
void ContentValue<std::shared_ptr<Sprite>>::write(const std::shared_ptr<Sprite>& value, ValueWriter& out) {
  writeReference(out, "sprite", Resources::pathOf(value.get()));
}

void ContentValue<std::vector<std::shared_ptr<Sprite>>>::read(ValueReader& in,
                                                              std::vector<std::shared_ptr<Sprite>>& out) {
  if (in.isObject() && in.has("sprites")) {
    auto folder = referencedPath(in, "sprites", "a picture folder: {\"sprites\": \"Path/Of/Folder\"}", out);
    if (!folder) return;
    std::string problem;
    auto sprites = Resources::findSprites(*folder, problem);
    if (sprites.empty()) {
      in.reject(problem);
      return;
    }
    out = std::move(sprites);
    return;
  }
  if (!in.array("a list of pictures, or a folder: {\"sprites\": \"Path/Of/Folder\"}")) return;
  std::vector<std::shared_ptr<Sprite>> items;
  for (std::size_t i = 0; i < in.size(); ++i) {
    ValueReader el = in.element(i);
    std::shared_ptr<Sprite> s;
    ContentValue<std::shared_ptr<Sprite>>::read(el, s);
    if (!el.failed()) items.push_back(std::move(s));
  }
  out = std::move(items);
}
void ContentValue<std::vector<std::shared_ptr<Sprite>>>::write(const std::vector<std::shared_ptr<Sprite>>& value,
                                                               ValueWriter& out) {
  out.array();
  for (const auto& s : value) {
    ValueWriter el = out.element();
    ContentValue<std::shared_ptr<Sprite>>::write(s, el);
  }
}

void ContentValue<std::shared_ptr<AudioClip>>::read(ValueReader& in, std::shared_ptr<AudioClip>& out) {
  auto path = referencedPath(in, "clip", "a sound: {\"clip\": \"Audio/SFX/name\"}", out);
  if (!path) return;
  std::string problem;
  auto clip = Resources::findClip(*path, problem);
  keepFound(in, std::move(clip), problem, out);
}
void ContentValue<std::shared_ptr<AudioClip>>::write(const std::shared_ptr<AudioClip>& value, ValueWriter& out) {
  writeReference(out, "clip", Resources::pathOf(value.get()));
}

void ContentValue<std::shared_ptr<Material>>::read(ValueReader& in, std::shared_ptr<Material>& out) {
  auto name = referencedPath(in, "material", "a material: {\"material\": \"SpriteDefaultMaterial\"}", out);
  if (!name) return;
  std::string problem;
  auto m = Resources::findMaterial(*name, problem);
  keepFound(in, std::move(m), problem, out);
}
void ContentValue<std::shared_ptr<Material>>::write(const std::shared_ptr<Material>& value, ValueWriter& out) {
  writeReference(out, "material", value ? value->name() : std::string());
}

}  // namespace bw
