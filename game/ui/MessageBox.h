#pragma once
// The one modal channel for questions and notices: messages queue and show one at
// a time; the child's answer reaches the caller as a bool. A message that is showing
// or already waiting (the same text and type) is not queued again: one press, one
// question. While a message shows, nothing beneath it takes a touch (AnyOpen).
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Ui.h"

namespace kr {

class MessageBox : public eng::Component {
  KR_COMPONENT(MessageBox, eng::Component)
 public:
  enum class Type { YESorNO = 0, OK = 1 };
  struct Message {
    std::string msg;
    Type type;
    std::function<void(bool)> callback;
  };

  // Scene wiring.
  std::vector<eng::Ref<eng::Object>> btngroups;  // indexed by Type: yes/no, then OK
  eng::Ref<eng::Text> txt_msg;

  // False when the same message is showing or queued already (then it is dropped).
  bool AddMessage(std::string msg, Type type, std::function<void(bool)> callback);
  // Whether any message box in the scene shows a message now.
  static bool AnyOpen();
  void OnClick_Yes();
  void OnClick_No();
  void OnClick_OK();

  bool isOpen() const { return open; }
  std::size_t queued() const { return list_msgs.size(); }
  eng::CanvasGroup* canvasGroup();

 private:
  void Answer(bool result);
  void CheckMessage();
  void Open();
  void Close();
  void OnEnable() override { Recount(); }
  void OnDisable() override;
  // Keeps this box's share of AnyOpen: counted while open and enabled.
  void Recount();

  eng::Ref<eng::CanvasGroup> cg;
  std::function<void(bool)> curCallback;
  std::string curMsg_;
  Type curType_ = Type::OK;
  std::deque<Message> list_msgs;
  bool open = false;
  bool counted_ = false;
};

}  // namespace kr
