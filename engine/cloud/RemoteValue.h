#pragma once
// How a remote configuration value reads as a whole number (RemoteConfig::GetLong):
// integers as they are, a float cut toward zero and held within the 64-bit range (so a
// build number of 1e300 reads as the largest, not as whatever an overflowing cast
// gives), true as 1, a text of digits as its number, anything else as 0.
#include <cstdint>

#include <nlohmann/json.hpp>

namespace eng::cloud {

std::int64_t ValueAsLong(const nlohmann::json& v);

}  // namespace eng::cloud
