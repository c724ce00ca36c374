/*
 * Keeps one process-wide record behind a mutex. An entry is built first, then echoed, written to
 * the file and stored under a single lock, so entries from several threads stay whole and in the
 * same order everywhere. The mutex is not recursive: code that holds it must not call Info or
 * Error.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace eng::Log {
namespace {
struct State {
  std::mutex mutex;  // the cloud layer may log from a worker thread
  std::vector<std::string> lines;
  std::FILE* file = nullptr;
  bool fileFailed = false;
  bool echo = true;
};
// Never destroyed: a worker thread may still log while the process exits.
State& S() {
  static State* s = new State;
  return *s;
}
void Write(std::string_view prefix, std::string_view text) {
  State& s = S();
  std::string line;
  line.reserve(prefix.size() + text.size());
  line.append(prefix).append(text);
  std::lock_guard lock(s.mutex);
  if (s.echo) std::fprintf(stderr, "%s\n", line.c_str());
  if (s.file) {
    // A failed write is only remembered here; SetFile reports it when the file is closed with an
    // empty path.
    if (std::fprintf(s.file, "%s\n", line.c_str()) < 0 || std::fflush(s.file) != 0) s.fileFailed = true;
  }
  s.lines.push_back(std::move(line));
}
}  // namespace

void Info(std::string_view text) { Write("[info] ", text); }
void Error(std::string_view text) { Write("[error] ", text); }

bool SetFile(const std::string& path) {
  State& s = S();
  std::lock_guard lock(s.mutex);
  // Having no file open counts as a good close.
  bool closed = !s.file || std::fclose(s.file) == 0;
  s.file = nullptr;
  if (path.empty()) return closed && !std::exchange(s.fileFailed, false);
  s.fileFailed = false;
  // Mode "w" empties an existing file, so a log starts afresh with each call.
  s.file = std::fopen(path.c_str(), "w");
  return s.file != nullptr;
}

void SetEcho(bool toStderr) {
  std::lock_guard lock(S().mutex);
  S().echo = toStderr;
}

std::vector<std::string> Lines() {
  std::lock_guard lock(S().mutex);
  return S().lines;
}

void Clear() {
  std::lock_guard lock(S().mutex);
  S().lines.clear();
}

bool Contains(std::string_view line) {
  std::lock_guard lock(S().mutex);
  const auto& l = S().lines;
  return std::find(l.begin(), l.end(), line) != l.end();
}

}  // namespace eng::Log
