#pragma once
// The user port of the windows: real message boxes.

#include "platform/framework/user_port.h"

#include <QString>

class QWidget;

namespace ptl {

class QtUserPort : public UserPort {
public:
  explicit QtUserPort(QWidget* parent = nullptr) : m_parent(parent) {}
  void setParent(QWidget* parent) { m_parent = parent; }

  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override;
  int choose(const std::string& text, const std::string& caption, Icon icon,
             const std::vector<std::string>& buttons, int defaultButton) override;
  bool stop(const std::string& text) override;

private:
  QWidget* m_parent;
};

// A message text as shown: "|" starts a new line.
QString messageText(const std::string& text);

} // namespace ptl
