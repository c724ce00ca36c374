#pragma once
// What the web build's C++ library (libc++ 13) lacks of what the game uses, in one
// place: the coroutine types live in <experimental/coroutine>, there is no
// std::bit_cast, no from_chars for doubles and no renameat2. On a full library every
// name here is the library's own and this header adds nothing.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
// The compiler finds the traits in std::experimental by itself; the rest is named
// from std in the game's code.
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

#include <bit>
#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
To bit_cast(const From& from) noexcept {
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}
}  // namespace std
#endif

namespace eng::compat {

// from_chars for a double in the general format: the value and how many characters
// it took; `ec` is result_out_of_range on overflow and underflow, as from_chars says.
struct DoubleParse {
  double value = 0;
  std::size_t used = 0;
  std::errc ec{};
};
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
inline DoubleParse ParseDouble(std::string_view text) {
  DoubleParse r;
  // strtod also takes hex floats, "inf", "nan" and leading blanks, which from_chars
  // refuses: only what from_chars reads is handed to it.
  std::size_t n = 0;
  if (n < text.size() && text[n] == '-') ++n;
  bool digits = false;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n, digits = true;
  if (n < text.size() && text[n] == '.') {
    ++n;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n, digits = true;
  }
  if (!digits) {
    r.ec = std::errc::invalid_argument;
    return r;
  }
  if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
    std::size_t e = n + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
      while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
      n = e;
    }
  }
  const std::string copy(text.substr(0, n));
  errno = 0;
  r.value = std::strtod(copy.c_str(), nullptr);
  r.used = n;
  if (errno == ERANGE) r.ec = std::errc::result_out_of_range;
  return r;
}
#define KR_COMPAT_PARSE_DOUBLE 1
#endif

}  // namespace eng::compat

#if defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE 1
#endif
// The page is one process with one thread, so a look before the rename cannot race
// another writer.
inline int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  struct stat st;
  if ((flags & RENAME_NOREPLACE) && ::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(fromDir, from, toDir, to);
}
#endif
