#pragma once
// The windows of the one-time password lock (one_time_password.h): the ask window the user sees,
// caption "Onetime Password", with the challenge to read to support and the reply to type, and
// the giving window support staff compute the reply in. The expected reply is never shown, kept
// in the window or put on the clipboard.

#include "tablebrowser/guard/one_time_password.h"

#include <QDialog>

#include <string>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ptl {

class UserPort;

// The duration controls both windows share.
struct OneTimeDuration {
  QLabel* prompt = nullptr;
  QRadioButton* once = nullptr;
  QRadioButton* minutes = nullptr;
  QButtonGroup* group = nullptr;
  QLabel* minutesPrompt = nullptr;
  QLineEdit* minutesEntry = nullptr;

  PROONETIMEPASSWORDCLASS::PasswordType type() const;
  LONG minutesValue() const;
};

// `P3$ONETIMEWINDOW`.
class OneTimeAskWindow : public QDialog {
  Q_OBJECT

public:
  OneTimeAskWindow(PROONETIMEPASSWORDCLASS& lock, const std::string& feature, UserPort* port,
                   QWidget* parent = nullptr);
  // "Check" (public for tests).
  void check();

private:
  PROONETIMEPASSWORDCLASS& m_lock;
  UserPort* m_port;
  LONG m_challenge = 0;
  OneTimeDuration m_duration;
  QLineEdit* m_reply = nullptr;
};

// `P4$ONETIMEWINDOW`.
class OneTimeGiveWindow : public QDialog {
  Q_OBJECT

public:
  explicit OneTimeGiveWindow(PROONETIMEPASSWORDCLASS& lock, QWidget* parent = nullptr);

private:
  void recompute();

  PROONETIMEPASSWORDCLASS& m_lock;
  QLineEdit* m_number = nullptr;
  OneTimeDuration m_duration;
  QLineEdit* m_reply = nullptr;
};

// The lock's `ASK` for a feature: 1 when access is granted, 0 when refused or cancelled. A timed
// grant that still holds passes without a window. Keys not yet given to the lock are read from
// the installation's key file in `programDir` (blank: the program directory); when that fails the
// reason is shown and access refused.
BYTE askOneTimePassword(PROONETIMEPASSWORDCLASS& lock, const std::string& feature, UserPort* port,
                        QWidget* parent = nullptr, const std::string& programDir = {});
// The lock's `GIVE`: the support side's window, on the keys of `programDir` likewise.
void giveOneTimePassword(PROONETIMEPASSWORDCLASS& lock, UserPort* port, QWidget* parent = nullptr,
                         const std::string& programDir = {});

} // namespace ptl
