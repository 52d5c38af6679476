#include "transactions/purchases/purchase_windows.h"
#include "platform/base/user_language.h"

#include "data/numbering.h"
#include "masters/figures/purchase_share.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/procedure_registry.h"
#include "platform/framework/user_port.h"
#include "platform/windows/column_strips.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/list_columns.h"
#include "platform/windows/lookup_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/select_browse.h"
#include "platform/windows/wait_cursor.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

#include <set>

namespace ptl {

namespace {

ErrorHandler* activeErrors() {
  return windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
}

} // namespace

// ---- the forms' common ground ----

void PurchaseFormBase::note(Session& s, const std::string& text) {
  if (UserPort* port = s.userPort())
    port->message(text, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
}

QLineEdit* PurchaseFormBase::addCode(const std::string& prompt, const std::string& control,
                                     int recordField, FileManager& file, int key, int fileField,
                                     const std::string& procedure, QFormLayout* into,
                                     QWidget* beside) {
  QLineEdit* e = bindEntry(control, recordField);
  if (into)
    addRow(prompt, e, beside, into);
  m_codes.push_back({e, &file, key, fileField, recordField, procedure});
  // A code not on file opens its browse as the user moves into its entry or leaves it with Tab.
  const std::size_t i = m_codes.size() - 1;
  attachLookup(e, {[this, i] {
                     const CodeEntry& c = m_codes[i];
                     return !m_inLookup && writes() &&
                            codeOnFile(c, c.entry->text().toStdString()) == CodeFound::NotOnFile;
                   },
                   [this, i] { return lookUp(m_codes[i]); }});
  return e;
}

CodeFound PurchaseFormBase::codeOnFile(const CodeEntry& c) {
  return codeOnFile(c, fieldText(file().desc(), file().buffer(), c.recordField));
}

CodeFound PurchaseFormBase::codeOnFile(const CodeEntry& c, const std::string& code) {
  return findCode(*c.file, c.key, code);
}

bool PurchaseFormBase::lookUp(const CodeEntry& c) {
  Session& s = session();
  m_inLookup = true;
  s.GLOBALREQUEST = SelectRecord;
  s.GLOBALRESPONSE = NoResponse;
  callProcedure(c.procedure, s, activeErrors());
  m_inLookup = false;
  bool chosen = s.GLOBALRESPONSE == RequestCompleted;
  if (chosen) {
    setFieldText(file().desc(), file().buffer(), c.recordField,
                 fieldText(c.file->desc(), c.file->buffer(), c.fileField));
    c.entry->setModified(false);
  }
  reset();
  return chosen;
}

bool PurchaseFormBase::takeTyped() {
  for (QLineEdit* e : findChildren<QLineEdit*>())
    if (e->isModified())
      Q_EMIT e->editingFinished();
  for (QLineEdit* e : findChildren<QLineEdit*>())
    if (e->isModified()) {
      e->setFocus();
      return false; // not a value of its field
    }
  return true;
}

void PurchaseFormBase::refuseLacking(QWidget* field, Lacks what) {
  const bool af = userReadsAfrikaans();
  switch (what) {
  case Lacks::AboveZero:
    refuseAt(field, aboveZeroMessage(nameOfField(field), af));
    break;
  case Lacks::Text:
    refuseAt(field, userText("%1: it cannot be blank.", {nameOfField(field)}));
    break;
  case Lacks::Choice:
    refuseAt(field, userText("%1: choose one.", {nameOfField(field)}));
    break;
  }
}

void PurchaseFormBase::refuseAt(QWidget* field, const std::string& text) {
  tell(session(), text);
  if (!field)
    return;
  // An option group takes the focus on its first choice.
  QWidget* focus = field;
  if (auto* group = qobject_cast<QGroupBox*>(field))
    if (auto* first = group->findChild<QAbstractButton*>())
      focus = first;
  focus->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(focus))
    e->selectAll();
}

void PurchaseFormBase::accept() {
  if (request() != InsertRecord && request() != ChangeRecord)
    return;
  if (takeTyped())
    okPressed();
}

void PurchaseFormBase::fieldAccepted(int field) {
  for (const CodeEntry& c : m_codes) {
    if (c.recordField != field)
      continue;
    bool blank = clipped(fieldText(file().desc(), file().buffer(), field)).empty();
    // A code that could not be read was told as that: it opens no list as if it were missing.
    if (blank || codeOnFile(c) != CodeFound::NotOnFile)
      continue;
    QLineEdit* entry = c.entry;
    std::size_t i = static_cast<std::size_t>(&c - m_codes.data());
    // After the accept has finished: the look-up is a window of its own. A code accepted as
    // its list opens (the entry left with Tab) has that list already: it opens no second one.
    QTimer::singleShot(0, this, [this, i, entry] {
      if (m_inLookup || codeOnFile(m_codes[i]) != CodeFound::NotOnFile)
        return;
      if (!lookUp(m_codes[i]))
        entry->setFocus();
    });
  }
}

} // namespace ptl
