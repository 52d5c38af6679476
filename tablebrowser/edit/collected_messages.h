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

// One message a collecting port took in place of the port it was meant for.
struct HeldMessage {
  enum class Kind { Message, Choice, Stop };
  Kind kind = Kind::Message;
  std::string text;
  std::string caption;
  Icon icon = Icon::None;
  unsigned buttons = ButtonOk;
  Button defaultButton = ButtonOk;
  std::vector<std::string> choices;
  int defaultChoice = 1;
  UserPort* meantFor = nullptr;
};

class CollectingPort : public UserPort {
public:
  // What is said goes to `into` (when given) as meant for `meantFor`, and its text to `said`.
  explicit CollectingPort(std::vector<HeldMessage>* into = nullptr, UserPort* meantFor = nullptr)
      : m_into(into), m_meantFor(meantFor) {}

  Button message(const std::string& text, const std::string& caption, Icon icon, unsigned buttons,
                 Button defaultButton) override;
  int choose(const std::string& text, const std::string& caption, Icon icon,
             const std::vector<std::string>& buttons, int defaultButton) override;
  bool stop(const std::string& text) override;
  std::vector<std::string> said;

private:
  std::vector<HeldMessage>* m_into;
  UserPort* m_meantFor;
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

  // Gives the ports back and tells what was collected on the ports it was meant for, in order,
  // each once: only once the write's transaction has ended. A question is asked as it was; true
  // when the user answers one so as to go on (try the write again), and what followed the answer
  // that was taken in the user's place is then not told.
  bool tell();

private:
  void giveBack();

  std::vector<HeldMessage> m_held;
  Session& m_session;
  ErrorHandler& m_errors;
  UserPort* m_sessionPort;
  UserPort* m_errorsPort;
  CollectingPort m_sessionCollector;
  CollectingPort m_errorsCollector;
  bool m_collecting = true;
};

} // namespace ptl
