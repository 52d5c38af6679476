/*
 * Edits one record of a file through a window of bound controls, or deletes it without showing
 * anything. Each binding ties a control to a field of a file's record buffer. show() copies the
 * buffer into a control, and take() writes the control back into the buffer. Edits go through
 * userChanged(), which calls take() and then changed(); changed() reruns the lookups keyed on that
 * field and redisplays every binding. init() opens the file, saves its state and primes a new
 * record on insert, and it must run before completeForm(). completeForm() takes, validates and
 * writes the record. release() runs once and undoes an unwritten form.
 */
#include "platform/windows/update_form.h"
#include "platform/framework/product_title.h"

#include "platform/base/typed_number.h"
#include "platform/windows/shown_text.h"

#include "platform/framework/error_handler.h"
#include "platform/framework/user_port.h"
#include "platform/windows/date_entry.h"
#include "platform/windows/number_entry.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <mutex>
#include <utility>

namespace ptl {

// Lambdas capture a pointer to each Binding, so bindings live in unique_ptrs and keep their
// address as more are added; kind chooses how show() and take() treat the widget.
struct UpdateForm::Binding {
  Kind kind;
  FileManager* file;
  int field;
  // Parsed from the picture given at binding time, or from the field's own picture when that was
  // empty.
  Picture picture;
  QWidget* widget;
  // Field values, as text, written when the box is checked or unchecked; show() ticks the box when
  // the field holds `on`.
  std::string on, off;
  // Index i matches radio id i or combo item i; each value is written with setFieldText.
  std::vector<Choice> choices;
  QButtonGroup* group = nullptr;
  // Whether Ctrl+' may put this field back from the history copy.
  bool history = true;
  // In take(), %1 is filled with the trimmed typed text by QString::arg.
  std::string unlisted = "\"%1\" is not in the list.|Choose one of its entries.";
  std::string unlistedCaption; // the product's title when empty
  // Checked in take() before typedInto, on the text parsed with no decimal places.
  std::optional<NumberLimits> limits; // a whole number's, where they are fewer than the field's
};

// A related file fetched by key when codeField changes, or on every change when codeField is
// negative, so displays bound to it follow the code typed.
struct UpdateForm::Lookup {
  FileManager* file;
  int key;
  int codeField;
  std::function<void()> fillKey;
  // Set by init(), so release() closes only the lookup files that opened.
  bool opened = false;
};

namespace {

bool isText(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

bool isReal(const FieldDesc& f) {
  return f.type == FieldType::Real || f.type == FieldType::SReal;
}

// A field's value as its control shows it. Controls align their text themselves, so the padding
// of the picture goes.
std::string shownText(const FileDesc& d, const void* rec, int field, const Picture& pic) {
  const FieldDesc& f = d.fields[field];
  FieldValue v = getField(d, rec, field);
  if (auto* s = std::get_if<std::string>(&v))
    return trimmed(formatText(pic, *s));
  if (auto* r = std::get_if<double>(&v))
    return trimmed(formatNumber(pic, *r));
  // What is left is an integer. Dates and times are narrowed to 32 bits for their formatters, and
  // other integers get decimal places only for Decimal fields.
  auto i = std::get<std::int64_t>(v);
  switch (pic.kind) {
  case Picture::Kind::Date:
    return trimmed(formatDate(pic, static_cast<std::int32_t>(i)));
  case Picture::Kind::Time:
    return trimmed(formatTime(pic, static_cast<std::int32_t>(i)));
  default:
    return trimmed(formatNumber(pic, i, f.type == FieldType::Decimal ? f.places : 0));
  }
}

// Reads what was typed through the picture into the field; false when it is not a value the field
// can hold (the field then keeps what it had).
bool typedInto(const FileDesc& d, void* rec, int field, const Picture& pic,
               const std::string& text) {
  const FieldDesc& f = d.fields[field];
  if (isText(f)) {
    std::string value = text;
    // A text picture narrower than the field lets only its own width in.
    if (pic.kind == Picture::Kind::Text && pic.size > 0)
      value = QString::fromStdString(value).left(pic.size).toStdString();
    return setField(d, rec, field, value);
  }
  if (pic.kind == Picture::Kind::Date) {
    auto v = parseDate(pic, text);
    return v && setField(d, rec, field, static_cast<std::int64_t>(*v));
  }
  if (pic.kind == Picture::Kind::Time) {
    auto v = parseTime(pic, text);
    return v && setField(d, rec, field, static_cast<std::int64_t>(*v));
  }
  // Example: a Real field under a picture with 2 places, typed "12.34", parses to 1234 and is
  // stored as 1234 / 10^2 = 12.34; integer fields use 0 places.
  int places = f.type == FieldType::Decimal ? f.places : isReal(f) ? pic.places : 0;
  // A number with more decimals than the entry shows is not kept rounded without a word.
  if (pic.kind == Picture::Kind::Number && pic.places < places && moreDecimalsThanShown(pic, text))
    return false;
  auto v = parseNumber(pic, text, places);
  if (!v)
    return false;
  if (isReal(f))
    return setField(d, rec, field, static_cast<double>(*v) / std::pow(10.0, places));
  return setField(d, rec, field, *v);
}

// Whether the field holds `value` (given as plain text), compared as the field's own kind.
bool holds(const FileDesc& d, const void* rec, int field, const std::string& value) {
  // The value is written into a copy of the whole record, so the real buffer is never touched. The
  // comparison is between converted field values, not between the two texts.
  std::vector<char> probe(static_cast<const char*>(rec),
                          static_cast<const char*>(rec) + d.recordSize);
  return setFieldText(d, probe.data(), field, value) &&
         getField(d, probe.data(), field) == getField(d, rec, field);
}

// The history copy of a form's record: the last record the form saved in this session, cleared
// (a blank record) the first time the form runs.
std::vector<char>& historyOf(Session& session, const FileDesc& record,
                             const std::string& procedure) {
  // Kept by the session under the procedure and the record's label, so each form and file pair has
  // its own copy for as long as the session keeps it.
  std::vector<char>& h = session.kept("history:" + procedure + ":" + record.label);
  // A size that does not match, including an empty vector on the first run, means no saved record,
  // so a cleared one is made.
  if (h.size() != record.recordSize) {
    h.assign(record.recordSize, 0);
    clearRecord(record, h.data());
  }
  return h;
}

// Width in characters: the picture's width, else its size, else the field width, else 12, clamped
// to 4..40; a 60-wide field with no picture width gives 40.
int charsOf(const Picture& pic, const FieldDesc& f) {
  int chars = pic.width();
  if (chars <= 0)
    chars = pic.size;
  if (chars <= 0)
    chars = f.width;
  if (chars <= 0)
    chars = 12;
  return std::clamp(chars, 4, 40);
}

} // namespace

UpdateForm::UpdateForm(Session& session, WindowIdentity identity, FileManager& file,
                       QWidget* parent)
    : ProcedureWindow(session, std::move(identity), parent), m_file(file) {
  // Field rows sit in m_content so addGroup can append boxes below them; the stretch keeps the OK
  // and Cancel row at the bottom.
  auto* layout = new QVBoxLayout(this);
  m_content = new QVBoxLayout;
  m_rows = new QFormLayout;
  // Fields keep the fixed widths bindEntry sets instead of growing with the window.
  m_rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  m_content->addLayout(m_rows);
  layout->addLayout(m_content);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(QString("OK"), this);
  m_ok->setObjectName("?OK");
  m_ok->setDefault(true);
  m_cancel = new QPushButton(QString("Cancel"), this);
  m_cancel->setObjectName("?Cancel");
  // Cancel never becomes the default when focused, so Enter keeps pressing OK.
  m_cancel->setAutoDefault(false);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons);
  // OK and Enter both accept: a form that writes its record its own way (a posting) overrides
  // accept().
  connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_cancel, &QPushButton::clicked, this, &UpdateForm::cancelForm);
}

// Runs the same cleanup as kill(); release() does nothing if it has already run.
UpdateForm::~UpdateForm() {
  // A form destroyed without being ended still gives back what it held.
  dropFieldCheck();
  release();
  // The dialog hides its controls after the bindings are gone: they must not call back.
  for (auto& b : m_bindings) {
    b->widget->removeEventFilter(this);
    QObject::disconnect(b->widget, nullptr, this, nullptr);
    if (b->group)
      QObject::disconnect(b->group, nullptr, this, nullptr);
  }
}

BYTE UpdateForm::run() {
  // Every request other than a delete runs the window normally.
  if (session().GLOBALREQUEST != DeleteRecord)
    return ProcedureWindow::run();
  // A delete shows no form: the framework's confirmation, then the relation rules.
  Session& s = session();
  // The request is cleared before the delete; the result is stored in GLOBALRESPONSE as well as
  // returned.
  s.GLOBALREQUEST = NoRequest;
  s.GLOBALRESPONSE = NoResponse;
  ErrorHandler* errors = windowServices().errorHandler ? windowServices().errorHandler() : nullptr;
  // This procedure is pushed on the error handler for the delete's duration and popped afterwards.
  if (errors)
    errors->pushProcedure(identity().procedure);
  BYTE response = removeRecord();
  if (errors)
    errors->popProcedure();
  return s.GLOBALRESPONSE = response;
}

// Opens the file, removes the current record through the session's relation rules and closes it;
// any level other than Benign counts as cancelled.
BYTE UpdateForm::removeRecord() {
  if (m_file.open() != Level::Benign)
    return RequestCancelled;
  Level l = session().relation(m_file.desc()).remove(true);
  m_file.close();
  return l == Level::Benign ? RequestCompleted : RequestCancelled;
}

// ---- bindings ----

UpdateForm::Binding& UpdateForm::addBinding(Kind kind, FileManager& file, int field,
                                            const std::string& picture, QWidget* widget) {
  // at() throws on a field index outside the record, unlike the plain indexing used elsewhere.
  const FieldDesc& f = file.desc().fields.at(static_cast<std::size_t>(field));
  auto b = std::make_unique<Binding>();
  b->kind = kind;
  b->file = &file;
  b->field = field;
  b->picture = Picture::parse(picture.empty() ? f.picture : picture);
  b->widget = widget;
  m_bindings.push_back(std::move(b));
  return *m_bindings.back();
}

// Matches the bound widget or any radio button of an options group, so key and focus events from a
// radio find the group's binding; returns null for unbound widgets.
UpdateForm::Binding* UpdateForm::bindingOf(const QWidget* widget) {
  for (auto& b : m_bindings) {
    if (b->widget == widget)
      return b.get();
    if (b->group)
      for (QAbstractButton* r : b->group->buttons())
        if (r == widget)
          return b.get();
  }
  return nullptr;
}

QLineEdit* UpdateForm::bindEntry(const std::string& control, int field,
                                 const std::string& picture) {
  auto* e = new QLineEdit(this);
  e->setObjectName(QString::fromStdString(control));
  Binding& b = addBinding(Kind::Entry, m_file, field, picture, e);
  const FieldDesc& f = m_file.desc().fields[field];
  if (isText(f)) {
    // A text entry's length is the field width, narrowed by a smaller text picture: a 30-wide
    // field with a picture of size 10 allows 10; at least 1.
    int n = f.width;
    if (b.picture.kind == Picture::Kind::Text && b.picture.size > 0)
      n = std::min(n, b.picture.size);
    e->setMaxLength(std::max(n, 1));
  } else if (b.picture.kind == Picture::Kind::Number || b.picture.kind == Picture::Kind::Pattern) {
    e->setAlignment(Qt::AlignRight);
  }
  // Character count times the average character width, plus 16 pixels.
  e->setFixedWidth(e->fontMetrics().averageCharWidth() * charsOf(b.picture, f) + 16);
  markDateEntry(e, picture.empty() ? f.picture : picture);
  e->installEventFilter(this);
  Binding* bp = &b;
  // Fires on Enter or when focus leaves; the binding pointer stays valid because bindings are
  // never removed.
  connect(e, &QLineEdit::editingFinished, this, [this, bp] { userChanged(*bp); });
  return e;
}

// May show a field of another file, such as a lookup's; Display bindings are never taken back or
// validated.
QLabel* UpdateForm::bindDisplay(const std::string& control, FileManager& file, int field,
                                const std::string& picture) {
  auto* l = new QLabel(this);
  l->setObjectName(QString::fromStdString(control));
  Binding& b = addBinding(Kind::Display, file, field, picture, l);
  l->setMinimumWidth(l->fontMetrics().averageCharWidth() *
                     charsOf(b.picture, file.desc().fields[field]));
  return l;
}

QCheckBox* UpdateForm::bindCheck(const std::string& control, int field, const std::string& text,
                                 const std::string& on, const std::string& off) {
  auto* c = new QCheckBox(QString::fromStdString(text), this);
  c->setObjectName(QString::fromStdString(control));
  Binding& b = addBinding(Kind::Check, m_file, field, {}, c);
  b.on = on;
  b.off = off;
  Binding* bp = &b;
  connect(c, &QCheckBox::clicked, this, [this, bp] { userChanged(*bp); });
  return c;
}

// Each radio's id is its choice index, so checkedId() indexes choices directly; radio names are
// numbered from 1.
QGroupBox* UpdateForm::bindOptions(const std::string& control, int field, const std::string& title,
                                   std::vector<Choice> choices) {
  auto* box = new QGroupBox(QString::fromStdString(title), this);
  box->setObjectName(QString::fromStdString(control));
  auto* layout = new QVBoxLayout(box);
  Binding& b = addBinding(Kind::Options, m_file, field, {}, box);
  b.group = new QButtonGroup(box);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    auto* r = new QRadioButton(QString::fromStdString(choices[i].text), box);
    r->setObjectName(QString::fromStdString(control + ":Radio" + std::to_string(i + 1)));
    b.group->addButton(r, static_cast<int>(i));
    layout->addWidget(r);
  }
  b.choices = std::move(choices);
  Binding* bp = &b;
  connect(b.group, &QButtonGroup::idClicked, this, [this, bp] { userChanged(*bp); });
  return box;
}

QComboBox* UpdateForm::bindDropList(const std::string& control, int field,
                                    std::vector<Choice> choices) {
  auto* c = new QComboBox(this);
  c->setObjectName(QString::fromStdString(control));
  // Items are added in choice order, so combo index and choice index agree.
  for (const Choice& ch : choices)
    c->addItem(QString::fromStdString(ch.text));
  Binding& b = addBinding(Kind::DropList, m_file, field, {}, c);
  b.choices = std::move(choices);
  Binding* bp = &b;
  connect(c, &QComboBox::activated, this, [this, bp] { userChanged(*bp); });
  return c;
}

// Has no effect on a widget that has no binding.
void UpdateForm::setUnlistedMessage(QComboBox* list, std::string text, std::string caption) {
  if (Binding* b = bindingOf(list)) {
    b->unlisted = std::move(text);
    b->unlistedCaption = std::move(caption);
  }
}

void UpdateForm::setHistoryField(QWidget* control, bool on) {
  if (Binding* b = bindingOf(control))
    b->history = on;
}

// ---- layout ----

QFormLayout* UpdateForm::addGroup(const std::string& title) {
  // The group's rows keep fields at their size hint, like the main rows.
  auto* group = new QGroupBox(QString::fromStdString(title), this);
  auto* rows = new QFormLayout(group);
  rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  m_content->addWidget(group);
  return rows;
}

QLabel* UpdateForm::addRow(const std::string& prompt, QWidget* control, QWidget* beside,
                           QFormLayout* into) {
  // Without a target the row goes into the form's main rows.
  if (!into)
    into = m_rows;
  auto* label = new QLabel(QString::fromStdString(prompt), this);
  label->setObjectName(control->objectName() + ":Prompt");
  // The buddy lets the prompt's mnemonic move focus to the control.
  label->setBuddy(control);
  if (beside) {
    auto* pair = new QHBoxLayout;
    pair->addWidget(control);
    pair->addWidget(beside);
    pair->addStretch(1);
    into->addRow(label, pair);
  } else {
    into->addRow(label, control);
  }
  return label;
}

QLineEdit* UpdateForm::addEntry(const std::string& prompt, const std::string& control, int field,
                                const std::string& picture, const std::string& tip,
                                QFormLayout* into) {
  QLineEdit* e = bindEntry(control, field, picture);
  if (!tip.empty())
    e->setToolTip(QString::fromStdString(tip));
  addRow(prompt, e, nullptr, into);
  return e;
}

// Lookups run in the order they were added, so a later one's fillKey may use an earlier one's
// record.
void UpdateForm::addLookup(FileManager& file, int key, int codeField,
                           std::function<void()> fillKey) {
  auto l = std::make_unique<Lookup>();
  l->file = &file;
  l->key = key;
  l->codeField = codeField;
  l->fillKey = std::move(fillKey);
  m_lookups.push_back(std::move(l));
}

// ---- the request ----

bool UpdateForm::init() {
  // Whatever ends the form before OK has written cancels it.
  setResponse(RequestCancelled);
  const BYTE req = request();
  if (req == DeleteRecord) {
    // Only when the form was opened rather than run: delete, then end without being seen.
    BYTE response = removeRecord();
    setAttribute(Qt::WA_DontShowOnScreen);
    // Queued so that finish() runs after init() has returned.
    QMetaObject::invokeMethod(
        this,
        [this, response] {
          m_done = true;
          finish(response);
        },
        Qt::QueuedConnection);
    return true;
  }
  // Requests other than insert, change and view fail init.
  if (req != InsertRecord && req != ChangeRecord && req != ViewRecord)
    return false;
  if (m_file.open() != Level::Benign)
    return false;
  m_opened = true;
  // The caller's record state is saved so release() can put it back if nothing is written.
  m_saved = m_file.saveState();
  for (auto& l : m_lookups)
    l->opened = l->file->open() == Level::Benign;
  if (req == InsertRecord) {
    if (m_file.primeRecord() != Level::Benign)
      return false;
    // Marked so that an abandoned insert gives its auto-increment number back in release().
    m_primed = true;
    primed();
  }

  // A view makes entries read-only and other controls disabled, hides OK and makes Cancel the
  // default.
  const bool writes = req != ViewRecord;
  m_ok->setVisible(writes);
  m_ok->setDefault(writes);
  m_cancel->setDefault(!writes);
  // The first field takes the focus; Tab follows the form's rows (the window's layout order).
  QWidget* first = nullptr;
  // Keeps the first focusable widget in binding order, so a form with no editable field focuses
  // OK, or Cancel on a view.
  auto field = [&](QWidget* w) {
    if (!first)
      first = w;
  };
  for (auto& b : m_bindings) {
    switch (b->kind) {
    case Kind::Entry:
      static_cast<QLineEdit*>(b->widget)->setReadOnly(!writes);
      field(b->widget);
      break;
    case Kind::Check:
    case Kind::DropList:
      b->widget->setEnabled(writes);
      field(b->widget);
      break;
    case Kind::Options:
      b->widget->setEnabled(writes);
      for (QAbstractButton* r : b->group->buttons())
        field(r);
      break;
    case Kind::Display:
      break;
    }
  }
  if (writes)
    field(m_ok);
  field(m_cancel);
  // Runs every lookup and shows every binding before focus is set, so the selected text is the
  // record's.
  reset();
  if (first)
    first->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(first))
    e->selectAll();
  adjustSize();
  setMinimumSize(sizeHint());
  // The form's own readiness hook decides the final result.
  return formReady();
}

void UpdateForm::kill() {
  dropFieldCheck();
  release();
}

// Any earlier wrap is dropped first, so checks never nest. The given check runs before the file's
// own validator and stops at its first level other than Benign.
void UpdateForm::checkFieldsFirst(FieldCheck check) {
  dropFieldCheck();
  m_fileChecks = m_file.VALIDATEFIELDSERVER;
  m_checking = true;
  m_file.VALIDATEFIELDSERVER = [check = std::move(check),
                                own = m_fileChecks](FileManager& f, int field, bool handleErrors) {
    if (Level l = check(f, field, handleErrors); l != Level::Benign)
      return l;
    return own ? own(f, field, handleErrors) : Level::Benign;
  };
}

// Puts back the validator that was there before checkFieldsFirst, including an empty one.
void UpdateForm::dropFieldCheck() {
  if (!m_checking)
    return;
  m_file.VALIDATEFIELDSERVER = m_fileChecks;
  m_fileChecks = nullptr;
  m_checking = false;
}

// Runs once. A form that wrote nothing gives back a primed number and restores the caller's
// record. Afterwards the opened lookup files and the form's file are closed.
void UpdateForm::release() {
  if (m_released)
    return;
  m_released = true;
  if (!m_written) {
    // An abandoned new record gives its number back, and the caller gets its record back.
    if (m_primed)
      m_file.cancelAutoInc();
    if (m_opened)
      m_file.restoreState(m_saved);
  }
  for (auto& l : m_lookups)
    if (l->opened)
      l->file->close();
  if (m_opened)
    m_file.close();
}

void UpdateForm::completeForm() {
  const BYTE req = request();
  // Does nothing once the form has ended, or for a view or delete.
  if (m_done || (req != InsertRecord && req != ChangeRecord))
    return;
  for (auto& b : m_bindings) {
    // Entries whose text already matches the buffer are skipped, so an unchanged number is not
    // reparsed; checks, options and lists are always taken.
    if (b->file != &m_file || b->kind == Kind::Display || holdsWhatItShows(*b))
      continue;
    if (!take(*b)) {
      refuse(*b, true);
      return;
    }
  }
  // Redisplays every binding after all values have been taken and before any field is validated.
  refresh();
  std::vector<int> checked;
  for (auto& b : m_bindings) {
    // Several controls may share a field, but each field is validated only once.
    if (b->file != &m_file || b->kind == Kind::Display ||
        std::find(checked.begin(), checked.end(), b->field) != checked.end())
      continue;
    checked.push_back(b->field);
    // validateField numbers fields from 1, while bindings count from 0.
    if (m_file.validateField(b->field + 1) != Level::Benign) {
      refresh();
      focusOn(*b);
      return;
    }
  }
  // Rules are tried in order; only the first one that refuses is reported, and focus goes to the
  // first binding of its field.
  for (const RecordRule& rule : m_recordChecks) {
    std::optional<std::string> refused = rule.check(m_file.buffer());
    if (!refused)
      continue;
    if (UserPort* port = session().userPort())
      port->message(*refused, productTitle(), Icon::Exclamation, ButtonOk, ButtonOk);
    for (auto& b : m_bindings)
      if (b->file == &m_file && b->field == rule.field) {
        focusOn(*b);
        break;
      }
    return;
  }
  // A record changed on file meanwhile shows what is stored now while the message is up.
  Level l = req == InsertRecord ? m_file.insert()
                                : session().relation(m_file.desc()).update({}, [this] { reset(); });
  if (l != Level::Benign) {
    // The message has been shown; a rule may have put a field back, or the record changed on
    // file and the buffer holds what is stored now: show it, descriptions included.
    reset();
    return;
  }
  m_written = true;
  std::vector<char>& history = historyOf(session(), m_file.desc(), identity().procedure);
  // The written record becomes the history that Ctrl+' draws on the next time this form runs in
  // the session.
  std::memcpy(history.data(), m_file.buffer(), m_file.desc().recordSize);
  m_done = true;
  finish(RequestCompleted);
}

void UpdateForm::cancelForm() {
  if (m_done)
    return;
  m_done = true;
  finish(RequestCancelled);
}

// Escape and the window's close box cancel a running form.
void UpdateForm::reject() {
  // Closing the window after the form has ended only hides it.
  if (m_done) {
    ProcedureWindow::reject();
    return;
  }
  cancelForm();
}

// ---- controls and fields ----

void UpdateForm::show(Binding& b) {
  const FileDesc& d = b.file->desc();
  const void* rec = b.file->buffer();
  // Index of the first choice whose value the field holds, or -1 when none matches.
  auto choice = [&] {
    for (std::size_t i = 0; i < b.choices.size(); ++i)
      if (holds(d, rec, b.field, b.choices[i].value))
        return static_cast<int>(i);
    return -1;
  };
  switch (b.kind) {
  case Kind::Entry: {
    auto* e = static_cast<QLineEdit*>(b.widget);
    // What the user typed and the form has not yet taken stays for the user.
    if (e->isModified())
      break;
    QString text = QString::fromStdString(shownText(d, rec, b.field, b.picture));
    if (e->text() != text) {
      e->setText(text);
      // Puts the cursor at the start so a long value shows from its beginning.
      e->setCursorPosition(0);
    }
    break;
  }
  case Kind::Display:
    static_cast<QLabel*>(b.widget)->setText(
        QString::fromStdString(shownText(d, rec, b.field, b.picture)));
    break;
  case Kind::Check:
    static_cast<QCheckBox*>(b.widget)->setChecked(holds(d, rec, b.field, b.on));
    break;
  case Kind::Options: {
    int chosen = choice();
    // An exclusive group cannot show "none chosen" for a value that is not among its choices.
    b.group->setExclusive(false);
    for (QAbstractButton* r : b.group->buttons())
      r->setChecked(b.group->id(r) == chosen);
    b.group->setExclusive(true);
    break;
  }
  case Kind::DropList:
    // An index of -1 leaves the list showing no entry.
    static_cast<QComboBox*>(b.widget)->setCurrentIndex(choice());
    break;
  }
}

bool UpdateForm::take(Binding& b) {
  const FileDesc& d = b.file->desc();
  void* rec = b.file->buffer();
  switch (b.kind) {
  case Kind::Entry: {
    auto* e = static_cast<QLineEdit*>(b.widget);
    // Example: limits 1..12 and "13" typed: the text is refused and the field is left as it was.
    if (b.limits) {
      const std::optional<std::int64_t> n = parseNumber(b.picture, e->text().toStdString(), 0);
      if (n && (*n < b.limits->low || *n > b.limits->high))
        return false;
    }
    if (!typedInto(d, rec, b.field, b.picture, e->text().toStdString()))
      return false;
    e->setModified(false);
    return true;
  }
  case Kind::Check:
    return setFieldText(d, rec, b.field,
                        static_cast<QCheckBox*>(b.widget)->isChecked() ? b.on : b.off);
  case Kind::Options: {
    int id = b.group->checkedId();
    // No radio checked leaves the field unchanged and counts as taken.
    return id < 0 || setFieldText(d, rec, b.field, b.choices[id].value);
  }
  case Kind::DropList: {
    auto* c = static_cast<QComboBox*>(b.widget);
    int i = c->currentIndex();
    // What is typed into an editable list counts only when it names one of the entries.
    if (c->isEditable()) {
      const QString typed = c->currentText().trimmed();
      if (typed.isEmpty())
        return true;
      // MatchFixedString matches case-insensitively, and the list then moves to the entry found.
      i = c->findText(typed, Qt::MatchFixedString);
      if (i < 0) {
        if (UserPort* port = session().userPort())
          port->message(QString::fromStdString(b.unlisted).arg(typed).toStdString(),
                        b.unlistedCaption.empty() ? productTitle() : b.unlistedCaption,
                        Icon::Exclamation);
        return false;
      }
      if (i != c->currentIndex())
        c->setCurrentIndex(i);
    }
    // A non-editable list with nothing selected leaves the field as it is.
    return i < 0 || setFieldText(d, rec, b.field, b.choices[i].value);
  }
  case Kind::Display:
    break;
  }
  return true;
}

// Only entries can hold what they show. Read-only or disabled entries always do. Text entries
// otherwise never do, so they are always taken.
bool UpdateForm::holdsWhatItShows(const Binding& b) const {
  if (b.kind != Kind::Entry)
    return false;
  const auto* e = static_cast<const QLineEdit*>(b.widget);
  if (!e->isEnabled() || e->isReadOnly())
    return true;
  const FileDesc& d = b.file->desc();
  return !isText(d.fields[b.field]) && !e->isModified() &&
         e->text().toStdString() == shownText(d, b.file->buffer(), b.field, b.picture);
}

void UpdateForm::limitNumber(QLineEdit* entry, std::int64_t low, std::int64_t high) {
  if (Binding* b = bindingOf(entry))
    b->limits = NumberLimits{low, high};
}

// The value before the edit is kept so that changed() runs only when the field really differs;
// retyping the same number does not rerun lookups.
void UpdateForm::userChanged(Binding& b) {
  if (m_done || request() == ViewRecord)
    return;
  const FileDesc& d = b.file->desc();
  FieldValue before = getField(d, b.file->buffer(), b.field);
  if (!take(b)) {
    // Left for Cancel: the form ends without the value, and there is nothing to refuse.
    if (m_cancel && QApplication::focusWidget() == m_cancel)
      return;
    // The text stays for the user to correct; the field keeps its value.
    refuse(b, false);
    return;
  }
  show(b);
  if (getField(d, b.file->buffer(), b.field) != before)
    changed(b);
}

// Dates and non-text entries other than times get their own messages, with the limits passed for
// numbers. Anything else only beeps, and it takes focus only when OK found it.
void UpdateForm::refuse(Binding& b, bool onOk) {
  if (b.kind == Kind::Entry && b.picture.kind == Picture::Kind::Date) {
    refuseDate(session(), static_cast<QLineEdit*>(b.widget), b.picture);
    return;
  }
  // A number the field cannot hold is told, naming the field, as a date is.
  const FieldDesc& f = b.file->desc().fields[b.field];
  if (b.kind == Kind::Entry && !isText(f) && b.picture.kind != Picture::Kind::Time) {
    refuseNumber(session(), static_cast<QLineEdit*>(b.widget), f, b.picture, nameOfField(b.widget),
                 b.limits);
    return;
  }
  QApplication::beep();
  if (onOk)
    focusOn(b);
}

std::string UpdateForm::nameOfField(const QWidget* control) const {
  return fieldName(control);
}

// The field-accepted hook runs first, then the lookups keyed on this field, then every control is
// redisplayed.
void UpdateForm::changed(Binding& b) {
  fieldAccepted(b.field);
  runLookups(b.field);
  refresh();
}

// -1 runs every lookup. A lookup with a negative codeField runs on any change, and one whose fetch
// fails is cleared so its displays show blank.
void UpdateForm::runLookups(int changedField) {
  for (auto& l : m_lookups) {
    if (changedField >= 0 && l->codeField >= 0 && l->codeField != changedField)
      continue;
    if (l->fillKey)
      l->fillKey();
    if (l->file->tryFetch(l->key) != Level::Benign)
      clearRecord(l->file->desc(), l->file->buffer());
  }
}

void UpdateForm::reset() {
  runLookups(-1);
  refresh();
}

void UpdateForm::refresh() {
  for (auto& b : m_bindings)
    show(*b);
}

void UpdateForm::focusOn(Binding& b) {
  QWidget* w = b.widget;
  // For an options group, focus goes to the checked radio, or to the first one when none is
  // checked.
  if (b.group && !b.group->buttons().isEmpty())
    w = b.group->checkedButton() ? b.group->checkedButton() : b.group->buttons().front();
  w->setFocus(Qt::OtherFocusReason);
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->selectAll();
}

void UpdateForm::putBackHistory(Binding& b) {
  // Only entries on the form's own file are restored, and only while the form runs in a writing
  // mode with field history on.
  if (m_done || request() == ViewRecord || !m_historyFields || !b.history ||
      b.kind != Kind::Entry || b.file != &m_file)
    return;
  const FileDesc& d = m_file.desc();
  std::vector<char>& history = historyOf(session(), d, identity().procedure);
  setField(d, m_file.buffer(), b.field, getField(d, history.data(), b.field));
  // Cleared so that show() replaces the text with the restored value instead of keeping the user's
  // typing.
  static_cast<QLineEdit*>(b.widget)->setModified(false);
  show(b);
  changed(b);
  static_cast<QLineEdit*>(b.widget)->selectAll();
}

bool UpdateForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // The field-history key: Ctrl with the quote key.
    if (key->key() == Qt::Key_Apostrophe && (key->modifiers() & Qt::ControlModifier)) {
      if (Binding* b = bindingOf(qobject_cast<QWidget*>(watched))) {
        putBackHistory(*b);
        return true;
      }
    }
  }
  return ProcedureWindow::eventFilter(watched, event);
}

} // namespace ptl
