#pragma once
// Skeleton files: skeleton data as JSON. Every field but the names is optional.
//
// {
//   "name": "Kopu", "pixelsPerUnit": 100,
//   "bones": [ {"name": "root"},
//              {"name": "arm", "parent": "root", "x": 0.4, "y": 0.8, "rotation": 15,
//               "scaleX": 1, "scaleY": 1} ],
//   "parts": [ {"name": "body", "bone": "root", "sprite": "Vehicles/Kopu_body",
//               "x": 0, "y": 0, "rotation": 0, "width": 2, "height": 1.2,
//               "pivotX": 0.5, "pivotY": 0.5, "order": 0, "visible": true, "color": "#ffffff"} ],
//   "animations": {
//     "idle": { "duration": 1,
//       "bones": { "arm": { "rotate":    [ {"time": 0, "angle": 0}, {"time": 0.5, "angle": 10} ],
//                           "translate": [ {"time": 0, "x": 0, "y": 0.1} ],
//                           "scale":     [ {"time": 0, "x": 1, "y": 1} ] } },
//       "parts": { "eyes": [ {"time": 0.8, "visible": false},
//                            {"time": 0.9, "visible": true, "sprite": "Vehicles/Kopu_eyes_happy"} ] } } }
// }
//
// Bones list parents before children; "sprite" is a resource path; keys may come in
// any order. Unknown fields are refused, so a misspelt field is found, not ignored.
#include <functional>
#include <string>
#include <string_view>

#include "engine/skeleton/SkeletonData.h"

namespace eng {

// Turns a resource path into a picture; null when there is none.
using SpriteLookup = std::function<SpritePtr(const std::string& path, float pixelsPerUnit)>;

// Null when the text is not a valid skeleton file; `error` then says where and why.
// Without a lookup, pictures load from the resources.
std::shared_ptr<SkeletonData> ParseSkeletonJson(std::string_view text, std::string& error,
                                                const SpriteLookup& sprites = {});

// Reads the skeleton file at a resource path (".json" may be left off). A missing or
// bad file logs "[error] Skeleton file PATH: REASON" and gives null, which a
// SkeletonAnimation shows as an empty skeleton.
std::shared_ptr<SkeletonData> LoadSkeletonData(std::string_view path);

}  // namespace eng
