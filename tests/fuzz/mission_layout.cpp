// The mission layout reader: any text is read or refused naming the file; what is read
// keeps every number and count to what a level can hold, so the ground's baked picture
// (64 pixels a unit over the ground's width and height, with its soil band and tufts)
// and the sky over the camera's bounds stay small whatever the file says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/missions/MissionLayout.h"

namespace {
bool Finite(eng::Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= 200 && std::fabs(p.y) <= 200; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto m = content::ParseMissionLayout(text, "m.json", error);
  if (!m) {
    if (error.rfind("m.json: ", 0) != 0) std::abort();
    return 0;
  }
  if (m->terrain.size() < 2 || m->terrain.size() > 256 || m->piles.size() > 8 || m->vehicles.size() > 8 ||
      m->objectives.size() > 32 || m->heal.size() > 8)
    std::abort();
  const eng::Vec2 span = m->boundsMax - m->boundsMin;
  if (!Finite(m->boundsMin) || !Finite(m->boundsMax) || span.x <= 0 || span.y <= 0 || span.x > 160 || span.y > 60)
    std::abort();
  if (m->cameraSize < 1 || m->cameraSize > 20) std::abort();
  float lo = m->terrain[0].y, hi = lo;
  for (std::size_t i = 0; i < m->terrain.size(); ++i) {
    const eng::Vec2 p = m->terrain[i];
    if (!Finite(p) || (i > 0 && p.x < m->terrain[i - 1].x)) std::abort();
    lo = std::fmin(lo, p.y);
    hi = std::fmax(hi, p.y);
  }
  // The ground's picture as the terrain bakes it: 64 pixels a unit, 3.6 units of soil
  // under the lowest point and 0.35 of tufts over the highest.
  const double w = double(m->terrain.back().x - m->terrain.front().x) * 64, h = (double(hi - lo) + 3.95) * 64;
  if (w * h > 64.0 * 1024 * 1024) std::abort();
  for (const auto& v : m->vehicles)
    if (!Finite(v.at) || m->Vehicle(v.id) == nullptr) std::abort();
  for (const auto& o : m->objectives)
    if (!Finite(o.at) || !m->Vehicle(o.vehicle)) std::abort();
  return 0;
}
