// The queued modal message box.
#include <gtest/gtest.h>

#include "engine/ui/Ui.h"
#include "game/ui/MessageBox.h"
#include "support/EngineFixture.h"

namespace {

class MessageBoxTest : public test::EngineTest {
 protected:
  kr::MessageBox* box = nullptr;
  eng::Object *yesNo = nullptr, *ok = nullptr;
  eng::Text* text = nullptr;
  // The root starts hidden, as the box must open by itself on the first message. The order in
  // btngroups matters: YESorNO shows the first group and OK the second.
  void SetUp() override {
    test::EngineTest::SetUp();
    e().Build("MessageBox", [&](eng::Object& root) {
      root.AddComponent<eng::CanvasGroup>()->Hide();
      box = root.AddComponent<kr::MessageBox>();
      yesNo = e().CreateObject("YesNo", &root);
      ok = e().CreateObject("OK", &root);
      text = e().CreateObject("Text", &root)->AddComponent<eng::Text>();
      box->btngroups = {yesNo, ok};
      box->txt_msg = text;
    });
  }
  // Visible alone is not enough: a modal box must also block the input behind it.
  bool Shown() { return box->canvasGroup()->alpha == 1 && box->canvasGroup()->blocksRaycasts; }
};

TEST_F(MessageBoxTest, QueuedMessagesShowOneAtATimeWithoutAHiddenFrameBetween) {
  std::vector<std::string> answers;
  box->AddMessage("first", kr::MessageBox::Type::YESorNO, [&](bool r) { answers.push_back(r ? "y1" : "n1"); });
  box->AddMessage("second", kr::MessageBox::Type::OK, [&](bool r) { answers.push_back(r ? "ok2" : "?"); });
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text->text, "first");
  EXPECT_TRUE(yesNo->activeSelf());
  EXPECT_FALSE(ok->activeSelf());

  // No frame is run between the answer and the checks, so the next message must appear within the
  // click itself.
  box->OnClick_No();
  EXPECT_TRUE(Shown());
  EXPECT_EQ(text->text, "second");
  EXPECT_FALSE(yesNo->activeSelf());
  EXPECT_TRUE(ok->activeSelf());

  box->OnClick_OK();
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(box->isOpen());
  EXPECT_EQ(answers, (std::vector<std::string>{"n1", "ok2"}));
}

TEST_F(MessageBoxTest, AMessageQueuedByAnAnswerShowsAfterOlderOnes) {
  std::vector<std::string> shown;
  std::function<void(bool)> again;
  // The answer queues its own message again. "older" was already waiting, so the order is update,
  // older, update; a repeating message cannot starve the others.
  again = [&](bool) { box->AddMessage("update", kr::MessageBox::Type::OK, again); };
  box->AddMessage("update", kr::MessageBox::Type::OK, again);
  box->AddMessage("older", kr::MessageBox::Type::YESorNO, nullptr);
  box->OnClick_OK();
  EXPECT_EQ(text->text, "older");
  // The null action passed with "older" must be skipped, not called.
  box->OnClick_Yes();  // no action: the queue just advances
  EXPECT_EQ(text->text, "update");
  EXPECT_TRUE(Shown());
}

}  // namespace
