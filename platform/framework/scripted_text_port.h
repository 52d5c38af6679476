#pragma once
// A ScriptedUserPort that answers the text questions too: for tests of a window that asks for a
// name or a pick from a list.

#include "platform/framework/scripted_user_port.h"
#include "platform/framework/text_questions.h"

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

class ScriptedTextPort : public ScriptedUserPort, public TextQuestions {
public:
  // Answers are taken in order; none is a cancel, and so is a question with no answer left.
  void answerText(std::optional<std::string> text) { m_texts.push_back(std::move(text)); }

  // Each question is recorded in `shown` as kind "askText" or "pick", the items as its buttons.
  std::optional<std::string> askText(const std::string& prompt, const std::string& caption,
                                     const std::string& /*proposed*/) override {
    shown.push_back({"askText", prompt, caption, Icon::Question, {}});
    return nextText();
  }
  std::optional<std::string> pick(const std::string& prompt, const std::string& caption,
                                  const std::vector<std::string>& items) override {
    shown.push_back({"pick", prompt, caption, Icon::Question, items});
    return nextText();
  }

private:
  std::optional<std::string> nextText() {
    if (m_texts.empty())
      return std::nullopt;
    std::optional<std::string> t = std::move(m_texts.front());
    m_texts.pop_front();
    return t;
  }

  std::deque<std::optional<std::string>> m_texts;
};

} // namespace ptl
