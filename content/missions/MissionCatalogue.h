#pragma once
// The missions the game has, in mission-number order, from one data file
// (assets/Datas/Missions.json, from content/Datas), read once on first use. Every
// place that counts or names missions reads this: the mission templates, the mission
// list's pictures and the --mission argument. A mission is its entry here, its layout,
// its picture, its text rows and its lines' speakers; no code.
//
//   {"missions": [{"name": "Mission_DigAndFill", "layout": "Datas/Mission_0.json",
//                  "picture": "missions/Mission_0"}, ...]}
//
// `name` is the template's (unique); the layout names the mission class. A missing or
// broken catalogue is one [error] line and no missions.
#include <filesystem>
#include <string>
#include <vector>

namespace content {

struct MissionEntry {
  std::string name;     // the template's name
  std::string layout;   // resource path of the layout file
  std::string picture;  // sprite path of the mission list's picture
};

const std::vector<MissionEntry>& MissionCatalogue();

// The catalogue in the assets folder `assets`, read afresh and not kept (the command
// line checks --mission against it before the engine starts); on failure empty, with
// `error` set to what is wrong.
std::vector<MissionEntry> MissionCatalogueIn(const std::filesystem::path& assets, std::string& error);

// Reads a catalogue; on failure returns false and sets `error` to "FILE: what is wrong".
bool ParseMissionCatalogue(const std::string& text, const std::string& file, std::vector<MissionEntry>& out,
                           std::string& error);

}  // namespace content
