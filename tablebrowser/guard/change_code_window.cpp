/*
 * Sets the browser's access code for the first time, or changes an existing one, depending on
 * whether a current code was given. init builds the masked entries and, without a current code,
 * switches caption and title to "set" and shows the first-use note. save() checks that both
 * entries match, hands the code to AccessCodeCheck under a wait cursor, and reports the outcome
 * through the session's user port before finishing. Plain-text copies are wiped after use, and the
 * held current code is wiped in the destructor.
 */
#include "tablebrowser/guard/change_code_window.h"

#include "platform/access/password_hash.h"
#include "platform/base/message_texts.h"
#include "platform/framework/user_port.h"
#include "platform/windows/ok_cancel_row.h"
#include "platform/windows/wait_cursor.h"
#include "tablebrowser/guard/password_check.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ptl {

namespace {

constexpr const char* kCaption = "Change Access Code";

// Capped at 20 characters, echoed as a password and hinted against prediction.
QLineEdit* maskedEntry(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(20);
  e->setEchoMode(QLineEdit::Password);
  e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  return e;
}

} // namespace

ChangeCodeWindow::ChangeCodeWindow(Session& session, AccessCodeCheck& check,
                                   std::optional<std::string> currentCode, QWidget* parent)
    : ProcedureWindow(session, {"ChangeAccessCode", kCaption, "QuickWindow", "PTL01", ""}, parent),
      m_check(check), m_current(std::move(currentCode)) {}

bool ChangeCodeWindow::init() {
  m_caption = translatedText(kCaption, "Caption");
  // The first code is set, not changed: the window says so, and why it opens.
  const std::string setCaption = translatedText("Set Access Code", "FirstCaption");
  // No current code means first use: caption and mode title switch to the "set" wording.
  if (!m_current) {
    m_caption = setCaption;
    setModeTitle(setCaption);
  }
  // Shown only while the installation has no code yet.
  auto* firstUse = new QLabel("The table browser opens only with its access code, and none has "
                              "been set yet. Set it now, once: choose a code of 6 to 20 digits "
                              "and type it twice. The browser asks for it each time it opens.",
                              this);
  firstUse->setObjectName("?FIRSTUSE");
  firstUse->setWordWrap(true);
  firstUse->setVisible(!m_current);
  auto* form = new QFormLayout;
  m_new = maskedEntry(this, "?NEWCODE");
  m_repeat = maskedEntry(this, "?REPEATCODE");
  auto* newPrompt = new QLabel("&New code:", this);
  newPrompt->setObjectName("?NEWCODE:PROMPT");
  newPrompt->setBuddy(m_new);
  auto* repeatPrompt = new QLabel("&Repeat new code:", this);
  repeatPrompt->setObjectName("?REPEATCODE:PROMPT");
  repeatPrompt->setBuddy(m_repeat);
  form->addRow(newPrompt, m_new);
  form->addRow(repeatPrompt, m_repeat);

  auto [ok, cancel, buttons] = okCancelRow(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(firstUse);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // A fixed width of 320 with only the height taken from the layout.
  resize(320, sizeHint().height());

  connect(ok, &QPushButton::clicked, this, [this] { save(); });
  connect(cancel, &QPushButton::clicked, this, [this] { finish(RequestCancelled); });
  m_new->setFocus();
  return true;
}

ChangeCodeWindow::~ChangeCodeWindow() {
  if (m_current)
    wipe(*m_current);
}

// Without a user port nothing is shown; an empty caption falls back to the fixed one.
void ChangeCodeWindow::say(const std::string& text, bool problem) {
  if (UserPort* port = session().userPort())
    port->message(text, m_caption.empty() ? kCaption : m_caption,
                  problem ? Icon::Exclamation : Icon::Information, ButtonOk, ButtonOk);
}

void ChangeCodeWindow::save() {
  std::string typed = m_new->text().toStdString();
  std::string repeated = m_repeat->text().toStdString();
  // The comparison happens before the repeat copy is wiped, since that copy is needed for nothing
  // else.
  const bool same = typed == repeated;
  wipe(repeated);
  if (!same) {
    wipe(typed);
    say(userText("The two new codes differ.|Type the new code again."), true);
    m_new->clear();
    m_repeat->clear();
    m_new->setFocus();
    return;
  }
  CodeProblem problem = CodeProblem::None;
  bool done = false;
  {
    // The wait cursor is scoped to the check alone, so it is gone before any message appears.
    WaitCursor busy;
    done = m_current ? m_check.changeCode(*m_current, typed, &problem)
                     : m_check.setFirstCode(typed, &problem);
  }
  // The typed code is wiped whether the check succeeded or failed.
  wipe(typed);
  if (!done) {
    say(codeProblemText(problem), true);
    m_new->setFocus();
    m_new->selectAll();
    return;
  }
  // m_changed is set only after a successful set or change.
  m_changed = true;
  m_new->clear();
  m_repeat->clear();
  if (m_current)
    say(userText("The access code has been changed."), false);
  else
    say(userText("The access code has been set."), false);
  finish(RequestCompleted);
}

} // namespace ptl
