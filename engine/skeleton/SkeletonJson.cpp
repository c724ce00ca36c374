/*
 * Turns skeleton JSON into SkeletonData, refusing the text at the first thing that does not fit.
 * Small typed readers check one field at a time and report through a shared error, and a false
 * result travels straight up through the nested readers. Bones are read first, then parts, then
 * animations, because each stage looks up names added by the ones before it. A picture that cannot
 * be found is only logged, while a fault in the structure gives null in place of half-built data.
 */
#include "engine/skeleton/SkeletonJson.h"

#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace eng {
namespace {

using json = nlohmann::json;

// Reads one file, keeping the first fault with the place it was found.
class Reader {
 public:
  std::string error;

  // Returns false so that a check can be written as "condition || Fail(...)" and pass the failure
  // on in one expression. Once an error is stored, later calls leave it alone. With where
  // "bones[2]" the text becomes "bones[2]: expected an object"; an empty where, used for the root,
  // leaves out the prefix.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = (where.empty() ? std::string() : where + ": ") + what;
    return false;
  }

  bool IsObject(const json& v, const std::string& where) {
    return v.is_object() || Fail(where, "expected an object");
  }
  bool IsArray(const json& v, const std::string& where) {
    return v.is_array() || Fail(where, "expected a list");
  }

  // Call this only after IsObject has passed: it.key() throws when the iterator belongs to a list.
  bool Fields(const json& o, const std::string& where, std::initializer_list<const char*> allowed) {
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known = known || it.key() == a;
      if (!known) return Fail(where, "unknown field \"" + it.key() + "\"");
    }
    return true;
  }

  // Optional numbers keep `out` when absent.
  bool Number(const json& o, const char* key, float& out, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) return Fail(where, std::string("\"") + key + "\" must be a number");
    out = it->get<float>();
    return true;
  }
  // A number written with a fraction part is refused even when its value is whole, so 2.0 fails
  // where 2 passes.
  bool Integer(const json& o, const char* key, int& out, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_number_integer()) return Fail(where, std::string("\"") + key + "\" must be a whole number");
    out = it->get<int>();
    return true;
  }
  bool Bool(const json& o, const char* key, bool& out, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return true;
    if (!it->is_boolean()) return Fail(where, std::string("\"") + key + "\" must be true or false");
    out = it->get<bool>();
    return true;
  }
  // An empty text is refused even for an optional field. Callers rely on this: if their string
  // started empty and is still empty afterwards, the field was absent.
  bool String(const json& o, const char* key, std::string& out, const std::string& where, bool required) {
    auto it = o.find(key);
    if (it == o.end()) return !required || Fail(where, std::string("\"") + key + "\" is missing");
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
      return Fail(where, std::string("\"") + key + "\" must be a non-empty text");
    out = it->get<std::string>();
    return true;
  }
  // Unlike the other numbers a key's time has no default, so its presence is checked before
  // Number, which would accept its absence.
  bool Time(const json& o, float& out, const std::string& where) {
    if (!o.contains("time")) return Fail(where, "\"time\" is missing");
    if (!Number(o, "time", out, where)) return false;
    return out >= 0 || Fail(where, "\"time\" must not be negative");
  }
  bool Colour(const json& o, Color& out, const std::string& where) {
    std::string hex;
    if (!o.contains("color")) return true;
    if (!String(o, "color", hex, where, false)) return false;
    // hex[0] is valid because String has refused an empty text. Checking the digits here also
    // matters for the next step, since std::stoul throws when it finds no digit to convert.
    const bool shaped = hex[0] == '#' && (hex.size() == 7 || hex.size() == 9) &&
                        hex.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!shaped) return Fail(where, "\"color\" must look like #rrggbb or #rrggbbaa");
    // Two hex digits become 0..1. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and 0, with
    // alpha 1 because only the nine-character form carries it.
    auto channel = [&](std::size_t at) { return float(std::stoul(hex.substr(at, 2), nullptr, 16)) / 255.0f; };
    out = {channel(1), channel(3), channel(5), hex.size() == 9 ? channel(7) : 1.0f};
    return true;
  }
};

// What the section readers share during one parse. It holds references, so the reader, the data
// and the lookup must outlive it. pixelsPerUnit has to be final before the first picture is
// requested, as it is passed along with each lookup.
struct Context {
  Reader& in;
  SkeletonData& data;
  const SpriteLookup& sprites;
  float pixelsPerUnit;

  SpritePtr Picture(const std::string& path) {
    SpritePtr s = sprites(path, pixelsPerUnit);
    // A missing picture leaves a gap, not a broken skeleton.
    if (!s) Log::Error("Skeleton " + data.name + ": no picture '" + path + "'");
    return s;
  }
};

// Each entry is either added or ends the read, so the duplicate and parent checks come before
// AddBone, where they can name the place in the file.
bool ReadBones(Context& c, const json& list) {
  if (!c.in.IsArray(list, "bones")) return false;
  if (list.empty()) return c.in.Fail("bones", "a skeleton needs at least one bone");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "bones[" + std::to_string(i) + "]";
    const json& b = list[i];
    if (!c.in.IsObject(b, where) || !c.in.Fields(b, where, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"}))
      return false;
    BoneData bone;
    std::string parent;
    if (!c.in.String(b, "name", bone.name, where, true) || !c.in.String(b, "parent", parent, where, false)) return false;
    if (c.data.FindBone(bone.name) >= 0) return c.in.Fail(where, "bone \"" + bone.name + "\" appears twice");
    // Only bones already added can be found, so a parent listed later, or a bone naming itself,
    // fails here. Without a parent the index stays -1, a root.
    if (!parent.empty()) {
      bone.parent = c.data.FindBone(parent);
      if (bone.parent < 0) return c.in.Fail(where, "parent \"" + parent + "\" is not a bone listed before it");
    }
    if (!c.in.Number(b, "x", bone.position.x, where) || !c.in.Number(b, "y", bone.position.y, where) ||
        !c.in.Number(b, "rotation", bone.rotation, where) || !c.in.Number(b, "scaleX", bone.scale.x, where) ||
        !c.in.Number(b, "scaleY", bone.scale.y, where))
      return false;
    c.data.AddBone(std::move(bone));
  }
  return true;
}

// Needs the bones in place, since a part stores its bone as an index. The fields left out keep
// PartData's defaults.
bool ReadParts(Context& c, const json& list) {
  if (!c.in.IsArray(list, "parts")) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = "parts[" + std::to_string(i) + "]";
    const json& p = list[i];
    if (!c.in.IsObject(p, where) ||
        !c.in.Fields(p, where, {"name", "bone", "sprite", "x", "y", "rotation", "width", "height", "pivotX", "pivotY", "order",
                          "visible", "color"}))
      return false;
    PartData part;
    std::string bone, sprite;
    if (!c.in.String(p, "name", part.name, where, true) || !c.in.String(p, "bone", bone, where, true) ||
        !c.in.String(p, "sprite", sprite, where, false))
      return false;
    if (c.data.FindPart(part.name) >= 0) return c.in.Fail(where, "part \"" + part.name + "\" appears twice");
    part.bone = c.data.FindBone(bone);
    if (part.bone < 0) return c.in.Fail(where, "bone \"" + bone + "\" does not exist");
    if (!c.in.Number(p, "x", part.offset.x, where) || !c.in.Number(p, "y", part.offset.y, where) ||
        !c.in.Number(p, "rotation", part.rotation, where) || !c.in.Number(p, "width", part.size.x, where) ||
        !c.in.Number(p, "height", part.size.y, where) || !c.in.Number(p, "pivotX", part.pivot.x, where) ||
        !c.in.Number(p, "pivotY", part.pivot.y, where) || !c.in.Integer(p, "order", part.drawOrder, where) ||
        !c.in.Bool(p, "visible", part.visible, where) || !c.in.Colour(p, part.color, where))
      return false;
    // Zero passes, because it stands for the sprite's own size.
    if (part.size.x < 0 || part.size.y < 0) return c.in.Fail(where, "width and height must not be negative");
    if (!sprite.empty()) part.sprite = c.Picture(sprite);
    c.data.AddPart(std::move(part));
  }
  return true;
}

// Reads translate or scale keys. `absent` fills an axis the key leaves out with the value that
// changes nothing: 0 for an offset, 1 for a factor. It is applied afresh to each key, so a scale
// key with only "x": 2 gives (2, 1) whatever the key before it held.
bool ReadVec2Keys(Context& c, const json& list, const std::string& where, Vec2 absent, AnimationData& anim, int bone,
                  bool isScale) {
  if (!c.in.IsArray(list, where)) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string at = where + "[" + std::to_string(i) + "]";
    const json& k = list[i];
    float t = 0;
    Vec2 v = absent;
    if (!c.in.IsObject(k, at) || !c.in.Fields(k, at, {"time", "x", "y"}) || !c.in.Time(k, t, at) ||
        !c.in.Number(k, "x", v.x, at) || !c.in.Number(k, "y", v.y, at))
      return false;
    if (isScale)
      anim.Scale(bone, t, v);
    else
      anim.Translate(bone, t, v);
  }
  return true;
}

// Adds the animation first and then fills it through the reference. If a later key is bad the
// animation stays half filled, which does no harm because ParseSkeletonJson then drops the whole
// skeleton.
bool ReadAnimation(Context& c, const std::string& name, const json& a) {
  const std::string where = "animations." + name;
  if (!c.in.IsObject(a, where) || !c.in.Fields(a, where, {"duration", "bones", "parts"})) return false;
  AnimationData& anim = c.data.AddAnimation(name);
  if (auto bones = a.find("bones"); bones != a.end()) {
    if (!c.in.IsObject(*bones, where + ".bones")) return false;
    for (auto it = bones->begin(); it != bones->end(); ++it) {
      const std::string at = where + ".bones." + it.key();
      const int bone = c.data.FindBone(it.key());
      if (bone < 0) return c.in.Fail(at, "no such bone");
      const json& tl = it.value();
      if (!c.in.IsObject(tl, at) || !c.in.Fields(tl, at, {"rotate", "translate", "scale"})) return false;
      if (auto r = tl.find("rotate"); r != tl.end()) {
        if (!c.in.IsArray(*r, at + ".rotate")) return false;
        for (std::size_t i = 0; i < r->size(); ++i) {
          const std::string kat = at + ".rotate[" + std::to_string(i) + "]";
          const json& k = (*r)[i];
          float t = 0, angle = 0;
          if (!c.in.IsObject(k, kat) || !c.in.Fields(k, kat, {"time", "angle"}) || !c.in.Time(k, t, kat) ||
              !c.in.Number(k, "angle", angle, kat))
            return false;
          anim.Rotate(bone, t, angle);
        }
      }
      if (auto tr = tl.find("translate"); tr != tl.end())
        if (!ReadVec2Keys(c, *tr, at + ".translate", {0, 0}, anim, bone, false)) return false;
      if (auto sc = tl.find("scale"); sc != tl.end())
        if (!ReadVec2Keys(c, *sc, at + ".scale", {1, 1}, anim, bone, true)) return false;
    }
  }
  if (auto parts = a.find("parts"); parts != a.end()) {
    if (!c.in.IsObject(*parts, where + ".parts")) return false;
    for (auto it = parts->begin(); it != parts->end(); ++it) {
      const std::string at = where + ".parts." + it.key();
      const int part = c.data.FindPart(it.key());
      if (part < 0) return c.in.Fail(at, "no such part");
      if (!c.in.IsArray(it.value(), at)) return false;
      for (std::size_t i = 0; i < it.value().size(); ++i) {
        const std::string kat = at + "[" + std::to_string(i) + "]";
        const json& k = it.value()[i];
        float t = 0;
        bool visible = true;
        std::string sprite;
        if (!c.in.IsObject(k, kat) || !c.in.Fields(k, kat, {"time", "visible", "sprite"}) || !c.in.Time(k, t, kat) ||
            !c.in.Bool(k, "visible", visible, kat) || !c.in.String(k, "sprite", sprite, kat, false))
          return false;
        // The presence test is needed because `visible` starts as true: without it, a key that
        // only swaps the picture would also show a hidden part.
        if (k.contains("visible")) anim.Show(part, t, visible);
        if (!sprite.empty()) anim.Swap(part, t, c.Picture(sprite));
      }
    }
  }
  // Read after the keys, which have already grown anim.duration to the latest one. The file may
  // lengthen that but not cut it: with a last key at 0.9, a duration of 1 leaves a hold at the
  // end, 0.5 is refused, and none at all gives 0.9.
  float duration = anim.duration;
  if (!c.in.Number(a, "duration", duration, where)) return false;
  if (duration < anim.duration) return c.in.Fail(where, "\"duration\" ends before its last key");
  anim.duration = duration;
  return true;
}

// The centre pivot passed here has no effect on a part, which places its picture by its own pivot.
SpritePtr ResourceSprite(const std::string& path, float ppu) { return Resources::LoadSprite(path, {0.5f, 0.5f}, ppu); }

}  // namespace

std::shared_ptr<SkeletonData> ParseSkeletonJson(std::string_view text, std::string& error, const SpriteLookup& sprites) {
  error.clear();
  std::string why;
  auto parsed = ReadJson(text, JsonLimits{16 << 20, 32, 1000000}, &why);
  if (!parsed) {
    error = why;
    return nullptr;
  }
  const json& root = *parsed;
  Reader in;
  auto data = std::make_shared<SkeletonData>();
  // Kept in a named local because Context stores only a reference to it.
  const SpriteLookup lookup = sprites ? sprites : SpriteLookup(ResourceSprite);
  Context c{in, *data, lookup, 100.0f};
  // Each step runs only while `ok` holds. The scale is read and checked before any part can ask
  // for a picture.
  bool ok = in.IsObject(root, "") && in.Fields(root, "", {"name", "pixelsPerUnit", "bones", "parts", "animations"}) &&
            in.String(root, "name", data->name, "", false) && in.Number(root, "pixelsPerUnit", c.pixelsPerUnit, "");
  if (ok && c.pixelsPerUnit <= 0) ok = in.Fail("", "\"pixelsPerUnit\" must be above 0");
  // This must come before root["bones"] below: on a const json, indexing a missing key is
  // undefined.
  if (ok && !root.contains("bones")) ok = in.Fail("", "\"bones\" is missing");
  ok = ok && ReadBones(c, root["bones"]);
  if (ok && root.contains("parts")) ok = ReadParts(c, root["parts"]);
  if (ok && root.contains("animations")) {
    const json& anims = root["animations"];
    ok = in.IsObject(anims, "animations");
    // `ok` is tested first, so it.key() is not reached when the value is not an object.
    for (auto it = anims.begin(); ok && it != anims.end(); ++it) ok = ReadAnimation(c, it.key(), it.value());
  }
  if (!ok) {
    error = in.error;
    return nullptr;
  }
  return data;
}

// Pictures come from the resources, as no lookup is passed. Either failure is logged once with the
// path.
std::shared_ptr<SkeletonData> LoadSkeletonData(std::string_view path) {
  const std::optional<std::string> text = Resources::LoadText(path);
  if (!text) {
    Log::Error("Skeleton file " + std::string(path) + ": not found");
    return nullptr;
  }
  std::string error;
  auto data = ParseSkeletonJson(*text, error);
  if (!data) {
    Log::Error("Skeleton file " + std::string(path) + ": " + error);
    return nullptr;
  }
  // An empty name means the file gave none, since an empty "name" is refused, so the path as
  // passed in takes its place.
  if (data->name.empty()) data->name = std::string(path);
  return data;
}

}  // namespace eng
