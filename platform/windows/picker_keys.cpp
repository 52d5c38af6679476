#include "platform/windows/picker_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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
        deliver(*key);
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

  // Gives `key` to the list. A list's locator is given the code typed ahead so far as one text
  // (each character typed adds to it, Backspace takes one back): a step locator, which goes by the
  // last character typed into it, would otherwise find the record of the code's last character.
  // An Enter typed ahead chooses only a record showing the code typed.
  void deliver(const QKeyEvent& key) {
    auto* rows = qobject_cast<QAbstractItemView*>(list.data());
    if (!rows) {
      QApplication::sendEvent(list, const_cast<QKeyEvent*>(&key));
      return;
    }
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = key.text();
    if (mods == Qt::NoModifier && text.size() == 1 && text[0].isPrint()) {
      run += text;
      QKeyEvent whole(QEvent::KeyPress, key.key(), key.modifiers(), run);
      QApplication::sendEvent(list, &whole);
      return;
    }
    if (key.key() == Qt::Key_Backspace) {
      run.chop(1);
    } else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
      if (!run.isEmpty() && !showsCode(*rows, run.trimmed()))
        return; // the list stays, on the nearest record, for the user to choose from
      run.clear();
    } else {
      run.clear();
    }
    QApplication::sendEvent(list, const_cast<QKeyEvent*>(&key));
  }

  // Whether the highlighted row of `rows` shows `code` at the start of one of its cells.
  static bool showsCode(const QAbstractItemView& rows, const QString& code) {
    const QModelIndex at = rows.currentIndex();
    const QAbstractItemModel* model = rows.model();
    if (!at.isValid() || !model)
      return false;
    for (int c = 0; c < model->columnCount(); ++c)
      if (model->index(at.row(), c).data().toString().trimmed().startsWith(code, Qt::CaseInsensitive))
        return true;
    return false;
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
  QString run;                            // the code typed ahead for the list's locator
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
  // What the user typed into the field before its list was asked for (a code not on file, a
  // cell's first characters) is where the list's locator starts.
  k.run.clear();
  if (const auto* entry = qobject_cast<const QLineEdit*>(field);
      entry && entry->isEnabled() && !entry->isReadOnly())
    k.run = entry->text().trimmed();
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
  // In the order typed; each key through the list's own handling (its locator), after the code
  // the field held.
  std::vector<std::unique_ptr<QKeyEvent>> held = std::move(k.held);
  k.held.clear();
  k.heldFor.clear();
  if (!k.run.isEmpty() && qobject_cast<QAbstractItemView*>(list)) {
    QKeyEvent whole(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, k.run);
    QApplication::sendEvent(list, &whole);
  } else {
    k.run.clear();
  }
  for (const auto& key : held)
    if (k.list && k.watching)
      k.deliver(*key);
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
