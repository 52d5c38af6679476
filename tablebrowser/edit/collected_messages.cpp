#include "tablebrowser/edit/collected_messages.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"

namespace ptl {

Button CollectingPort::message(const std::string& text, const std::string&, Icon, unsigned buttons,
                               Button defaultButton) {
  said.push_back(text);
  if (buttons & ButtonCancel)
    return ButtonCancel;
  if (buttons & ButtonNo)
    return ButtonNo;
  return defaultButton;
}

int CollectingPort::choose(const std::string& text, const std::string&, Icon,
                           const std::vector<std::string>&, int defaultButton) {
  said.push_back(text);
  return defaultButton;
}

bool CollectingPort::stop(const std::string& text) {
  said.push_back(text);
  return false;
}

CollectedMessages::CollectedMessages(FileManager& file)
    : m_session(file.session()), m_errors(file.errors()), m_sessionPort(m_session.userPort()),
      m_errorsPort(m_errors.userPort()) {
  m_session.setUserPort(&m_port);
  m_errors.setUserPort(&m_port);
}

CollectedMessages::~CollectedMessages() {
  m_session.setUserPort(m_sessionPort);
  m_errors.setUserPort(m_errorsPort);
}

std::string CollectedMessages::text() const {
  std::string r;
  for (const auto& s : m_port.said)
    r += (r.empty() ? "" : "|") + s;
  return r;
}

} // namespace ptl
