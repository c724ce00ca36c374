/*
 * Registers SDL_TLSCleanup, which frees the calling thread's SDL storage, as exit hook.
 */
#include "engine/platform/HelperThreads.h"

#include <SDL.h>

#include "engine/core/WorkerPool.h"

namespace eng {

void ReleaseSdlStateOnHelperExit() {
  WorkerPool::SetHelperExit([] { SDL_TLSCleanup(); });
}

}  // namespace eng
