#pragma once
// Who says which dialogue line, read from the data file "Datas/Speakers" (the voice
// tool records the lines from the same file): "lines" names the speaker of single
// lines such as "Mission_2_2"; "numbered" gives the building site's line sets, a
// prefix such as "Build_End_" and a number 001..004, the speaker by number.
#include <optional>
#include <string_view>

#include "game/ui/DialogueBox.h"

namespace kr::DialogueSpeakers {

inline constexpr const char* kResourcePath = "Datas/Speakers";

// The character who says `key`; nothing when the data names nobody for it, and
// nothing with an [error] line when the data cannot be read or names an unknown
// speaker.
std::optional<DialogueBox::Character> Of(std::string_view key);

}  // namespace kr::DialogueSpeakers
