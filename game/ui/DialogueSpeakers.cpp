/*
 * Finds the speaker of a dialogue key, parsing the JSON text again on each call. An exact entry
 * under "lines" comes first; without one, LineNumber turns the key's tail into a position in the
 * numbered speaker list. Both routes end in CharacterNamed, which maps the name to a character or
 * logs an error.
 */
#include "game/ui/DialogueSpeakers.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <string>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace kr::DialogueSpeakers {

namespace {

using nlohmann::json;

std::optional<DialogueBox::Character> CharacterNamed(const json& name, std::string_view key) {
  static constexpr std::pair<const char*, DialogueBox::Character> kNames[] = {
      {"Kopu", DialogueBox::Kopu}, {"Zeli", DialogueBox::Zeli}, {"Tiko", DialogueBox::Tiko}, {"Rumo", DialogueBox::Rumo}};
  if (name.is_string())
    for (const auto& [n, c] : kNames)
      if (name.get<std::string>() == n) return c;
  eng::Log::Error(std::string(kResourcePath) + ".json: unknown speaker " + name.dump() + " for " + std::string(key));
  return std::nullopt;
}

// "Build_End_003" with the prefix "Build_End_": 3; 0 when the rest is not a number.
int LineNumber(std::string_view key, std::string_view prefix) {
  if (key.substr(0, prefix.size()) != prefix || key.size() == prefix.size()) return 0;
  int n = 0;
  for (char ch : key.substr(prefix.size())) {
    // Checked before multiplying, so n never passes 10009 and a long run of digits cannot
    // overflow.
    if (!std::isdigit(static_cast<unsigned char>(ch)) || n > 1000) return 0;
    n = n * 10 + (ch - '0');
  }
  return n;
}

}  // namespace

std::optional<DialogueBox::Character> Of(std::string_view key) {
  const std::optional<std::string> text = eng::Resources::LoadText(kResourcePath);
  // The false turns off exceptions: broken text gives a discarded value, which fails the object
  // test below just as missing text does.
  const json data = text ? json::parse(*text, nullptr, false) : json();
  if (!data.is_object()) {
    eng::Log::Error(std::string(kResourcePath) + ".json: missing or not a JSON object; nobody speaks " +
                    std::string(key));
    return std::nullopt;
  }
  // An entry here settles the answer: if it holds an unknown name the result is nothing, and the
  // prefixes are not tried.
  if (auto lines = data.find("lines"); lines != data.end() && lines->is_object())
    if (auto it = lines->find(std::string(key)); it != lines->end()) return CharacterNamed(*it, key);
  const auto numbered = data.find("numbered");
  if (numbered == data.end() || !numbered->is_object()) return std::nullopt;
  const json& prefixes = numbered->value("prefixes", json::array());
  const json& speakers = numbered->value("speakers", json::array());
  if (!prefixes.is_array() || !speakers.is_array()) return std::nullopt;
  for (const json& prefix : prefixes) {
    if (!prefix.is_string()) continue;
    const int n = LineNumber(key, prefix.get<std::string>());
    // Numbers count from 1, so Build_End_003 takes speakers[2]. A 0 (no match) or a number past
    // the list moves on to the next prefix.
    if (n >= 1 && std::size_t(n) <= speakers.size()) return CharacterNamed(speakers[std::size_t(n - 1)], key);
  }
  return std::nullopt;
}

}  // namespace kr::DialogueSpeakers
