/*
 * Builds the two Qt dialogs of the one-time lock and the two entry functions that open them. Both
 * dialogs share one set of duration controls, made by addDuration and kept in step by
 * followDuration. The ask window draws its challenge once, when it is built, and passes that
 * challenge, the chosen type and minutes and the typed reply to the lock's check. The giving
 * window recomputes the reply through the lock's CALC on every edit. Before any window opens,
 * giveKeys loads the installation's keys into a lock that has none yet; the keys then stay with
 * the lock for later calls.
 */
#include "tablebrowser/guard/one_time_password_windows.h"

#include "data/globals.h"
#include "platform/framework/user_port.h"
#include "platform/windows/window_services.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <limits>
#include <optional>
#include <string>

namespace ptl {

namespace {

constexpr const char* kCaption = "Onetime Password";

QLabel* prompt(const char* text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// Builds the duration rows into `grid` from `row` on; returns the next free row.
int addDuration(OneTimeDuration& d, QGridLayout* grid, int row, QWidget* parent) {
  // Object names follow the "?FIELD" pattern of the window's other controls, so each control can
  // be found by name.
  d.prompt = prompt("Duration:", "?DURATION:PROMPT", parent);
  d.once = new QRadioButton("Once only", parent);
  d.once->setObjectName("?OPTION1:RADIO1");
  d.minutes = new QRadioButton("For a number of minutes", parent);
  d.minutes->setObjectName("?OPTION1:RADIO2");
  d.group = new QButtonGroup(parent);
  d.group->setObjectName("?PASSWORDTYPE");
  // The button ids are the PasswordType values, though type() reads the radio buttons directly.
  d.group->addButton(d.once, PROONETIMEPASSWORDCLASS::OnceOnly);
  d.group->addButton(d.minutes, PROONETIMEPASSWORDCLASS::ForMinutes);
  // "Once only" starts checked, so type() yields OnceOnly whenever the duration controls are
  // hidden.
  d.once->setChecked(true);
  auto* choices = new QVBoxLayout;
  choices->setSpacing(2);
  choices->addWidget(d.once);
  choices->addWidget(d.minutes);
  grid->addWidget(d.prompt, row, 0, Qt::AlignTop);
  grid->addLayout(choices, row++, 1);

  d.minutesPrompt = prompt("Number of minutes:", "?NOOFMINUTES:PROMPT", parent);
  d.minutesEntry = new QLineEdit(parent);
  d.minutesEntry->setObjectName("?NOOFMINUTES");
  // Minutes are limited to 0 to 999 by the validator and to three characters.
  d.minutesEntry->setValidator(new QIntValidator(0, 999, d.minutesEntry));
  d.minutesEntry->setMaxLength(3);
  d.minutesEntry->setMaximumWidth(60);
  d.minutesPrompt->setBuddy(d.minutesEntry);
  // The minutes controls start disabled to match the initial "Once only" choice.
  d.minutesPrompt->setEnabled(false);
  d.minutesEntry->setEnabled(false);
  grid->addWidget(d.minutesPrompt, row, 0);
  grid->addWidget(d.minutesEntry, row++, 1, Qt::AlignLeft);
  return row;
}

// "Once only" empties and disables the minutes; minutes enable them and take the focus.
void followDuration(OneTimeDuration& d) {
  const bool minutes = d.type() == PROONETIMEPASSWORDCLASS::ForMinutes;
  // Emptying the entry makes minutesValue() return 0, so a hidden earlier number cannot be used.
  if (!minutes)
    d.minutesEntry->clear();
  d.minutesPrompt->setEnabled(minutes);
  d.minutesEntry->setEnabled(minutes);
  if (minutes)
    d.minutesEntry->setFocus();
}

QLineEdit* numberEntry(const char* name, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(13);
  // Only digits are accepted, up to 13 of them; an empty entry is allowed while typing.
  e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,13}"), e));
  e->setMaximumWidth(140);
  return e;
}

void styleWindow(QDialog* w) {
  w->setWindowTitle(kCaption);
  if (windowServices().applyFont)
    windowServices().applyFont(w);
}

std::string keyFolder(const std::string& programDir) {
  if (!programDir.empty())
    return programDir;
  // A blank directory falls back to the program directory held in the globals, read under their
  // own access function.
  return globals().read([](const Globals& g) { return g.PROGRAMDIR.str(); });
}

// Gives the lock the installation's keys when it has none yet; why not, for the window to show,
// when they cannot be had.
std::optional<std::string> giveKeys(PROONETIMEPASSWORDCLASS& lock, const std::string& programDir) {
  // Keys are loaded at most once per lock; a lock that already has keys never touches the file
  // again.
  if (lock.hasKeys())
    return std::nullopt;
  std::string problem;
  std::optional<OneTimeKeys> keys = loadOneTimeKeys(keyFolder(programDir), &problem);
  if (!keys)
    return problem;
  lock.setKeys(*keys);
  return std::nullopt;
}

void showKeysMissing(UserPort* port, const std::string& problem) {
  if (port)
    port->message(problem, kCaption, Icon::Exclamation);
}

} // namespace

PROONETIMEPASSWORDCLASS::PasswordType OneTimeDuration::type() const {
  return minutes && minutes->isChecked() ? PROONETIMEPASSWORDCLASS::ForMinutes
                                         : PROONETIMEPASSWORDCLASS::OnceOnly;
}

LONG OneTimeDuration::minutesValue() const {
  return minutesEntry ? minutesEntry->text().toInt() : 0;
}

OneTimeAskWindow::OneTimeAskWindow(PROONETIMEPASSWORDCLASS& lock, const std::string& feature,
                                   UserPort* port, QWidget* parent)
    : QDialog(parent), m_lock(lock), m_port(port), m_challenge(lock.challenge()) {
  setObjectName("P3$ONETIMEWINDOW");
  auto* panel = new QFrame(this);
  panel->setObjectName("?PANEL1");
  panel->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(panel);
  auto* warning = prompt("", "?WARNINGPROMPT", panel);
  warning->setText(QString("Onetime password for access to: %1")
                       .arg(QString::fromStdString(std::string(clipped(feature)))));
  warning->setWordWrap(false);
  grid->addWidget(warning, 0, 0, 1, 2);

  grid->addWidget(prompt("Number:", "?ONETIMEVALUE:PROMPT", panel), 1, 0);
  auto* number = numberEntry("?ONETIMEVALUE", panel);
  number->setReadOnly(true);
  number->setText(QString::number(m_challenge));
  grid->addWidget(number, 1, 1, Qt::AlignLeft);

  int row = addDuration(m_duration, grid, 2, panel);
  auto* replyPrompt = prompt("Password:", "?ONETIMECODE:PROMPT", panel);
  m_reply = numberEntry("?ONETIMECODE", panel);
  replyPrompt->setBuddy(m_reply);
  grid->addWidget(replyPrompt, row, 0);
  grid->addWidget(m_reply, row, 1, Qt::AlignLeft);

  // With ONCEONLY the duration controls are removed and hidden, and the password takes over their
  // row 2; type() still answers OnceOnly because that button stays checked.
  if (m_lock.ONCEONLY) {
    // Only single use is offered: the password moves up to the duration's line.
    for (QWidget* w :
         {static_cast<QWidget*>(m_duration.prompt), static_cast<QWidget*>(m_duration.once),
          static_cast<QWidget*>(m_duration.minutes),
          static_cast<QWidget*>(m_duration.minutesPrompt),
          static_cast<QWidget*>(m_duration.minutesEntry)}) {
      grid->removeWidget(w);
      w->hide();
    }
    grid->removeWidget(replyPrompt);
    grid->removeWidget(m_reply);
    grid->addWidget(replyPrompt, 2, 0);
    grid->addWidget(m_reply, 2, 1, Qt::AlignLeft);
  } else if (m_lock.NOOFMINUTES != 0) {
    // A timed grant ran out: asked again for the same minutes.
    m_duration.minutes->setChecked(true);
    followDuration(m_duration);
    m_duration.minutesEntry->setText(QString::number(m_lock.NOOFMINUTES));
  }

  auto* checkButton = new QPushButton("Check", this);
  checkButton->setObjectName("?CHECKBUTTON");
  checkButton->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("?CANCELBUTTON");
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(checkButton);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel);
  layout->addLayout(buttons);

  connect(m_duration.group, &QButtonGroup::idClicked, this, [this] { followDuration(m_duration); });
  connect(checkButton, &QPushButton::clicked, this, [this] { check(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  styleWindow(this);
  m_reply->setFocus();
}

void OneTimeAskWindow::check() {
  const auto result = m_lock.check(m_challenge, m_duration.type(), m_duration.minutesValue(),
                                   m_reply->text().toLongLong());
  switch (result) {
  case PROONETIMEPASSWORDCLASS::CheckResult::NeedMinutes:
    // The minutes are still missing, so nothing is changed and the user is sent to that field.
    m_duration.minutesEntry->setFocus();
    return;
  case PROONETIMEPASSWORDCLASS::CheckResult::Wrong:
    if (m_port)
      m_port->message("Password incorrect", "Try again", Icon::Exclamation);
    m_reply->setFocus();
    // The wrong reply stays selected so that typing again replaces it.
    m_reply->selectAll();
    return;
  case PROONETIMEPASSWORDCLASS::CheckResult::Accepted:
    accept();
    return;
  }
}

OneTimeGiveWindow::OneTimeGiveWindow(PROONETIMEPASSWORDCLASS& lock, QWidget* parent)
    : QDialog(parent), m_lock(lock) {
  setObjectName("P4$ONETIMEWINDOW");
  auto* grid = new QGridLayout;
  auto* numberPrompt = prompt("Number:", "?ONETIMEVALUE:PROMPT", this);
  m_number = numberEntry("?ONETIMEVALUE", this);
  // The challenge is a LONG, so the giving window takes at most 10 digits instead of 13.
  m_number->setMaxLength(10);
  numberPrompt->setBuddy(m_number);
  grid->addWidget(numberPrompt, 0, 0);
  grid->addWidget(m_number, 0, 1, Qt::AlignLeft);
  int row = addDuration(m_duration, grid, 1, this);
  grid->addWidget(prompt("Password:", "?ONETIMECODE:PROMPT", this), row, 0);
  m_reply = numberEntry("?ONETIMECODE", this);
  m_reply->setReadOnly(true);
  grid->addWidget(m_reply, row, 1, Qt::AlignLeft);

  auto* close = new QPushButton("Close", this);
  close->setObjectName("?CLOSEBUTTON");
  close->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(m_number, &QLineEdit::textChanged, this, [this] { recompute(); });
  connect(m_duration.minutesEntry, &QLineEdit::textChanged, this, [this] { recompute(); });
  // followDuration may clear the minutes, which already recomputes through textChanged; the extra
  // recompute also covers switching to minutes, where the text does not change.
  connect(m_duration.group, &QButtonGroup::idClicked, this, [this] {
    followDuration(m_duration);
    recompute();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  styleWindow(this);
  m_number->setFocus();
}

void OneTimeGiveWindow::recompute() {
  bool ok = false;
  const qlonglong number = m_number->text().toLongLong(&ok);
  // An empty entry, or a number above LONG's maximum, leaves the reply empty instead of showing a
  // reply for a different number.
  if (!ok || number > std::numeric_limits<LONG>::max()) {
    m_reply->clear();
    return;
  }
  const LONG minutes =
      m_duration.type() == PROONETIMEPASSWORDCLASS::ForMinutes ? m_duration.minutesValue() : 0;
  const std::int64_t reply = m_lock.CALC(static_cast<LONG>(number), minutes);
  // A lock without keys gets -1 from CALC, shown as an empty reply.
  m_reply->setText(reply < 0 ? QString() : QString::number(reply));
}

BYTE askOneTimePassword(PROONETIMEPASSWORDCLASS& lock, const std::string& feature, UserPort* port,
                        QWidget* parent, const std::string& programDir) {
  // The grant check comes first, so a running timed grant passes without the key file or a window.
  if (lock.grantHolds())
    return 1;
  // Missing keys are shown and access is refused without opening the window.
  if (const std::optional<std::string> missing = giveKeys(lock, programDir)) {
    showKeysMissing(port, *missing);
    return 0;
  }
  OneTimeAskWindow window(lock, feature, port, parent);
  return window.exec() == QDialog::Accepted ? 1 : 0;
}

void giveOneTimePassword(PROONETIMEPASSWORDCLASS& lock, UserPort* port, QWidget* parent,
                         const std::string& programDir) {
  if (const std::optional<std::string> missing = giveKeys(lock, programDir)) {
    showKeysMissing(port, *missing);
    return;
  }
  OneTimeGiveWindow window(lock, parent);
  window.exec();
}

} // namespace ptl
