#pragma once
// The engine log: one line per entry, "[info] TEXT" or "[error] TEXT", written to
// standard error and, when set, to a log file. Tests read the lines back.
#include <string>
#include <string_view>
#include <vector>

namespace eng::Log {

void Info(std::string_view text);
void Error(std::string_view text);

// Also append every line to this file (empty: none). Returns false if it cannot be
// opened; with an empty path, false when the file it closes lost a line or failed to close.
bool SetFile(const std::string& path);
// Quiet mode keeps standard error clean in tests; lines are still recorded.
void SetEcho(bool toStderr);

// Every line written since the last Clear, with its "[info] " / "[error] " prefix: a
// copy, as a worker thread may be writing the next one.
std::vector<std::string> Lines();
void Clear();
// True when a line equal to `line` (prefix included) was written.
bool Contains(std::string_view line);

}  // namespace eng::Log
