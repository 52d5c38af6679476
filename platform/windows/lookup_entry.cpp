#include "platform/windows/lookup_entry.h"
#include "platform/base/user_language.h"

#include "platform/framework/file_manager.h"
#include "platform/framework/product_title.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/window_services.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace ptl {

namespace {

class LookupFilter : public QObject {
public:
  LookupFilter(QLineEdit* entry, LookupEntry lookup)
      : QObject(entry), m_entry(entry), m_lookup(std::move(lookup)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_entry || m_opening || !takesCodes())
      return false;
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool plain = (key->modifiers() | Qt::KeypadModifier) == Qt::KeypadModifier;
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
        // A code not on file is chosen from its list; the Enter is the code's whatever the list
        // does (the window never posts on it). A code chosen is then taken as one typed is.
        if (!m_lookup.wanted())
          return false;
        return !open();
      }
      if (key->key() != Qt::Key_Tab ||
          (key->modifiers() | Qt::KeypadModifier) != Qt::KeypadModifier || !m_lookup.wanted())
        return false;
      // The Tab goes on to the next field only with a code chosen.
      return !open();
    }
    if (event->type() == QEvent::FocusIn && m_lookup.onEntry) {
      const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
      if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason &&
          why != Qt::MouseFocusReason && why != Qt::ShortcutFocusReason)
        return false;
      // Once the focus has settled: the list is a window of its own.
      QPointer<QLineEdit> entry(m_entry);
      QTimer::singleShot(0, this, [this, entry] {
        if (entry && entry->hasFocus() && !m_opening && takesCodes() && m_lookup.wanted())
          open();
      });
    }
    return false;
  }

private:
  bool takesCodes() const { return m_entry->isEnabled() && !m_entry->isReadOnly(); }

  bool open() {
    m_opening = true;
    const bool chosen = m_lookup.open();
    m_opening = false;
    return chosen;
  }

  QLineEdit* m_entry;
  LookupEntry m_lookup;
  bool m_opening = false;
};

} // namespace

constexpr const char* kCodeEntry = "ptlCodeEntry";

void attachLookup(QLineEdit* entry, LookupEntry lookup) {
  entry->installEventFilter(new LookupFilter(entry, std::move(lookup)));
  entry->setProperty(kCodeEntry, true);
}

bool isCodeEntry(const QWidget* widget) {
  return widget && widget->property(kCodeEntry).toBool();
}

void refuseCode(Session& session, QLineEdit* entry) {
  if (UserPort* port = session.userPort())
    port->message(notOnFileMessage(entry->text().trimmed().toStdString(), userReadsAfrikaans(),
                                   fieldName(entry)),
                  productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
  // The focus given back is the window's own: the list does not open for it.
  entry->setFocus(Qt::OtherFocusReason);
  entry->selectAll();
}

bool codesOnFile(Session& session, const std::vector<QLineEdit*>& entries,
                 const std::function<CodeFound(QLineEdit*)>& find) {
  for (QLineEdit* entry : entries) {
    if (entry->text().trimmed().isEmpty())
      continue;
    switch (find(entry)) {
    case CodeFound::OnFile:
      continue;
    case CodeFound::NotOnFile:
      refuseCode(session, entry);
      return false;
    case CodeFound::Unread:
      return false;
    }
  }
  return true;
}

} // namespace ptl
