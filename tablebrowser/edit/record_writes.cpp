/*
 * Carries out the table browser's inserts, changes and deletes of one record, and turns typed text
 * into field values. A typed value is built in a scratch record by fieldValueOfText, so a refused
 * text never touches the caller's record; storeFieldText adds the message that showInvalidValue
 * shows. Each RecordWrites write first checks the read-only labels, then runs inside
 * toldOutsideTheTransaction, which holds the error handler's messages until the transaction has
 * ended. checkParents and checkNoDependents look related records up through findByField and answer
 * in the error handler's levels, which the relation manager's rules take. writeEditedRow and
 * deleteHighlightedRecord are the entry points from a list.
 */
#include "tablebrowser/edit/record_writes.h"
#include "platform/base/fixed_string.h"

#include "data/file_failure.h"
#include "platform/base/picture.h"
#include "platform/base/typed_number.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"
#include "platform/framework/relations.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "tablebrowser/edit/collected_messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace ptl {

namespace {

// Every field type other than the two text types counts as a number, so a field holding a date or
// a time also takes the number paths below.
bool isNumberField(const FieldDesc& f) {
  return f.type != FieldType::String && f.type != FieldType::CString;
}

// Only relations with an update or a remove rule take part in the checks; a relation whose rules
// are both None is never looked at.
bool governed(const Relation& r) {
  return r.update != RelationRule::None || r.remove != RelationRule::None;
}

// A linking field that names no parent: a blank text or a zero number.
bool linksNothing(const FileDesc& d, const void* record, int field) {
  // A blank text or a zero whole number or double counts as no link, so an unfilled linking field
  // never needs a parent.
  FieldValue v = getField(d, record, field);
  if (const auto* s = std::get_if<std::string>(&v))
    return s->empty();
  if (const auto* i = std::get_if<std::int64_t>(&v))
    return *i == 0;
  return std::get<double>(v) == 0.0;
}

// Reads records of `file` whose field `field` holds `value` (as plain text), through the first key
// that starts with that field, or in record order when no key does. `accept` may pass over some.
// Benign with `found` set or not; otherwise the level of the message shown.
Level findByField(FileManager& file, ErrorHandler& errors, int field, const std::string& value,
                  const std::function<bool(const void*)>& accept, bool& found) {
  // found is cleared first, so every early return leaves it false. A Notify from opening the file
  // comes back as Program; any other level that is not benign passes unchanged.
  found = false;
  if (Level l = file.useFile(); l != Level::Benign)
    return l == Level::Notify ? Level::Program : l;
  const FileDesc& d = file.desc();
  // The value is written into a cleared probe record and read back as text, so want is in the same
  // stored form that fieldText gives for each record read below.
  std::vector<char> probe(d.recordSize);
  clearRecord(d, probe.data());
  // A value the field refuses cannot be in any record, so the search ends Benign with found false.
  if (!setFieldText(d, probe.data(), field, value))
    return Level::Benign; // a value the field cannot hold is in no record
  const std::string want = fieldText(d, probe.data(), field);
  // The first key whose leading component is the field is used; key stays -1 when there is none,
  // and the cursor then reads in record order.
  int key = -1;
  for (std::size_t k = 0; k < d.keys.size() && key < 0; ++k)
    if (!d.keys[k].components.empty() && d.keys[k].components.front() == field)
      key = static_cast<int>(k);
  Cursor c(file.table(), key);
  // The one-component range from the probe to the probe limits the scan to keys that start with
  // the wanted value.
  if (key >= 0)
    c.setRange(1, probe.data(), probe.data());
  std::vector<char> rec(d.recordSize);
  for (;;) {
    DbResult got = c.next(rec.data());
    // NotFound is the end of the records: nothing matched.
    if (got.status == DbStatus::NotFound)
      return Level::Benign;
    // Any other read failure is reported; a Benign or Notify answer becomes Program, so the caller
    // stops the write.
    if (!got) {
      Level l = reportReadFailure(errors, d.messageName, got);
      return l == Level::Benign || l == Level::Notify ? Level::Program : l;
    }
    // A key that ignores case finds values that differ in case: they are other values.
    if (fieldText(d, rec.data(), field) != want)
      continue;
    // accept lets the caller pass over matches; checkNoDependents passes the relation's governs
    // test, so only governed children count.
    if (accept && !accept(rec.data()))
      continue;
    found = true;
    return Level::Benign;
  }
}

// The error handler's port comes first, then the session's; when both are null, the browser's own
// messages are not shown.
UserPort* portOf(FileManager& file) {
  if (UserPort* p = file.errors().userPort())
    return p;
  return file.session().userPort();
}

} // namespace

// Every write path checks this before it touches the file; the label is compared with both labels
// ignoring case.
bool isReadOnlyTable(const FileDesc& desc) {
  return sameIgnoringCase(desc.label, "FLW90") || sameIgnoringCase(desc.label, "OVS90");
}

std::optional<FieldValue> fieldValueOfText(const FileDesc& desc, int field, std::string_view text,
                                           std::string_view picture, std::string* problem) {
  // field indexes desc.fields without a range check, so callers must pass a valid index.
  const FieldDesc& f = desc.fields[field];
  auto refuse = [&](const char* what) -> std::optional<FieldValue> {
    if (problem)
      *problem = what;
    return std::nullopt;
  };
  std::vector<char> scratch(desc.recordSize);
  clearRecord(desc, scratch.data());
  // Text fields are never refused here: the text is set and read back as the field holds it.
  if (!isNumberField(f)) {
    setField(desc, scratch.data(), field, std::string(text));
    return getField(desc, scratch.data(), field);
  }
  // With no picture, "@s" is parsed only so that pic exists; all three picture branches also
  // require a non-empty picture, so text without one always goes to the plain branch.
  const Picture pic = Picture::parse(picture.empty() ? std::string_view("@s") : picture);
  bool stored = false;
  if (!picture.empty() && pic.kind == Picture::Kind::Date) {
    auto day = parseDate(pic, text);
    if (!day)
      return refuse("is not a valid date");
    stored = setField(desc, scratch.data(), field, std::int64_t{*day});
  } else if (!picture.empty() && pic.kind == Picture::Kind::Time) {
    auto time = parseTime(pic, text);
    if (!time)
      return refuse("is not a valid time");
    stored = setField(desc, scratch.data(), field, std::int64_t{*time});
  } else if (!picture.empty() && pic.kind == Picture::Kind::Number) {
    // The picture's sign, marks and decimal point are read as the user sees them.
    const bool real = f.type == FieldType::SReal || f.type == FieldType::Real;
    // Decimal fields read with their own places, SReal and Real with the picture's places but at
    // least 6, other number types with 0. A real field gets the parsed value back as a double
    // through Number::scaled with the same places.
    const int places = f.type == FieldType::Decimal ? f.places : real ? std::max(pic.places, 6) : 0;
    auto scaled = parseNumber(pic, text, places);
    if (!scaled)
      return refuse("is not a valid number");
    stored = real
                 ? setField(desc, scratch.data(), field, Number::scaled(*scaled, places).toDouble())
                 : setField(desc, scratch.data(), field, *scaled);
  } else {
    // Without a date, time or number picture, the trimmed text must parse as a Number; an empty
    // text passes this test and goes to setFieldText as it is.
    const std::string plain = trimmed(text);
    if (!plain.empty() && !Number::parse(plain))
      return refuse("is not a valid number");
    stored = setFieldText(desc, scratch.data(), field, plain);
  }
  // A text that parsed but that the field could not take, such as a number too large for it, is
  // refused here.
  if (!stored)
    return refuse("does not fit the field");
  return getField(desc, scratch.data(), field);
}

std::string typedNumberHint(const FileDesc& desc, int field, std::string_view text,
                            std::string_view picture) {
  // Bad indexes and text fields get no hint.
  if (field < 0 || field >= static_cast<int>(desc.fields.size()) ||
      !isNumberField(desc.fields[field]))
    return {};
  return decimalPointHint(Picture::parse(picture.empty() ? std::string_view("@s") : picture), text,
                          false);
}

Attempt storeFieldText(const FileDesc& desc, void* record, int field, std::string_view text,
                       std::string_view picture) {
  std::string problem;
  auto value = fieldValueOfText(desc, field, text, picture, &problem);
  if (value && setField(desc, record, field, *value))
    return Attempt::done();
  // problem stays empty when a value was built but setField on the real record refused it, so a
  // reason is supplied.
  if (problem.empty())
    problem = "does not fit the field";
  const std::string hint = typedNumberHint(desc, field, text, picture);
  // The parts are joined with "|": for " 2,5 " refused in a number field the text reads "2,5" is
  // not a valid number, then the field's label, then the hint line when there is one, then "The
  // field keeps its value."
  return Attempt::failedWith("\"" + std::string(trimmed(text)) + "\" " + problem + " " +
                             desc.fieldLabel(field) + "." + (hint.empty() ? "" : "|" + hint) +
                             "|The field keeps its value.");
}

void showInvalidValue(UserPort* port, const Attempt& stored) {
  // Nothing is shown without a port or for an Attempt whose failure is empty.
  if (port && !stored.failure.empty())
    port->message(stored.failure, "Invalid Value", Icon::Exclamation);
}

RecordWrites::RecordWrites(FileManager& file) : m_file(file) {}

// The refusal is shown here, so callers only return quietly.
bool RecordWrites::writable() {
  if (!isReadOnlyTable(m_file.desc()))
    return true;
  refuseReadOnly();
  return false;
}

Level RecordWrites::toldOutsideTheTransaction(const std::function<Level()>& write) {
  // A fresh collector wraps each run of write; the write's Transaction lives inside write, so it
  // has ended before tell() speaks. A true from tell() runs the whole write again, for instance
  // after a question answered yes.
  for (;;) {
    CollectedMessages collecting(m_file);
    const Level l = write();
    // The write's transaction has ended, committed or rolled back: the user may take their time.
    if (!collecting.tell())
      return l;
  }
}

PostingResult RecordWrites::refuseReadOnly() {
  if (UserPort* port = portOf(m_file))
    port->message("The table " + m_file.desc().label +
                      " is read-only in the browser.|Its records are not changed here.",
                  "Read-only Table", Icon::Exclamation);
  // The message is already shown (or there was no port to show it), so the result carries no text.
  return PostingResult::refusedQuietly();
}

Level RecordWrites::checkParents(const void* record, const void* old) {
  const FileDesc& desc = m_file.desc();
  // Walks every relation and keeps those where this file is the child. A link that names nothing,
  // is unchanged from old, or that governs excludes is skipped; otherwise the parent file must
  // have a record whose parent field holds the same text.
  for (const Relation* r : allRelations()) {
    if (r->child != &desc || !governed(*r))
      continue;
    if (linksNothing(desc, record, r->childField))
      continue;
    const std::string value = fieldText(desc, record, r->childField);
    if (old && fieldText(desc, old, r->childField) == value)
      continue; // a link the write leaves alone is not looked at again
    if (r->governs && !r->governs(record))
      continue;
    bool found = false;
    FileManager& parent = m_file.session().manager(*r->parent);
    if (Level l = findByField(parent, m_file.errors(), r->parentField, value, nullptr, found);
        l != Level::Benign)
      return l;
    if (found)
      continue;
    ErrorHandler::Context c;
    c.file = desc.messageName;
    c.field = desc.fieldLabel(r->childField);
    c.message = r->parent->messageName;
    Level l = m_file.errors().report(Msg::FieldNotInFile, c);
    // A Benign answer to the missing-parent report is raised to User, so the write still stops.
    return l == Level::Benign ? Level::User : l;
  }
  return Level::Benign;
}

Level RecordWrites::checkNoDependents(const void* record, const void* changed,
                                      int* restrictedField) {
  const FileDesc& desc = m_file.desc();
  for (const Relation* r : childRelations(desc)) {
    // Passing changed selects the update rule and skips relations whose parent field is the same
    // in both records; a null changed selects the remove rule.
    const RelationRule rule = changed ? r->update : r->remove;
    if (rule == RelationRule::None)
      continue;
    const std::string value = fieldText(desc, record, r->parentField);
    if (changed && fieldText(desc, changed, r->parentField) == value)
      continue;
    bool found = false;
    FileManager& child = m_file.session().manager(*r->child);
    if (Level l = findByField(child, m_file.errors(), r->childField, value, r->governs, found);
        l != Level::Benign)
      return l;
    if (!found)
      continue;
    // The restricted parent field is handed back so that change() can put its old value back into
    // the buffer.
    if (restrictedField)
      *restrictedField = r->parentField;
    ErrorHandler::Context c;
    c.file = r->child->messageName;
    Level l = m_file.errors().report(changed ? Msg::RestrictUpdate : Msg::RestrictDelete, c);
    return l == Level::Benign ? Level::User : l;
  }
  return Level::Benign;
}

PostingResult RecordWrites::insert() {
  if (isReadOnlyTable(m_file.desc()))
    return refuseReadOnly();
  // The file is opened before the collecting loop, so a failure to open is told at once and never
  // retried.
  if (Level l = m_file.useFile(); l != Level::Benign)
    return toldResult(l);
  return toldResult(toldOutsideTheTransaction([this] {
    Level result = Level::Benign;
    {
      // The inner block closes the Transaction before cancelAutoInc runs and before the collector
      // tells anything. checkParents gets no old record, so every link of the new record is looked
      // up.
      Transaction tx(m_file.database());
      if (!tx.began()) {
        ErrorHandler::Context c;
        c.file = m_file.name();
        c.errorText = tx.began().text;
        result = m_file.errors().report(Msg::AbortTransaction, c);
        if (result == Level::Benign)
          result = Level::Cancel;
      } else if (result = checkParents(m_file.buffer(), nullptr); result == Level::Benign) {
        result = m_file.insert();
        if (result == Level::Benign) {
          if (DbResult r = tx.commit(); !r) {
            ErrorHandler::Context c;
            c.file = m_file.name();
            c.errorText = r.text;
            result = m_file.errors().report(Msg::AddFailed, c);
            if (result == Level::Benign)
              result = Level::Fatal;
          }
        }
      }
    }
    // Any result that is not benign gives the record's number back.
    if (result != Level::Benign)
      m_file.cancelAutoInc();
    return result;
  }));
}

void RecordWrites::abandonInsert() {
  m_file.cancelAutoInc();
}

PostingResult RecordWrites::change(WriteRule rule, const std::function<void()>& showStored) {
  if (isReadOnlyTable(m_file.desc()))
    return refuseReadOnly();
  RelationManager& rm = m_file.session().relation(m_file.desc());
  // Plain checks dependents first, using the record as stored (old) against the buffer; Cascade
  // leaves the children to the relation manager's rules and only checks parents.
  const auto rules = [this, rule](RelationManager&, const std::vector<char>& old) {
    const FileDesc& desc = m_file.desc();
    if (rule == WriteRule::Plain) {
      int restricted = -1;
      if (Level l = checkNoDependents(old.data(), m_file.buffer(), &restricted);
          l != Level::Benign) {
        // As the relation rules do: the restricted linking field goes back to its value.
        if (restricted >= 0)
          setField(desc, m_file.buffer(), restricted, getField(desc, old.data(), restricted));
        return l;
      }
    }
    return checkParents(m_file.buffer(), old.data());
  };
  return toldResult(toldOutsideTheTransaction([&] {
    Level l = rm.update(rules, showStored);
    if (l == Level::Fatal) {
      // A child that could not be written: the rules' run has rolled everything back.
      ErrorHandler::Context c;
      c.file = m_file.name();
      // The report's own level is ignored: the write stays Fatal whatever the user answers.
      c.errorText = m_file.database().lastError().text;
      m_file.errors().report(Msg::PutFailed, c);
    }
    return l;
  }));
}

PostingResult RecordWrites::remove(WriteRule rule) {
  if (isReadOnlyTable(m_file.desc()))
    return refuseReadOnly();
  // Position 0 means no record has been read into the buffer; a Benign answer to that report
  // becomes Program.
  if (m_file.position() == 0) {
    ErrorHandler::Context c;
    c.file = m_file.name();
    c.errorText = "no record has been read";
    Level l = m_file.errors().report(Msg::GetFailed, c);
    return toldResult(l == Level::Benign ? Level::Program : l);
  }
  RelationManager& rm = m_file.session().relation(m_file.desc());
  const auto rules = [this, rule](RelationManager&) {
    // Cascade does no check of its own: the relation manager's rules carry the delete on to the
    // children.
    if (rule == WriteRule::Cascade)
      return Level::Benign;
    // The record as stored, not as the buffer may have been edited meanwhile.
    std::vector<char> stored(m_file.desc().recordSize);
    // A failed read of the stored record stops the delete as Fatal.
    if (!m_file.table().read(m_file.position(), stored.data()))
      return Level::Fatal;
    return checkNoDependents(stored.data(), nullptr, nullptr);
  };
  return toldResult(toldOutsideTheTransaction([&] { return rm.remove(false, rules); }));
}

PostingResult writeEditedRow(FileManager& file, const void* edited, const void* original,
                             std::int64_t position) {
  RecordWrites writes(file);
  if (!writes.writable())
    return PostingResult::refusedQuietly();
  // takeEdits brings the fields that differ into the record as stored now; a Notify answer means
  // the record is gone, which is told here before toldLookUp maps the level.
  const Level read = file.takeEdits(position, edited, original);
  if (read != Level::Benign) {
    // The record went meanwhile (another window deleted it): there is nothing to change.
    if (read == Level::Notify)
      if (UserPort* port = portOf(file))
        port->message("The record is no longer in the " + file.desc().messageName +
                          " file.|The changes are not saved.",
                      "Record Not Found", Icon::Exclamation);
    return toldLookUp(read);
  }
  // A new row is inserted; an existing one is changed plainly, with no showStored callback.
  return position == 0 ? writes.insert() : writes.change(WriteRule::Plain);
}

Response deleteHighlightedRecord(FileManager& file, UserPort* port) {
  RecordWrites writes(file);
  if (!writes.writable())
    return RequestCancelled;
  // The buttons answer 1 (Yes), 2 (Cascade) or 3 (No); without a port the answer is 3, so nothing
  // is deleted.
  const int answer = port ? port->choose("Delete the highlighted record", "Confirm delete",
                                         Icon::Question, {"Yes", "Cascade", "No"}, 3)
                          : 3;
  if (answer != 1 && answer != 2)
    return RequestCancelled;
  return writes.remove(answer == 1 ? WriteRule::Plain : WriteRule::Cascade).isPosted()
             ? RequestCompleted
             : RequestCancelled;
}

} // namespace ptl
