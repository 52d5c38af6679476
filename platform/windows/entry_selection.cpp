#include "platform/windows/entry_selection.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ptl {

namespace {

// Set on a window once one of its controls has had the focus: the focus it gets back later (a
// list or a message closed over it) is no opening.
constexpr const char* kEntered = "ptlEntered";

class EntrySelection : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::FocusIn)
      return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
      return false;
    // A window of the workspace is a dialog inside the main window.
    QWidget* window = widget;
    while (window && !window->isWindow() && !qobject_cast<QDialog*>(window))
      window = window->parentWidget();
    // The window itself takes the focus as it shows, before it hands it to its first control.
    if (!window || window == widget)
      return false;
    const bool opening = !window->property(kEntered).toBool();
    window->setProperty(kEntered, true);

    auto* entry = qobject_cast<QLineEdit*>(widget);
    if (!entry || entry->isReadOnly() || !entry->isEnabled() || entry->text().isEmpty())
      return false;
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    const bool number = (entry->alignment() & Qt::AlignRight) != 0;
    if (why == Qt::MouseFocusReason ? !number : !opening)
      return false;
    // After the click that gave the focus has placed the cursor.
    QPointer<QLineEdit> e(entry);
    QTimer::singleShot(0, entry, [e] {
      if (e && e->hasFocus())
        e->selectAll();
    });
    return false;
  }
};

} // namespace

void selectWhatEntriesHold() {
  static QPointer<EntrySelection> watch;
  QCoreApplication* app = QCoreApplication::instance();
  if (watch || !app)
    return;
  watch = new EntrySelection(app);
  app->installEventFilter(watch);
}

} // namespace ptl
