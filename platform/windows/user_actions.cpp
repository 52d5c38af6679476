#include "platform/windows/user_actions.h"

#include "platform/framework/error_handler.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace ptl {

namespace {

class UserActionWatch : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      break;
    default:
      return false;
    }
    // Keys and clicks count where they come to a widget (they come to its window first); a
    // shortcut where it comes to its action or shortcut object, or to a button's mnemonic.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget && event->type() == QEvent::Shortcut)
      widget = qobject_cast<QWidget*>(watched->parent());
    if (!widget && event->type() != QEvent::Shortcut)
      return false;
    if (widget && qobject_cast<QMessageBox*>(widget->window()))
      return false;
    if (ErrorHandler* errors =
            windowServices().errorHandler ? windowServices().errorHandler() : nullptr)
      errors->newAction();
    return false;
  }
};

} // namespace

void watchUserActions() {
  static QPointer<UserActionWatch> watch;
  QCoreApplication* app = QCoreApplication::instance();
  if (watch || !app)
    return;
  watch = new UserActionWatch(app);
  app->installEventFilter(watch);
}

} // namespace ptl
