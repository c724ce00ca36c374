#pragma once
// The grown-ups' gate: nothing leaves the app without it. It asks a multiplication
// written out in words in the current language (never spoken), answered on a big
// number pad; each opening deals new numbers. A right answer closes the gate and runs
// what it guards; a wrong one closes it and nothing happens.
#include <functional>
#include <string>

#include "engine/platform/Language.h"
#include "game/ui/Panel.h"

namespace kr {

class Panel_ParentGate : public Panel {
  KR_COMPONENT(Panel_ParentGate, Panel)
 public:
  static constexpr std::size_t kMaxDigits = 3;

  // Scene wiring.
  eng::Ref<eng::Text> txt_question;
  eng::Ref<eng::Text> txt_answer;

  // Opens with new numbers; `onPass` runs after a right answer.
  void Ask(std::function<void()> onPass);
  void OnClick_Digit(int digit);
  void OnClick_Delete();
  void OnClick_OK();
  void Close() override;

  int first() const { return a; }
  int second() const { return b; }
  const std::string& typed() const { return answer; }
  // "What is seven times four?" in the language's words (English words for a language
  // without texts of its own).
  static std::string Question(int x, int y);

 private:
  void ShowAnswer();
  std::function<void()> pass;
  std::string answer;
  int a = 0, b = 0;
};

// Opens `url` once a grown-up has passed the gate of the current scene; without a
// gate in the scene the link stays closed (an error line says so).
void OpenLinkThroughGate(const std::string& url);

}  // namespace kr
