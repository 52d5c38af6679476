#pragma once
// A UserPort for tests: records every message and answers from a script.

#include "platform/framework/user_port.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ptl {

class ScriptedUserPort : public UserPort {
public:
  struct Shown {
    std::string kind; // "message", "choose" or "stop"
    std::string text;
    std::string caption;
    Icon icon = Icon::None;
    std::vector<std::string> buttons;
  };

  // Answers are taken in order; when none is left a message gets its default button, a choice
  // its default number and a stop goes on.
  void answerButton(Button b) { m_buttons.push_back(b); }
  void answerChoice(int n) { m_choices.push_back(n); }
  void answerStop(bool goOn) { m_stops.push_back(goOn); }

  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned,
                 Button defaultButton) override {
    shown.push_back({"message", text, caption, icon, {}});
    if (whileShown)
      whileShown(shown.back());
    if (m_buttons.empty())
      return defaultButton;
    Button b = m_buttons.front();
    m_buttons.pop_front();
    return b;
  }

  int choose(const std::string& text, const std::string& caption, Icon icon,
             const std::vector<std::string>& buttons, int defaultButton) override {
    shown.push_back({"choose", text, caption, icon, buttons});
    if (whileChoosing)
      whileChoosing(shown.back());
    if (m_choices.empty())
      return defaultButton;
    int n = m_choices.front();
    m_choices.pop_front();
    return n;
  }

  bool stop(const std::string& text) override {
    shown.push_back({"stop", text, "", Icon::Hand, {}});
    if (m_stops.empty())
      return true;
    bool b = m_stops.front();
    m_stops.pop_front();
    return b;
  }

  std::vector<Shown> shown;
  // Called with each message as it is shown, before it is answered: what the windows behind it
  // show then.
  std::function<void(const Shown&)> whileShown;
  // The same for each choice: the user thinking it over, say.
  std::function<void(const Shown&)> whileChoosing;

private:
  std::deque<Button> m_buttons;
  std::deque<int> m_choices;
  std::deque<bool> m_stops;
};

} // namespace ptl
