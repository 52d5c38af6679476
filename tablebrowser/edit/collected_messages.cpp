/*
 * Stands in for the session's and the error handler's user ports while a write runs. Each
 * CollectingPort keeps the text of what is said, keeps the whole message with its intended port
 * when given a list, and answers in the user's place. CollectedMessages swaps both ports in on
 * construction and gives them back once. tell() then replays the held messages on their real
 * ports, in order.
 */
#include "tablebrowser/edit/collected_messages.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"

namespace ptl {

Button CollectingPort::message(const std::string& text, const std::string& caption, Icon icon,
                               unsigned buttons, Button defaultButton) {
  said.push_back(text);
  if (m_into)
    m_into->push_back({HeldMessage::Kind::Message, text, caption, icon, buttons, defaultButton, {},
                       1, m_meantFor});
  // This is the answer that does not go on: Cancel when offered, else No, else the default, so a
  // Yes/No/Cancel question gets Cancel.
  if (buttons & ButtonCancel)
    return ButtonCancel;
  if (buttons & ButtonNo)
    return ButtonNo;
  return defaultButton;
}

int CollectingPort::choose(const std::string& text, const std::string& caption, Icon icon,
                           const std::vector<std::string>& buttons, int defaultButton) {
  said.push_back(text);
  if (m_into)
    m_into->push_back({HeldMessage::Kind::Choice, text, caption, icon, ButtonOk, ButtonOk, buttons,
                       defaultButton, m_meantFor});
  return defaultButton;
}

bool CollectingPort::stop(const std::string& text) {
  said.push_back(text);
  if (m_into)
    m_into->push_back(
        {HeldMessage::Kind::Stop, text, {}, Icon::Hand, ButtonOk, ButtonOk, {}, 1, m_meantFor});
  return false;
}

// The collectors take m_held's address and the saved ports, so those members are declared, and
// therefore initialized, before the collectors.
CollectedMessages::CollectedMessages(FileManager& file)
    : m_session(file.session()), m_errors(file.errors()), m_sessionPort(m_session.userPort()),
      m_errorsPort(m_errors.userPort()), m_sessionCollector(&m_held, m_sessionPort),
      m_errorsCollector(&m_held, m_errorsPort) {
  m_session.setUserPort(&m_sessionCollector);
  m_errors.setUserPort(&m_errorsCollector);
}

CollectedMessages::~CollectedMessages() {
  giveBack();
}

void CollectedMessages::giveBack() {
  // Guarded so the ports are restored once, whether by tell() or by the destructor that follows
  // it.
  if (!m_collecting)
    return;
  m_collecting = false;
  m_session.setUserPort(m_sessionPort);
  m_errors.setUserPort(m_errorsPort);
}

std::string CollectedMessages::text() const {
  std::string r;
  for (const auto& m : m_held)
    r += (r.empty() ? "" : "|") + m.text;
  return r;
}

bool CollectedMessages::tell() {
  giveBack();
  // Moved into a local and the member cleared, so the member is empty while the replay runs.
  const std::vector<HeldMessage> held = std::move(m_held);
  m_held.clear();
  for (const HeldMessage& m : held) {
    if (!m.meantFor)
      continue;
    switch (m.kind) {
    case HeldMessage::Kind::Message: {
      const Button pressed = m.meantFor->message(m.text, m.caption, m.icon, m.buttons,
                                                 m.defaultButton);
      // Only a Yes or Retry that the message itself offered counts as going on; the messages after
      // it are then dropped.
      if (((m.buttons & ButtonYes) && pressed == ButtonYes) ||
          ((m.buttons & ButtonRetry) && pressed == ButtonRetry))
        return true;
      break;
    }
    case HeldMessage::Kind::Choice:
      // The user's choice is not used.
      m.meantFor->choose(m.text, m.caption, m.icon, m.choices, m.defaultChoice);
      break;
    case HeldMessage::Kind::Stop:
      m.meantFor->stop(m.text);
      break;
    }
  }
  return false;
}

} // namespace ptl
