#pragma once
// The update notice: while a newer build than this one is published, the notice sends
// the grown-up to the store page and comes back after every press.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace kr {

class MessageBox;

class VersionChecker : public eng::Component {
  KR_COMPONENT(VersionChecker, eng::Component)
 public:
  static constexpr std::int32_t version = 108;
  void Start() override;

 private:
  MessageBox* msgBox();
  void ShowNotice();
  void OnVersionUpdate(bool result);
  eng::Ref<MessageBox> msg;
};

}  // namespace kr
