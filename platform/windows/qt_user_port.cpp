/*
 * Asks the user through Qt boxes: fixed button sets mapped through kButtons, free-text buttons
 * numbered from one, an Abort or Ignore stop box, and a typed line or a pick from a list. Each
 * asking call first checks whether it runs off the application object's thread; if so, it repeats
 * itself there through a blocking queued call and returns that answer. A box sits over the port's
 * parent, or else over the active window, and '|' in its text breaks the line.
 */
#include "platform/windows/qt_user_port.h"

#include "platform/windows/window_services.h"

#include "platform/base/message_texts.h"
#include "platform/base/user_language.h"
#include "platform/framework/product_title.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

namespace ptl {

namespace {

// Icon::None, and any value the switch does not list, ends as NoIcon.
QMessageBox::Icon qtIcon(Icon icon) {
  switch (icon) {
  case Icon::Information:
    return QMessageBox::Information;
  case Icon::Exclamation:
    return QMessageBox::Warning;
  case Icon::Question:
    return QMessageBox::Question;
  case Icon::Hand:
    return QMessageBox::Critical;
  case Icon::None:
    break;
  }
  return QMessageBox::NoIcon;
}

struct ButtonMap {
  Button ours;
  QMessageBox::StandardButton qt;
  const char* english; // as Qt names it
};
// The order matters: a box asked for with no buttons gets the first entry, OK.
const ButtonMap kButtons[] = {
    {ButtonOk, QMessageBox::Ok, messageEnglish("OK")},
    {ButtonYes, QMessageBox::Yes, messageEnglish("&Yes")},
    {ButtonNo, QMessageBox::No, messageEnglish("&No")},
    {ButtonAbort, QMessageBox::Abort, messageEnglish("&Abort")},
    {ButtonRetry, QMessageBox::Retry, messageEnglish("&Retry")},
    {ButtonIgnore, QMessageBox::Ignore, messageEnglish("&Ignore")},
    {ButtonCancel, QMessageBox::Cancel, messageEnglish("Cancel")},
};

// A standard button of a box in the windows' language. Qt names its buttons in English only: in
// English they keep Qt's own names.
void addButton(QMessageBox& box, const ButtonMap& b) {
  // Qt's English label is replaced only for Afrikaans, looked up by the English text kept in the
  // table.
  QPushButton* made = box.addButton(b.qt);
  if (made && userReadsAfrikaans())
    made->setText(QString::fromStdString(userText(b.english))); // the texts: messageEnglish
}

bool offWindowsThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application object there is no windows' thread to move to, so the box is asked on
  // the current thread.
  return app && QThread::currentThread() != app->thread();
}

// Runs `ask` on the windows' thread, where widgets must live, and returns its answer. The windows'
// thread never waits for a worker while that worker may ask, so the wait cannot close a circle.
template <class Ask> auto askOnWindowsThread(Ask ask) -> decltype(ask()) {
  // The answer is default-constructed first, and the lambda fills it by reference; that is valid
  // because BlockingQueuedConnection returns only after the lambda has run.
  decltype(ask()) answer{};
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
  return answer;
}

} // namespace

QString messageText(const std::string& text) {
  // For example, "Save?|Changes are lost" shows on two lines.
  return QString::fromStdString(text).replace('|', '\n');
}

Button QtUserPort::message(const std::string& text, const std::string& caption, Icon icon,
                           unsigned buttons, Button defaultButton) {
  // The arguments are captured by reference; they stay alive because the blocking call returns
  // only after the repeat has finished.
  if (offWindowsThread())
    return askOnWindowsThread([&] { return message(text, caption, icon, buttons, defaultButton); });
  QMessageBox box(qtIcon(icon), QString::fromStdString(caption), messageText(text),
                  QMessageBox::NoButton, m_parent ? m_parent : QApplication::activeWindow());
  for (const auto& b : kButtons)
    if (buttons & b.ours)
      addButton(box, b);
  // With no buttons asked for, the box still gets OK, so it can be closed.
  if (buttons == 0)
    addButton(box, kButtons[0]);
  for (const auto& b : kButtons)
    if (b.ours == defaultButton)
      box.setDefaultButton(b.qt);
  auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const auto& b : kButtons)
    if (b.qt == pressed)
      return b.ours;
  // A result that matches no table entry falls back to the default asked for.
  return defaultButton;
}

int QtUserPort::choose(const std::string& text, const std::string& caption, Icon icon,
                       const std::vector<std::string>& buttons, int defaultButton) {
  if (offWindowsThread())
    return askOnWindowsThread([&] { return choose(text, caption, icon, buttons, defaultButton); });
  QMessageBox box(qtIcon(icon), QString::fromStdString(caption), messageText(text),
                  QMessageBox::NoButton, m_parent ? m_parent : QApplication::activeWindow());
  std::vector<QPushButton*> made;
  for (const auto& b : buttons)
    made.push_back(box.addButton(QString::fromStdString(b), QMessageBox::AcceptRole));
  // defaultButton counts from one: with {"Yes","No"}, 2 makes No the default, and 0 or an
  // out-of-range value sets none.
  if (defaultButton >= 1 && defaultButton <= static_cast<int>(made.size()))
    box.setDefaultButton(made[defaultButton - 1]);
  // Esc answers as the button that does nothing: No (for all), or Cancel where there is no No.
  for (const char* quiet : {"No", "Nee", "No for all", "Nee vir almal", "Cancel", "Kanselleer"}) {
    for (QPushButton* b : made)
      if (b->text().remove('&').trimmed().compare(quiet, Qt::CaseInsensitive) == 0) {
        box.setEscapeButton(b);
        break;
      }
    // The outer loop goes by preference: a No anywhere wins over a Cancel that comes earlier among
    // the buttons.
    if (box.escapeButton())
      break;
  }
  box.exec();
  for (std::size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i])
      return static_cast<int>(i) + 1;
  return defaultButton;
}

bool QtUserPort::stop(const std::string& text) {
  if (offWindowsThread())
    return askOnWindowsThread([&] { return stop(text); });
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(productTitle()), messageText(text),
                  QMessageBox::NoButton, m_parent ? m_parent : QApplication::activeWindow());
  for (const auto& b : kButtons)
    if (b.ours == ButtonAbort || b.ours == ButtonIgnore)
      addButton(box, b);
  box.setDefaultButton(QMessageBox::Abort);
  // True means go on (Ignore); Abort, or any other way of closing, gives false.
  return box.exec() == QMessageBox::Ignore;
}

namespace {

// Asks for a line (no `items`) or one of `items` in a box over `parent`; none when cancelled.
std::optional<std::string> askInBox(QWidget* parent, const std::string& prompt,
                                    const std::string& caption, const std::string& proposed,
                                    const std::vector<std::string>* items) {
  QInputDialog ask(parent ? parent : QApplication::activeWindow());
  ask.setObjectName(items ? "?PICKDIALOG" : "?ASKTEXTDIALOG");
  ask.setWindowTitle(QString::fromStdString(caption));
  ask.setLabelText(messageText(prompt));
  if (items) {
    QStringList shown;
    for (const std::string& item : *items)
      shown << QString::fromStdString(item);
    ask.setComboBoxItems(shown);
    ask.setComboBoxEditable(false);
  } else {
    ask.setTextValue(QString::fromStdString(proposed));
  }
  // Cancelling gives no value, which differs from an accepted empty line.
  if (ask.exec() != QDialog::Accepted)
    return std::nullopt;
  return ask.textValue().toStdString();
}

} // namespace

std::optional<std::string> QtUserPort::askText(const std::string& prompt,
                                               const std::string& caption,
                                               const std::string& proposed) {
  if (offWindowsThread())
    return askOnWindowsThread([&] { return askText(prompt, caption, proposed); });
  return askInBox(m_parent, prompt, caption, proposed, nullptr);
}

std::optional<std::string> QtUserPort::pick(const std::string& prompt, const std::string& caption,
                                            const std::vector<std::string>& items) {
  if (offWindowsThread())
    return askOnWindowsThread([&] { return pick(prompt, caption, items); });
  return askInBox(m_parent, prompt, caption, {}, &items);
}

} // namespace ptl
