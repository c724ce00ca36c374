#pragma once
// The more-apps promotion panel (filled from the cloud database with the online work).
#include "game/core/Singleton.h"

namespace kr {

class OrvexMoreApps : public MonoSingleton<OrvexMoreApps> {
  KR_COMPONENT(OrvexMoreApps, MonoSingleton<OrvexMoreApps>)
 public:
  void Init() { initialised = true; }
  bool initialised = false;
};

}  // namespace kr
