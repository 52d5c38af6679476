#include "platform/windows/picker_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <vector>

namespace ptl {

namespace {

// Watches every key of the program while a picker opens: a key meant for any window but the
// picker's is held (before its list is there) or given to the list.
class PickerKeys : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
      return false;
    if (shown && window && QApplication::activeWindow() == window) {
      // The picker has the keyboard: the user types into it as into any window.
      stopWatching();
      return false;
    }
    if (forPicker(watched) || forWindowOver(watched))
      return false;
    // A key for the field's window (or one blocked under the picker): taken from it, so that it
    // neither types into the field nor presses the form's own buttons.
    if (type == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    if (type == QEvent::KeyPress) {
      std::unique_ptr<QKeyEvent> key(static_cast<QKeyEvent*>(event->clone()));
      if (list) {
        QApplication::sendEvent(list, key.get());
      } else {
        held.push_back(std::move(key));
        heldFor.emplace_back(watched);
      }
    }
    return true;
  }

  // Whether the key goes to the picker's own window already.
  bool forPicker(QObject* watched) const {
    QWidget* top = window;
    if (!top)
      return false;
    if (watched->isWindowType())
      return top->windowHandle() == watched;
    auto* w = qobject_cast<QWidget*>(watched);
    return w && (w == top || top->isAncestorOf(w));
  }

  // Whether the key goes to a window opened over the field's while the picker opens (a message,
  // or a form the picker's start asks for): that window takes its own keys.
  bool forWindowOver(QObject* watched) const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == window.data() || (field && modal == field->window()))
      return false;
    if (watched->isWindowType())
      return modal->windowHandle() == watched;
    auto* w = qobject_cast<QWidget*>(watched);
    return w && w->window() == modal;
  }

  void watch() {
    if (!watching && qApp)
      qApp->installEventFilter(this);
    watching = true;
  }
  void stopWatching() {
    if (watching && qApp)
      qApp->removeEventFilter(this);
    watching = false;
  }

  QPointer<QWidget> field;
  QPointer<QWidget> list;
  QPointer<QWidget> window; // the picker's, once it starts
  std::vector<std::unique_ptr<QKeyEvent>> held;
  std::vector<QPointer<QObject>> heldFor; // where each held key was going
  bool open = false;                      // a picker is opening or open
  bool shown = false;                     // its list is there
  bool watching = false;
};

PickerKeys& keys() {
  static auto* k = new PickerKeys;
  return *k;
}

void begin(PickerKeys& k, QWidget* field) {
  k.open = true;
  k.field = field;
  k.list = nullptr;
  k.held.clear();
  k.heldFor.clear();
  k.shown = false;
  k.watch();
}

void end(PickerKeys& k) {
  k.stopWatching();
  k.open = k.shown = false;
  k.list = k.window = nullptr;
  // A picker that never showed: what was typed goes where it was going.
  std::vector<std::unique_ptr<QKeyEvent>> held = std::move(k.held);
  std::vector<QPointer<QObject>> heldFor = std::move(k.heldFor);
  k.held.clear();
  k.heldFor.clear();
  for (std::size_t i = 0; i < held.size(); ++i)
    if (QObject* to = heldFor[i])
      QApplication::sendEvent(to, held[i].get());
  k.field = nullptr;
}

} // namespace

PickerStart startPicker(QWidget* field, QWidget* picker) {
  PickerKeys& k = keys();
  if (!k.open) {
    begin(k, field);
    k.window = picker;
    return PickerStart::Own;
  }
  // A window opened over the picker (a form from its Insert) may have pickers of its own; the
  // picker itself, still opening or waiting for a choice, gets no second one over it.
  QWidget* modal = QApplication::activeModalWidget();
  return k.shown && modal && modal != k.window ? PickerStart::Nested : PickerStart::Refused;
}

void pickerListReady(QWidget* list) {
  PickerKeys& k = keys();
  if (!k.open || k.shown)
    return;
  k.shown = true;
  k.list = list;
  // In the order typed; each key through the list's own handling (its locator).
  std::vector<std::unique_ptr<QKeyEvent>> held = std::move(k.held);
  k.held.clear();
  k.heldFor.clear();
  for (const auto& key : held)
    if (k.list && k.watching)
      QApplication::sendEvent(k.list, key.get());
}

void finishPicker(PickerStart how) {
  PickerKeys& k = keys();
  switch (how) {
  case PickerStart::Own:
    end(k);
    break;
  case PickerStart::Refused:
  case PickerStart::Nested:
    break;
  }
}

} // namespace ptl
