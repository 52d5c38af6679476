#pragma once
// While a write holds the data set in a transaction nothing may wait for the user's answer: what
// the writes would have said is collected (every question takes the answer that does not go on)
// and told once the transaction has ended.

#include "platform/framework/user_port.h"

#include <string>
#include <vector>

namespace ptl {

class ErrorHandler;
class FileManager;
class Session;

class CollectingPort : public UserPort {
public:
  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override;
  int choose(const std::string& text, const std::string& caption, Icon icon,
             const std::vector<std::string>& buttons, int defaultButton) override;
  bool stop(const std::string& text) override;
  std::vector<std::string> said;
};

// Points the file's session's and error handler's messages at a collecting port while it lives.
class CollectedMessages {
public:
  explicit CollectedMessages(FileManager& file);
  ~CollectedMessages();
  CollectedMessages(const CollectedMessages&) = delete;
  CollectedMessages& operator=(const CollectedMessages&) = delete;

  // What was said, the messages joined by "|".
  std::string text() const;

private:
  CollectingPort m_port;
  Session& m_session;
  ErrorHandler& m_errors;
  UserPort* m_sessionPort;
  UserPort* m_errorsPort;
};

} // namespace ptl
