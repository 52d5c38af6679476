/*
 * Finds the records of a view whose chosen field matches a search text, and replaces that field's
 * value. Matching compares the field's stored text through findMatches and wildcardMatches.
 * rawValueOfTyped and shownRawValue convert between the stored text and what the user types or
 * sees under a picture. search() steps from match to match with findNext, asking Yes, No, All or
 * Cancel when replacing. Yes writes one record through replaceOne; All passes the rest to
 * replaceAll, which writes every picked match in one transaction and undoes all of them on any
 * failure.
 */
#include "tablebrowser/edit/find_replace.h"

#include "platform/base/fixed_string.h"
#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/read_failure.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "tablebrowser/edit/collected_messages.h"
#include "tablebrowser/edit/record_writes.h"

#include <algorithm>
#include <cctype>

namespace ptl {

namespace {

bool isTextField(const FieldDesc& f) {
  return f.type == FieldType::String || f.type == FieldType::CString;
}

} // namespace

// "*" takes any run of characters and "?" any one, and bytes are compared as they are. On a
// mismatch after a star, the star takes one more character and matching resumes. For "a*c" against
// "abc", "b" fails against "c", the star absorbs "b", and "c" then matches with the whole pattern
// used.
bool wildcardMatches(std::string_view value, std::string_view pattern) {
  // Greedy with backtracking to the last "*": linear for the usual patterns.
  std::size_t v = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (v < value.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == value[v])) {
      ++v;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = v;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      v = ++resume;
    } else {
      return false;
    }
  }
  // Stars left at the pattern's end match the empty rest of the value.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

bool findMatches(std::string_view value, std::string_view findText, BYTE findType,
                 bool caseSensitive) {
  // Both texts are clipped, and for a search ignoring case both are lowered, before any
  // comparison.
  std::string v(clipped(value)), f(clipped(findText));
  if (!caseSensitive) {
    v = lowerAscii(v);
    f = lowerAscii(f);
  }
  // A blank search text looks for blank values: it is in every value, and would match them all.
  if (f.empty())
    return v.empty() && findType <= FindWildcards;
  switch (findType) {
  // A type of 0 compares the whole value, as FindWholeColumn does; any type not listed matches
  // nothing.
  case 0:
  case FindWholeColumn:
    return v == f;
  case FindAnywhere:
    return v.find(f) != std::string::npos;
  case FindWildcards:
    return wildcardMatches(v, f);
  default:
    return false;
  }
}

// Text fields take the typed text clipped. Other fields are parsed under the picture, stored in a
// cleared scratch record and read back with fieldText, so the result is the field's stored text. A
// field out of range, a failed parse, or a value the field cannot hold gives nullopt, plus a
// reason when problem is given.
std::optional<std::string> rawValueOfTyped(const FileDesc& desc, int field, std::string_view typed,
                                           std::string_view picture, std::string* problem) {
  if (field < 0 || field >= static_cast<int>(desc.fields.size())) {
    if (problem)
      *problem = "is for no field";
    return std::nullopt;
  }
  if (isTextField(desc.fields[field]))
    return std::string(clipped(typed));
  auto value = fieldValueOfText(desc, field, typed, picture, problem);
  if (!value)
    return std::nullopt;
  std::vector<char> scratch(desc.recordSize);
  clearRecord(desc, scratch.data());
  if (!setField(desc, scratch.data(), field, *value)) {
    if (problem)
      *problem = "does not fit the field";
    return std::nullopt;
  }
  return fieldText(desc, scratch.data(), field);
}

// The way back from stored text: the text is set into a scratch record and formatted with the
// picture as a number, date or time. The plain clipped text comes back unchanged when the field is
// out of range, the text or picture is empty, the field or picture is text, or the text cannot be
// set.
std::string shownRawValue(const FileDesc& desc, int field, std::string_view raw,
                          std::string_view picture) {
  std::string plain(clipped(raw));
  if (field < 0 || field >= static_cast<int>(desc.fields.size()) || plain.empty() ||
      picture.empty())
    return plain;
  const FieldDesc& f = desc.fields[field];
  const Picture pic = Picture::parse(picture);
  if (isTextField(f) || pic.kind == Picture::Kind::Text)
    return plain;
  std::vector<char> scratch(desc.recordSize);
  clearRecord(desc, scratch.data());
  if (!setFieldText(desc, scratch.data(), field, plain))
    return plain;
  FieldValue v = getField(desc, scratch.data(), field);
  if (auto* d = std::get_if<double>(&v))
    return trimmed(formatNumber(pic, *d));
  const auto i = std::get<std::int64_t>(v);
  if (pic.kind == Picture::Kind::Date)
    return trimmed(formatDate(pic, static_cast<int32_t>(i)));
  if (pic.kind == Picture::Kind::Time)
    return trimmed(formatTime(pic, static_cast<int32_t>(i)));
  return trimmed(formatNumber(pic, i, f.type == FieldType::Decimal ? f.places : 0));
}

FindReplace::FindReplace(FileManager& file, UserPort* port) : m_file(file), m_port(port) {}

bool FindReplace::matches(const void* record, const FindSettings& settings) const {
  const FileDesc& desc = m_file.desc();
  if (settings.field < 0 || settings.field >= static_cast<int>(desc.fields.size()))
    return false;
  return findMatches(fieldText(desc, record, settings.field), settings.FINDSTRING,
                     settings.FINDTYPE, settings.FINDCASE != 0);
}

// Reads the view from the record at `from` (after it with `skipFirst`), calling `found` with the
// position of each match until it returns false. False when `from` could not be read or the view
// could not be read on (reported).
static bool eachMatch(FileManager& file, const ViewCursor& view, std::int64_t from, bool skipFirst,
                      const std::function<bool(const void*)>& test,
                      const std::function<bool(std::int64_t)>& found) {
  // A position of 0 names no record, and the file must be in use before its table is read.
  if (from == 0 || file.useFile() != Level::Benign)
    return false;
  const FileDesc& desc = file.desc();
  std::vector<char> rec(desc.recordSize);
  if (!file.table().read(from, rec.data()))
    return false;
  // The start record counts unless skipFirst is set; found returning false ends the walk with
  // true.
  if (!skipFirst && test(rec.data()) && !found(from))
    return true;
  Cursor c = view();
  c.setBatch(1024);
  // The cursor continues from the start record's place in the view's order, reading in batches of
  // 1024.
  c.seekAfter(rec.data(), from);
  for (;;) {
    DbResult r = c.next(rec.data());
    if (r.status == DbStatus::NotFound)
      return true;
    if (!r) {
      reportReadFailure(file, r);
      return false;
    }
    if (test(rec.data()) && !found(c.position()))
      return true;
  }
}

std::int64_t FindReplace::findNext(const ViewCursor& view, std::int64_t from, bool skipFirst,
                                   const FindSettings& settings) {
  std::int64_t match = 0;
  eachMatch(
      m_file, view, from, skipFirst, [&](const void* r) { return matches(r, settings); },
      [&](std::int64_t position) {
        match = position;
        return false;
      });
  return match;
}

std::string FindReplace::confirmationText(const FindSettings& settings, const FileDesc& desc) {
  return std::string(clipped(settings.fieldName)) + "||Replace: " +
         shownRawValue(desc, settings.field, settings.FINDSTRING, settings.picture) +
         "|With:         " +
         shownRawValue(desc, settings.field, settings.REPLACESTRING, settings.picture);
}

// Builds the replacement value once, before anything is written. For a 10-character text field, a
// 12-character replacement is refused as wider than the field. A value that does not parse is
// refused with fieldValueOfText's reason. Either way the user is told, with a typing hint when one
// exists.
std::optional<FieldValue> FindReplace::replacementValue(const FindSettings& settings) {
  const FileDesc& desc = m_file.desc();
  if (settings.field < 0 || settings.field >= static_cast<int>(desc.fields.size()))
    return std::nullopt;
  const FieldDesc& f = desc.fields[settings.field];
  const std::string text(clipped(settings.REPLACESTRING));
  std::string problem;
  std::optional<FieldValue> value;
  // A text wider than its field would be cut: refused, never written in part.
  if (isTextField(f) && text.size() > f.width)
    problem = "is wider than the field";
  else
    value = fieldValueOfText(desc, settings.field, text, {}, &problem);
  if (value)
    return value;
  const std::string hint = typedNumberHint(desc, settings.field, text);
  if (m_port)
    m_port->message("\"" + text + "\" " + problem + " " + desc.fieldLabel(settings.field) + "." +
                        (hint.empty() ? "" : "|" + hint) + "|Nothing was replaced.",
                    "Invalid Value", Icon::Exclamation);
  return std::nullopt;
}

// Names a record by its primary key's fields, else by the first unique key's, as in "Record Code =
// A1, position 42". With no such key, or an unreadable record, only the position is given.
std::string FindReplace::recordName(std::int64_t position) const {
  const FileDesc& desc = m_file.desc();
  std::vector<char> rec(desc.recordSize);
  std::string values;
  if (m_file.table().read(position, rec.data())) {
    auto key = std::find_if(desc.keys.begin(), desc.keys.end(),
                            [](const KeyDesc& k) { return k.primary; });
    if (key == desc.keys.end())
      key = std::find_if(desc.keys.begin(), desc.keys.end(),
                         [](const KeyDesc& k) { return k.unique; });
    if (key != desc.keys.end())
      for (int f : key->components)
        values += (values.empty() ? "" : ", ") + desc.fieldLabel(f) + " = " +
                  fieldText(desc, rec.data(), f);
  }
  return "Record " + (values.empty() ? "" : values + ", ") + "position " + std::to_string(position);
}

// Rereads the record into the file's buffer, sets the field there and writes it back; on failure,
// why says which step failed.
bool FindReplace::writeOne(std::int64_t position, int field, const FieldValue& value,
                           std::string& why) {
  if (m_file.reget(position) != Level::Benign) {
    why = "the record could not be read";
    return false;
  }
  if (!setField(m_file.desc(), m_file.buffer(), field, value)) {
    why = "the value does not fit " + m_file.desc().fieldLabel(field);
    return false;
  }
  if (!RecordWrites(m_file).change(WriteRule::Plain)) {
    why = "the record was not written";
    return false;
  }
  return true;
}

void FindReplace::tellFailure(const std::string& text) {
  m_failure = text;
  if (m_port)
    m_port->message(text, "Error PUT ThisView", Icon::Exclamation);
}

// The user's messages from the write are collected, not shown. When the write fails and something
// was said, that text replaces writeOne's reason. On failure the record is reread, so the buffer
// holds the stored record again, and the failure is reported under the record's name.
Level FindReplace::replaceOne(std::int64_t position, const FindSettings& settings) {
  m_failure.clear();
  auto value = replacementValue(settings);
  if (!value)
    return Level::User;
  std::string why;
  {
    CollectedMessages collecting(m_file);
    if (!writeOne(position, settings.field, *value, why) && !collecting.text().empty())
      why = collecting.text();
  }
  if (why.empty())
    return Level::Benign;
  m_file.reget(position);
  tellFailure(recordName(position) + ": " + why);
  return Level::User;
}

FindReplace::Result FindReplace::replaceAll(const ViewCursor& view, std::int64_t from,
                                            const FindSettings& settings) {
  m_failure.clear();
  auto value = replacementValue(settings);
  if (!value)
    return {Outcome::Failed, from, 0};
  // The records are picked first: a replaced record that moves on in the view's order is then
  // neither met twice nor missed.
  std::vector<std::int64_t> picked;
  eachMatch(
      m_file, view, from, false, [&](const void* r) { return matches(r, settings); },
      [&](std::int64_t position) {
        picked.push_back(position);
        return true;
      });

  std::string why;
  std::int64_t failedAt = 0, last = 0, written = 0;
  {
    CollectedMessages collecting(m_file);
    // One transaction covers every picked record, so the replacements are committed together or
    // rolled back together.
    Transaction tx(m_file.database());
    if (!tx.began()) {
      why = "The records could not be locked for the replacement: " + tx.began().text;
    } else {
      for (std::int64_t position : picked) {
        // A record changed by someone else since it was picked is left alone when it no longer
        // matches.
        if (m_file.reget(position) == Level::Benign && !matches(m_file.buffer(), settings))
          continue;
        // A record whose reread above failed is not skipped; writeOne tries again, and a second
        // failure ends the run.
        if (!writeOne(position, settings.field, *value, why)) {
          if (!collecting.text().empty())
            why = collecting.text();
          failedAt = position;
          break;
        }
        last = position;
        ++written;
      }
      if (why.empty())
        if (DbResult r = tx.commit(); !r)
          why = "The replacements could not be committed: " + r.text;
    }
    if (!why.empty())
      tx.rollback();
  }
  if (!why.empty()) {
    std::string text = "Nothing was replaced: every change of this run was undone.|";
    // failedAt stays 0 when the lock or the commit failed, and then only the reason is given.
    text += failedAt ? recordName(failedAt) + ": " + why : why;
    tellFailure(text);
    return {Outcome::Failed, from, 0};
  }
  if (written > 0 && m_port)
    m_port->message("Number of records changed: " + std::to_string(written), "Replaced",
                    Icon::Information);
  // Returns the position of the last record written, 0 when none was written, together with the
  // count.
  return {Outcome::Replaced, last, written};
}

// With REPLACE set, the file must be writable and the replacement valid before the search begins.
// At each match the user answers 1 Yes, 2 No, 3 All or 4 Cancel. Yes replaces the record and goes
// on after it, and No goes on unchanged. All replaces this match and every later one through
// replaceAll, adding the earlier Yes count.
FindReplace::Result FindReplace::search(const ViewCursor& view, std::int64_t from, bool skipFirst,
                                        const FindSettings& settings,
                                        const std::function<void(std::int64_t)>& show,
                                        const std::function<void(std::int64_t)>& written) {
  m_failure.clear();
  if (settings.REPLACE) {
    if (!RecordWrites(m_file).writable())
      return {Outcome::Failed, from, 0};
    if (!replacementValue(settings))
      return {Outcome::Failed, from, 0};
  }
  Result result;
  std::int64_t at = from;
  bool skip = skipFirst;
  for (;;) {
    const std::int64_t found = findNext(view, at, skip, settings);
    if (found == 0) {
      result.outcome = Outcome::End;
      return result;
    }
    result.position = found;
    if (!settings.REPLACE) {
      result.outcome = Outcome::Found;
      return result;
    }
    if (show)
      show(found);
    // Without a port the answer is 4, so a replacing search cancels at its first match.
    const int answer = m_port ? m_port->choose(confirmationText(settings, m_file.desc()), "Confirm",
                                               Icon::Question, {"Yes", "No", "All", "Cancel"}, 1)
                              : 4;
    if (answer == 3) {
      Result all = replaceAll(view, found, settings);
      all.replaced += result.replaced;
      return all;
    }
    if (answer != 1 && answer != 2) {
      result.outcome = Outcome::Cancelled;
      return result;
    }
    if (answer == 1) {
      if (replaceOne(found, settings) != Level::Benign) {
        result.outcome = Outcome::Failed;
        return result;
      }
      ++result.replaced;
      // The list follows the record to its place in the order; the search goes on after it.
      if (written)
        written(found);
    }
    // The next search starts at this match and skips it, in the view's order.
    at = found;
    skip = true;
  }
}

} // namespace ptl
