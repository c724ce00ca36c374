#pragma once
// Where the engine decides whether work may go to threads. The desktop runs the cloud
// layer, sound decoding, keepsake writing, the drawing helpers and the physics step
// on threads of their own; the single-threaded web page has none, and each of them
// then does its work inline, on the one thread, where it would otherwise have handed
// it over.
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace eng {

// The one switch: off on the single-threaded web page, and in any build configured
// with -DKR_THREADS=OFF (KR_NO_THREADS).
#if (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)) || defined(KR_NO_THREADS)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

// The cores work may be spread over: std::thread::hardware_concurrency(), or 1 where
// there are no threads (0 when the system does not say, as hardware_concurrency).
inline int HardwareThreads() { return kThreads ? int(std::thread::hardware_concurrency()) : 1; }

// std::async(std::launch::async, fn), or fn run at once with its result (or its
// exception) waiting in the future where there are no threads.
template <class F>
std::future<std::invoke_result_t<std::decay_t<F>>> RunAsync(F&& fn) {
  if constexpr (kThreads) {
    return std::async(std::launch::async, std::forward<F>(fn));
  } else {
    std::packaged_task<std::invoke_result_t<std::decay_t<F>>()> task(std::forward<F>(fn));
    auto result = task.get_future();
    task();
    return result;
  }
}

}  // namespace eng
