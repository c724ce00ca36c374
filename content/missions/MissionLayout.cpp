/*
 * Reads a mission layout from JSON text, or refuses it with one error naming the file and, for a
 * broken rule, the field. ParseMissionLayout parses the text under limits, then Read walks it
 * through Reader, whose accessors throw at the first bad value; the entry point catches the throw,
 * so no half-read layout gets out. The order of reading matters: the camera bounds come before the
 * points checked against them, the terrain before the heal ranges, and the vehicles before the
 * objectives that name them by id.
 */
#include "content/missions/MissionLayout.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/missions/MissionKinds.h"

namespace content {

namespace {

using nlohmann::json;

// What a level can hold, in world units and counts. The ground is baked into a picture
// over its width and height, the sky over the camera's bounds, and every pile is a few
// hundred bodies, so a layout past these is refused rather than built.
constexpr float kReach = 200;                    // every number lies within +-kReach
constexpr float kMaxCameraSize = 20;             // half the view height
constexpr float kMaxBoundsWidth = 160, kMaxBoundsHeight = 60;
constexpr float kMinViewAspect = 16.0f / 9.0f;   // the bounds hold the whole view at 16:9
constexpr float kMaxTerrainRise = 16;            // highest minus lowest surface point
constexpr std::size_t kMaxTerrainPoints = 256, kMaxHeal = 8, kMaxPiles = 8, kMaxVehicles = 8, kMaxObjectives = 32;

// Reads fields of one JSON object, naming each by its path for the error text.
class Reader {
 public:
  // Not derived from std::exception, so a handler must name this type to catch it, as
  // ParseMissionLayout does.
  struct Fail {
    std::string where, what;
  };

  Reader(const json& j, std::string path) : j_(j), path_(std::move(path)) {
    if (!j_.is_object()) throw Fail{path_.empty() ? "(top)" : path_, "expected an object"};
  }

  // Builds the path shown in errors: "size" under "camera" gives camera.size, while a key at the
  // top stands alone because the path there is empty.
  std::string Field(const char* key) const { return path_.empty() ? key : path_ + "." + key; }
  bool Has(const char* key) const { return j_.contains(key); }
  const json& Get(const char* key) const {
    auto it = j_.find(key);
    if (it == j_.end()) throw Fail{Field(key), "missing"};
    return *it;
  }

  std::string String(const char* key) const {
    const json& v = Get(key);
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) throw Fail{Field(key), "expected a text"};
    return v.get<std::string>();
  }
  // The fallback covers an absent key only. A key that is present must still hold a text, so
  // "rumo": "" is refused rather than read as none; the number and bool fallbacks work alike.
  std::string String(const char* key, std::string fallback) const { return Has(key) ? String(key) : fallback; }

  // A number as the file writes it (a double); Number rounds it to float.
  static double Exact(const json& v, const std::string& where) {
    if (!v.is_number()) throw Fail{where, "expected a number"};
    const double d = v.get<double>();
    // Tested on the double, before rounding, with both ends allowed: 200 passes and 200.5 is
    // refused.
    if (!std::isfinite(d) || std::fabs(d) > kReach)
      throw Fail{where, "expected a number between -" + std::to_string(int(kReach)) + " and " + std::to_string(int(kReach))};
    return d;
  }
  static float Number(const json& v, const std::string& where) { return float(Exact(v, where)); }
  float Number(const char* key) const { return Number(Get(key), Field(key)); }
  float Number(const char* key, float fallback) const { return Has(key) ? Number(key) : fallback; }

  bool Bool(const char* key, bool fallback) const {
    if (!Has(key)) return fallback;
    const json& v = Get(key);
    if (!v.is_boolean()) throw Fail{Field(key), "expected true or false"};
    return v.get<bool>();
  }

  static eng::Vec2 Point(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 2) throw Fail{where, "expected [x, y]"};
    return {Number(v[0], where + "[0]"), Number(v[1], where + "[1]")};
  }
  eng::Vec2 Point(const char* key) const { return Point(Get(key), Field(key)); }

  std::vector<eng::Vec2> Points(const char* key, std::size_t atLeast, std::size_t atMost) const {
    const json& v = Get(key);
    if (!v.is_array() || v.size() < atLeast)
      throw Fail{Field(key), "expected a list of at least " + std::to_string(atLeast) + " points"};
    // Comes before the loop, so an overlong list is refused without reading its points.
    if (v.size() > atMost) throw Fail{Field(key), "expected at most " + std::to_string(atMost) + " points"};
    std::vector<eng::Vec2> out;
    for (std::size_t i = 0; i < v.size(); ++i) out.push_back(Point(v[i], Field(key) + "[" + std::to_string(i) + "]"));
    return out;
  }

  LayoutBox Box(const char* key) const {
    // The nested reader carries the full path, so a bad size is reported as, say,
    // objectives[2].zone.size.
    Reader r(Get(key), Field(key));
    LayoutBox b{r.Point("at"), r.Point("size")};
    if (b.size.x <= 0 || b.size.y <= 0) throw Fail{r.Field("size"), "expected a positive width and height"};
    return b;
  }

  // The box `key`, written in the level's frame, with its centre handed over relative to
  // this object's point `origin`. The two are subtracted as written, before rounding to
  // float, so the offset is the float nearest the written difference (a box written at
  // [2.0, 1.8] from [2.6, 1.2] is offset by exactly the float of [-0.6, 0.6]).
  LayoutBox BoxFrom(const char* key, const char* origin) const {
    LayoutBox b = Box(key);  // checks the box's form and reach
    Point(origin);           // and the origin's
    const json& at = Get(key).at("at");
    const json& from = Get(origin);
    auto offset = [&](int i) {
      const std::string n = "[" + std::to_string(i) + "]";
      return float(Exact(at[i], Field(key) + ".at" + n) - Exact(from[i], Field(origin) + n));
    };
    // Only the two written points are held to the reach, not their difference: 200 from -200 gives
    // an offset of 400.
    b.at = {offset(0), offset(1)};
    return b;
  }

  // Each element of an array field, as a reader of its own.
  template <class F>
  void Each(const char* key, std::size_t atMost, F&& f) const {
    const json& v = Get(key);
    if (!v.is_array()) throw Fail{Field(key), "expected a list"};
    if (v.size() > atMost) throw Fail{Field(key), "expected at most " + std::to_string(atMost) + " entries"};
    // An element that is no object fails in Reader's constructor, before `f` sees it. An empty
    // list calls nothing and passes.
    for (std::size_t i = 0; i < v.size(); ++i) f(Reader(v[i], Field(key) + "[" + std::to_string(i) + "]"));
  }

 private:
  // A reference, not a copy: the parsed document must outlive each reader made from it.
  const json& j_;
  std::string path_;
};

// Returns only a layout that passed every check here, since the first fault throws. Keys it does
// not ask for are passed over without an error, so a misspelt optional key counts as absent.
MissionLayout Read(const json& j, const std::string& file) {
  Reader top(j, "");
  MissionLayout m;
  m.file = file;
  m.missionClass = top.String("class");
  if (!MissionClasses().count(m.missionClass)) throw Reader::Fail{"class", "unknown mission class '" + m.missionClass + "'"};

  {
    Reader cam(top.Get("camera"), "camera");
    m.cameraSize = cam.Number("size");
    if (m.cameraSize < 1 || m.cameraSize > kMaxCameraSize)
      throw Reader::Fail{cam.Field("size"), "expected 1 to " + std::to_string(int(kMaxCameraSize))};
    const auto b = cam.Points("bounds", 2, 2);
    if (b.size() != 2) throw Reader::Fail{cam.Field("bounds"), "expected [[left, bottom], [right, top]]"};
    m.boundsMin = b[0];
    m.boundsMax = b[1];
    if (m.boundsMax.x <= m.boundsMin.x || m.boundsMax.y <= m.boundsMin.y)
      throw Reader::Fail{cam.Field("bounds"), "expected the second corner above and right of the first"};
    const eng::Vec2 span = m.boundsMax - m.boundsMin;
    if (span.x > kMaxBoundsWidth || span.y > kMaxBoundsHeight)
      throw Reader::Fail{cam.Field("bounds"), "expected at most " + std::to_string(int(kMaxBoundsWidth)) + " wide and " +
                                                  std::to_string(int(kMaxBoundsHeight)) + " high"};
    // A camera size of 5 shows 10 units of height and 10 * 16 / 9, about 17.8, of width, so bounds
    // of 17 by 10 are refused.
    if (span.y < 2 * m.cameraSize || span.x < 2 * m.cameraSize * kMinViewAspect)
      throw Reader::Fail{cam.Field("bounds"), "expected room for the whole view (camera size " +
                                                  std::to_string(m.cameraSize) + " at 16:9)"};
  }
  // Inside the camera's bounds, where everything of the level stands.
  auto inside = [&](eng::Vec2 p, const std::string& where) {
    if (p.x < m.boundsMin.x || p.x > m.boundsMax.x || p.y < m.boundsMin.y || p.y > m.boundsMax.y)
      throw Reader::Fail{where, "expected a point inside the camera bounds"};
  };
  m.floorY = top.Number("floorY");
  // With bounds from y = -5 to 10 the floor may lie from -65 to 10.
  if (m.floorY < m.boundsMin.y - kMaxBoundsHeight || m.floorY > m.boundsMax.y)
    throw Reader::Fail{"floorY", "expected at most " + std::to_string(int(kMaxBoundsHeight)) +
                                     " below the camera bounds and not above them"};
  m.terrain = top.Points("terrain", 2, kMaxTerrainPoints);
  float lowest = m.terrain[0].y, highest = m.terrain[0].y;
  for (std::size_t i = 0; i < m.terrain.size(); ++i) {
    const std::string where = "terrain[" + std::to_string(i) + "]";
    // Equal x passes, so the ground may step straight up or down; only a point left of the one
    // before is refused.
    if (i > 0 && m.terrain[i].x < m.terrain[i - 1].x) throw Reader::Fail{where, "points must run left to right"};
    inside(m.terrain[i], where);
    lowest = std::min(lowest, m.terrain[i].y);
    highest = std::max(highest, m.terrain[i].y);
    // Checked as the points come in, so the error names the one that first breaks the limit:
    // heights 0, 10, -7 fail at terrain[2] with a rise of 17.
    if (highest - lowest > kMaxTerrainRise)
      throw Reader::Fail{where, "expected the ground to rise at most " + std::to_string(int(kMaxTerrainRise)) +
                                    " from its lowest point to its highest"};
  }
  if (top.Has("heal"))
    top.Each("heal", kMaxHeal, [&](const Reader& r) {
      LayoutHeal h{r.Number("left"), r.Number("right")};
      if (h.right <= h.left) throw Reader::Fail{r.Field("right"), "expected right of left"};
      // The first and last points are the terrain's ends only because the loop above made the
      // points run left to right. Either end lying outside is reported under `left`.
      if (h.left < m.terrain.front().x || h.right > m.terrain.back().x)
        throw Reader::Fail{r.Field("left"), "expected a hole within the terrain"};
      m.heal.push_back(h);
    });
  if (top.Has("piles")) {
    // A level without piles leaves the key out; an empty list is refused, as at least one point is
    // asked for.
    m.piles = top.Points("piles", 1, kMaxPiles);
    for (std::size_t i = 0; i < m.piles.size(); ++i) inside(m.piles[i], "piles[" + std::to_string(i) + "]");
  }

  // Filled by the vehicles and then used to check the ids the objectives name, so the vehicles
  // must be read first.
  std::set<std::string> ids;
  top.Each("vehicles", kMaxVehicles, [&](const Reader& r) {
    LayoutVehicle v;
    v.id = r.String("id");
    v.kind = r.String("kind");
    if (!VehicleKinds().count(v.kind)) throw Reader::Fail{r.Field("kind"), "unknown vehicle '" + v.kind + "'"};
    if (!ids.insert(v.id).second) throw Reader::Fail{r.Field("id"), "'" + v.id + "' is used twice"};
    v.at = r.Point("at");
    inside(v.at, r.Field("at"));
    v.mirrored = r.Bool("mirrored", false);
    m.vehicles.push_back(v);
  });

  top.Each("objectives", kMaxObjectives, [&](const Reader& r) {
    LayoutObjective o;
    o.kind = r.String("kind");
    if (!ObjectiveKinds().count(o.kind)) throw Reader::Fail{r.Field("kind"), "unknown objective '" + o.kind + "'"};
    o.vehicle = r.String("vehicle");
    if (!ids.count(o.vehicle)) throw Reader::Fail{r.Field("vehicle"), "no vehicle '" + o.vehicle + "'"};
    o.at = r.Point("at");
    // Stored as an offset from `at`, so moving `at` alone in the file changes the stored offset
    // while the zone keeps its place in the level.
    if (r.Has("zone")) o.zone = r.BoxFrom("zone", "at");
    if (r.Has("spot")) o.spot = r.Point("spot");
    if (r.Has("area")) {
      // A Vec2 used as a span, not a point: x holds the left end and y the right.
      o.area = r.Point("area");
      if (!(o.area->x < o.area->y)) throw Reader::Fail{r.Field("area"), "needs [left, right] with left < right"};
    }
    // Kept in the frame it is written in, unlike `zone`, so the two boxes cannot be used alike.
    if (r.Has("dumpZone")) o.dumpZone = r.Box("dumpZone");
    o.rumo = r.String("rumo", "");
    if (!o.rumo.empty() && !ids.count(o.rumo)) throw Reader::Fail{r.Field("rumo"), "no vehicle '" + o.rumo + "'"};
    if (r.Has("fill")) {
      Reader f(r.Get("fill"), r.Field("fill"));
      o.fill = LayoutFill{f.Box("box"), f.Number("start"), f.Number("complete")};
    }
    o.msgID = r.String("msgID", "");
    o.completeDestroy = r.Bool("completeDestroy", true);

    // What each kind cannot do without.
    const bool counts = o.kind != "MissionObject_CarryDirt" && o.kind != "MRT_Rumo" && o.kind != "MKT_Kopu";
    // The kinds that need no zone are the ones listed, so a new objective kind must have one until
    // it is added to that list.
    if (counts && !o.zone) throw Reader::Fail{r.Field("zone"), "missing (this objective counts dirt in it)"};
    if ((o.kind == "MissionObject_DropDirt" || o.kind == "MKR_Kopu") && o.rumo.empty())
      throw Reader::Fail{r.Field("rumo"), "missing (this objective loads a truck)"};
    if ((o.kind == "MKT_Kopu" || o.kind == "MKR_Kopu") && !o.dumpZone)
      throw Reader::Fail{r.Field("dumpZone"), "missing (the excavator needs a place to tip)"};
    if (o.kind == "MKT_Tiko" && !o.fill) throw Reader::Fail{r.Field("fill"), "missing (the hole's fill picture)"};
    m.objectives.push_back(o);
  });
  return m;
}

}  // namespace

// Points into this layout's own vector, so the result holds only while the layout lives and its
// vehicles are not changed; null for an unknown id. Read refuses duplicate ids, so in a parsed
// layout the first match is the only one.
const LayoutVehicle* MissionLayout::Vehicle(const std::string& id) const {
  for (const auto& v : vehicles)
    if (v.id == id) return &v;
  return nullptr;
}

// `error` is written on failure only and keeps its old text on success, so test the returned
// optional instead.
std::optional<MissionLayout> ParseMissionLayout(const std::string& text, const std::string& file, std::string& error) {
  std::string why;
  const auto j = eng::ReadJson(text, eng::JsonLimits{1 << 20, 16, 100000}, &why);
  if (!j) {
    error = file + ": " + why;
    return std::nullopt;
  }
  try {
    return Read(*j, file);
  } catch (const Reader::Fail& f) {
    error = file + ": " + f.where + ": " + f.what;
  } catch (const json::exception& e) {
    // Catches what the JSON library itself throws, so that it ends as an error text too; this one
    // has no field path, only the file and the library's message.
    error = file + ": " + e.what();
  }
  return std::nullopt;
}

}  // namespace content
