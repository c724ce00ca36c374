#pragma once
// The one modal channel for questions and notices: messages queue and show one at
// a time; the child's answer reaches the caller as a bool.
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

  void AddMessage(std::string msg, Type type, std::function<void(bool)> callback);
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

  eng::Ref<eng::CanvasGroup> cg;
  std::function<void(bool)> curCallback;
  std::deque<Message> list_msgs;
  bool open = false;
};

}  // namespace kr
