/*
 * Keeps one callback waiting behind a multiplication. Ask deals two factors, stores the callback
 * and opens the panel; the digit and delete handlers edit the answer string, and OK compares it
 * with the product. Close drops both callback and answer, so neither is carried into a later
 * opening. OpenLinkThroughGate wraps the opening of a URL in such a callback.
 */
#include "game/ui/Panel_ParentGate.h"

#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "game/localization/LocalizationManager.h"

namespace kr {

namespace {
// Factors from 3 to 9: products a young child cannot work out, a grown-up can at once.
constexpr int kMinFactor = 3, kMaxFactor = 9;

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  if (auto at = s.find(what); at != std::string::npos) s.replace(at, what.size(), with);
  return s;
}
}  // namespace

std::string Panel_ParentGate::Question(int x, int y) {
  LocalizationManager* lm = LocalizationManager::Instance();
  auto word = [lm](int n) { return lm->Get("UIText_Number_" + std::to_string(n)); };
  return Replace(Replace(lm->Get("UIText_ParentGate_Question"), "{0}", word(x)), "{1}", word(y));
}

void Panel_ParentGate::Ask(std::function<void()> onPass) {
  const int oldA = a, oldB = b;
  // Deals again only when both factors repeat in the same order: 4 and 7 may be followed by 7 and
  // 4. The + 1 makes 9 reachable, since the upper bound is exclusive.
  do {
    a = eng::Random::Range(kMinFactor, kMaxFactor + 1);
    b = eng::Random::Range(kMinFactor, kMaxFactor + 1);
  } while (a == oldA && b == oldB);
  pass = std::move(onPass);
  answer.clear();
  if (eng::Text* t = txt_question.get()) t->text = Question(a, b);
  ShowAnswer();
  Open();
}

void Panel_ParentGate::OnClick_Digit(int digit) {
  // The limit also keeps std::stoi in range: at most 999 is ever parsed, while the largest product
  // is 81.
  if (digit < 0 || digit > 9 || answer.size() >= kMaxDigits) return;
  answer.push_back(char('0' + digit));
  ShowAnswer();
}

void Panel_ParentGate::OnClick_Delete() {
  if (!answer.empty()) answer.pop_back();
  ShowAnswer();
}

void Panel_ParentGate::OnClick_OK() {
  const bool right = !answer.empty() && std::stoi(answer) == a * b;
  // Close clears pass, so the callback is moved out first. It runs after the panel has closed,
  // which lets it call Ask again without that new question being wiped.
  auto guarded = std::move(pass);
  pass = nullptr;
  Close();
  if (right && guarded) guarded();
}

void Panel_ParentGate::Close() {
  pass = nullptr;
  answer.clear();
  ShowAnswer();
  Panel::Close();
}

void Panel_ParentGate::ShowAnswer() {
  if (eng::Text* t = txt_answer.get()) t->text = answer.empty() ? std::string("?") : answer;
}

void OpenLinkThroughGate(const std::string& url) {
  Panel_ParentGate* gate = eng::Engine::Get().FindObjectOfType<Panel_ParentGate>(true);
  if (!gate) {
    eng::Log::Error("No grown-ups' gate in this scene: the link stays closed");
    return;
  }
  gate->Ask([url] { eng::Application::OpenURL(url); });
}

}  // namespace kr
