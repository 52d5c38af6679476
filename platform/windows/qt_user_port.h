#pragma once
// The user port of the windows: real message boxes. Work running on a thread of its own (a report
// reading its records) may ask too: the box is shown on the windows' thread while the asking
// thread waits for the answer.

#include "platform/framework/text_questions.h"
#include "platform/framework/user_port.h"

#include <QString>

class QWidget;

namespace ptl {

class QtUserPort : public UserPort, public TextQuestions {
public:
  explicit QtUserPort(QWidget* parent = nullptr) : m_parent(parent) {}
  void setParent(QWidget* parent) { m_parent = parent; }

  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override;
  int choose(const std::string& text, const std::string& caption, Icon icon,
             const std::vector<std::string>& buttons, int defaultButton) override;
  bool stop(const std::string& text) override;
  std::optional<std::string> askText(const std::string& prompt, const std::string& caption,
                                     const std::string& proposed) override;
  std::optional<std::string> pick(const std::string& prompt, const std::string& caption,
                                  const std::vector<std::string>& items) override;

private:
  QWidget* m_parent;
};

// A message text as shown: "|" starts a new line.
QString messageText(const std::string& text);

} // namespace ptl
