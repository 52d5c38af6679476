/*
 * Lets a user view and change one record in a form. DescribedRecord exposes a data file's record
 * buffer through the EditedRecord calls. PRORECORDEDITCLASS turns the record's layout into a queue
 * of field rows, with one row per element of a dimensioned field. SETFIELD, HIDEFIELD and
 * DISABLEFIELD then adjust those rows by label through a sorted label index. makeForm builds a
 * RecordEditForm from those rows or from a caller's value queue, and EDIT runs it through a form
 * runner. The form stores typed text into the buffer, asks for confirmation, writes through a
 * callback, and on anything but a save puts the buffer back from the copy it took at the start.
 */
#include "tablebrowser/edit/record_editor.h"

#include "platform/base/picture.h"
#include "platform/base/replacing_file.h"
#include "platform/base/text_escape.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "ui/queue_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ptl {

namespace {

std::string lowerCase(std::string_view s) {
  return queue_text::lower(s);
}

// Trims trailing spaces only, so "ab  " gives "ab" and an all-space or empty text gives an empty
// string.
std::string clipText(std::string_view s) {
  auto e = s.find_last_not_of(' ');
  return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Cut before a "|" searched from the second character.
std::string beforeBar(const std::string& label) {
  // Because the search starts at index 1, a bar in the first position is kept: "a|b" gives "a",
  // while "|x" is returned whole.
  auto bar = label.find('|', 1);
  return bar == std::string::npos ? label : label.substr(0, bar);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  // Only the text is lowered, so `prefix` must be passed in lower case; "@D10" then matches "@d".
  return text.size() >= prefix.size() && lowerCase(text.substr(0, prefix.size())) == prefix;
}

// At most `bytes` bytes of a UTF-8 text, never ending inside a character.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes)
    return text;
  std::size_t end = bytes;
  // Steps back over continuation bytes (10xxxxxx) so the cut falls before a lead byte. For "aé" (3
  // bytes) with bytes 2, text[2] is a continuation byte, so end becomes 1 and the result is "a".
  // text[end] is in range because size > bytes here.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end);
}

} // namespace

// ---- the record of a data file ----

std::vector<RecordLayoutField> DescribedRecord::layout() const {
  // One entry per described field, in file order, carrying its label, byte size and offset in the
  // buffer.
  std::vector<RecordLayoutField> out;
  for (std::size_t i = 0; i < m_desc.fields.size(); ++i) {
    const FieldDesc& f = m_desc.fields[i];
    RecordLayoutField l;
    l.label = m_desc.fieldLabel(static_cast<int>(i));
    l.size = f.bytes;
    l.address = f.offset;
    out.push_back(std::move(l));
  }
  return out;
}

std::string DescribedRecord::valueText(int field, int) const {
  // Field numbers arrive 1-based and fieldText takes 0-based. The dimension argument is ignored.
  return fieldText(m_desc, m_buffer, field - 1);
}

Attempt DescribedRecord::storeText(int field, int, std::string_view text,
                                   std::string_view picture) {
  return storeFieldText(m_desc, m_buffer, field - 1, text, picture);
}

std::vector<char> DescribedRecord::bytes() const {
  const char* p = static_cast<const char*>(m_buffer);
  // A copy of the whole buffer, recordSize bytes long, for later restore or differs.
  return std::vector<char>(p, p + m_desc.recordSize);
}

void DescribedRecord::restore(const std::vector<char>& bytes) {
  // A copy of any other size is ignored and the buffer stays as it is.
  if (bytes.size() == m_desc.recordSize)
    std::memcpy(m_buffer, bytes.data(), bytes.size());
}

bool DescribedRecord::differs(const std::vector<char>& copy) const {
  // A copy of the wrong size always counts as different; otherwise the comparison is field by
  // field through sameFields.
  return copy.size() != m_desc.recordSize || !sameFields(m_desc, m_buffer, copy.data());
}

// ---- the form ----

std::optional<std::size_t> RecordEditForm::writeBack(UserPort* port) {
  // Returns the index of the first row whose text the record refused, or nullopt when every row
  // stored or the form has no record.
  if (!m_record || !m_fields)
    return std::nullopt;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RecordEditRow& row = rows[i];
    // FIELDQNO is a 1-based index into the editor's field queue.
    const RECORDFIELDQTYPE& f = (*m_fields)[static_cast<std::size_t>(row.FIELDQNO - 1)];
    // Values the form shows as the buffer holds them are left alone: only edits are stored.
    if (m_record->valueText(f.FIELDNO, f.DIMNO) == row.FIELDVALUE)
      continue;
    if (const Attempt stored = m_record->storeText(f.FIELDNO, f.DIMNO, row.FIELDVALUE, {});
        !stored) {
      showInvalidValue(port, stored);
      // Stops at the first refusal, so rows after it are not stored in this pass.
      return i;
    }
  }
  return std::nullopt;
}

Attempt RecordEditForm::setValue(std::size_t row, std::string_view text) {
  // Out-of-range and disabled rows fail without a message.
  if (row >= rows.size() || rows[row].DISABLED)
    return Attempt::failedQuietly();
  RecordEditRow& r = rows[row];
  // A queue form has no record, so the text is kept as typed without a check.
  if (!m_record || !m_fields) {
    r.FIELDVALUE = std::string(text);
    return Attempt::done();
  }
  const RECORDFIELDQTYPE& f = (*m_fields)[static_cast<std::size_t>(r.FIELDQNO - 1)];
  if (Attempt stored = m_record->storeText(f.FIELDNO, f.DIMNO, text, r.PICTURE); !stored)
    return stored;
  // The row is refreshed from the buffer, so the typed text is replaced by the value as the record
  // formats it.
  r.FIELDVALUE = m_record->valueText(f.FIELDNO, f.DIMNO);
  return Attempt::done();
}

std::optional<BYTE> RecordEditForm::save(UserPort* port) {
  if (m_queue) {
    for (const RecordEditRow& row : rows) {
      // A queue form copies each row back to the entry at its 1-based FIELDQNO; a number outside
      // the queue is skipped.
      auto n = static_cast<std::size_t>(row.FIELDQNO);
      if (n >= 1 && n <= m_queue->size())
        (*m_queue)[n - 1].value = row.FIELDVALUE;
    }
    return kEditSave;
  }
  if (!m_record)
    return kEditNothing;
  // A refused value moves the current row to it and keeps the form open, which is the nullopt
  // result.
  if (auto refused = writeBack(port)) {
    current = *refused;
    return std::nullopt;
  }
  const bool changed = m_record->differs(m_copy);
  // Asks when the record changed and either confirmation is on or cascadeUpdates is 2, because
  // then the user must pick between plain and cascade.
  if (changed && (confirmSave || cascadeUpdates == 2)) {
    std::vector<std::string> buttons;
    if (cascadeUpdates == 0)
      buttons = {"Yes", "No"};
    else if (cascadeUpdates == 1)
      buttons = {"Cascade", "No"};
    else
      buttons = {"Yes", "Cascade", "No"};
    // Without a port the answer is 1, the first button. Button numbers are 1-based, so the last
    // button ("No") equals the button count.
    int n =
        port ? port->choose("Record changed - Save changes", "Confirm", Icon::Question, buttons, 1)
             : 1;
    // "No", or any answer below 1, puts the read copy back and closes without writing.
    if (n < 1 || n >= static_cast<int>(buttons.size())) {
      m_record->restore(m_copy);
      return kEditNothing;
    }
    if (cascadeUpdates == 0)
      return written(kEditSave);
    if (cascadeUpdates == 1)
      return written(kEditCascade);
    // With three buttons, the chosen button number (1 or 2) is passed on as the result.
    return written(static_cast<BYTE>(n));
  }
  // An unchanged record, or a changed one when no question was asked, gives cascadeUpdates + 1 as
  // the result.
  return written(static_cast<BYTE>(cascadeUpdates + 1));
}

std::optional<BYTE> RecordEditForm::written(BYTE result) {
  // Only save and cascade results are written, and only when a write callback is set; any other
  // result passes through unchanged.
  if ((result != kEditSave && result != kEditCascade) || !write)
    return result;
  // Keeps the buffer's values as they were before the write, so the loop below can see which ones
  // the write changed.
  std::vector<std::string> sent;
  if (m_record && m_fields)
    for (const RecordEditRow& row : rows) {
      const RECORDFIELDQTYPE& f = (*m_fields)[static_cast<std::size_t>(row.FIELDQNO - 1)];
      sent.push_back(m_record->valueText(f.FIELDNO, f.DIMNO));
    }
  // The callback calls showStored once the write lands, which refreshes the rows and the copy.
  if (write(result, [this] { showStored(); }))
    return result;
  // Not written (a key already on file, a parent not on file, the store away): the form keeps
  // what was typed, for the user to put right or cancel; but a linking field that the relation
  // rules put back to its value, as their message says, shows that value.
  for (std::size_t i = 0; i < sent.size(); ++i) {
    const RECORDFIELDQTYPE& f = (*m_fields)[static_cast<std::size_t>(rows[i].FIELDQNO - 1)];
    if (std::string now = m_record->valueText(f.FIELDNO, f.DIMNO); now != sent[i])
      rows[i].FIELDVALUE = std::move(now);
  }
  return std::nullopt;
}

// Shows what was stored and takes a fresh copy, so a later cancel or restore returns to the stored
// record.
void RecordEditForm::showStored() {
  if (!m_record || !m_fields)
    return;
  for (RecordEditRow& row : rows) {
    const RECORDFIELDQTYPE& f = (*m_fields)[static_cast<std::size_t>(row.FIELDQNO - 1)];
    row.FIELDVALUE = m_record->valueText(f.FIELDNO, f.DIMNO);
  }
  m_copy = m_record->bytes();
}

bool RecordEditForm::cancel(UserPort* port) {
  if (!m_record)
    return true;
  if (!readOnly) {
    // Values that could not be stored count as changes, without a message.
    const bool refused = writeBack(nullptr).has_value();
    // Its buttons are the browser's own, as those of "Save changes": English, as its windows.
    if ((refused || m_record->differs(m_copy)) && confirmSave && port &&
        port->choose("Record changed - Discard changes", "Confirm", Icon::Question, {"Yes", "No"},
                     2) != 1)
      return false;
  }
  m_record->restore(m_copy);
  return true;
}

// Names are cut to 80 bytes and values to 1024, both at UTF-8 character boundaries.
std::vector<RecordEditForm::ExportEntry> RecordEditForm::exportEntries() const {
  std::vector<ExportEntry> out;
  for (const RecordEditRow& row : rows)
    out.push_back({cutUtf8(row.FIELDNAME, 80), cutUtf8(row.FIELDVALUE, 1024)});
  return out;
}

std::string RecordEditForm::exportFileName() const {
  // Takes the title after its first dot and joins it with the first row's value. For example,
  // title "dat.Orders" with first value "1042  " gives "Orders_1042".
  std::string base = title;
  if (auto dot = base.find('.'); dot != std::string::npos)
    base = base.substr(dot + 1);
  std::string name = clipText(base) + "_" + clipText(rows.empty() ? "" : rows.front().FIELDVALUE);
  // The name comes from the record's data: it must name one file in the folder the user picks,
  // never a path of its own.
  PROQCLASS::LEGALIZEFILENAME(name);
  // A leading dot or space becomes an underscore, so "..x" becomes "__x".
  while (!name.empty() && (name.front() == '.' || name.front() == ' '))
    name.front() = '_';
  name = cutUtf8(name, 200);
  // A name left empty falls back to "Record".
  return name.empty() ? "Record" : name;
}

// ---- the editor ----

void PRORECORDEDITCLASS::INIT(FileManager& file, int key, std::string description) {
  // The editor owns a DescribedRecord over the file's buffer. A read-only table forces READONLY,
  // and the field queue is built at once, so SETFIELD and related calls can follow.
  m_file = &file;
  m_key = key;
  m_ownRecord = std::make_unique<DescribedRecord>(file.desc(), file.buffer());
  m_record = m_ownRecord.get();
  FILEDESCRIPTION = std::move(description);
  if (isReadOnlyTable(file.desc()))
    READONLY = 1;
  BUILDRECORDFIELDQ(*m_record, m_fields, &m_refs);
}

void PRORECORDEDITCLASS::INIT(EditedRecord& record, std::string description) {
  // m_file is cleared, so EDIT(BYTE) reports "not initialized" after this form of INIT. The
  // caller's record must outlive its use here.
  m_file = nullptr;
  m_ownRecord.reset();
  m_record = &record;
  FILEDESCRIPTION = std::move(description);
  BUILDRECORDFIELDQ(record, m_fields, &m_refs);
}

std::string PRORECORDEDITCLASS::PREFIXREMOVED(const std::string& label) {
  // Drops everything up to and including the first colon, so "CUS:Name" gives "Name"; a label
  // without a colon is kept whole.
  auto colon = label.find(':');
  return colon == std::string::npos ? label : label.substr(colon + 1);
}

void PRORECORDEDITCLASS::message(const std::string& text, const std::string& caption) {
  // Without a port the message is dropped.
  if (m_port)
    m_port->message(text, caption, Icon::Exclamation);
}

void PRORECORDEDITCLASS::BUILDRECORDFIELDQ(const EditedRecord& record, RecordFieldQueue& fields,
                                           FieldRefQueue* refs) {
  fields.clear();
  if (refs)
    refs->clear();
  // Row numbers follow layout positions (FIELDNO is 1-based) until a dimensioned field adds one
  // row per element.
  const std::vector<RecordLayoutField> layout = record.layout();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const RecordLayoutField& lf = layout[i];
    const LONG n = static_cast<LONG>(i + 1);
    RECORDFIELDQTYPE row;
    row.FIELDLABEL = beforeBar(lf.label);
    // The display name is the label without prefix and bar, lowered, with a capital first letter:
    // "CUS:NAME" gives "Name".
    std::string name = lowerCase(PREFIXREMOVED(row.FIELDLABEL));
    if (!name.empty())
      name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    row.ISGROUP = lf.isGroup ? 1 : 0;
    // A field at the same address as the previous one overlays it. The new row points back through
    // SAMEAS, and the last row pushed gets ISOVER, which makeForm skips.
    if (i > 0 && layout[i - 1].address == lf.address) {
      row.SAMEAS = n - 1;
      if (!fields.empty())
        fields.back().ISOVER = n;
    }
    // Zero elements counts as one.
    row.NOOFDIMS = std::max<LONG>(lf.elements, 1);
    if (row.NOOFDIMS < 2) {
      row.FIELDNO = n;
      row.FIELDNAME = name;
      row.DIMNO = 1;
      row.FIELDSIZE = lf.size;
      fields.push_back(std::move(row));
      continue;
    }
    if (lf.isGroup) {
      message("Dimensioned groups not implemented: " + clipText(row.FIELDLABEL),
              "Ignore rest of columns");
      // Building stops here, so the fields after a dimensioned group get no rows.
      break;
    }
    // The suffix is padded to the digit count of the dimension: 12 elements give "Amount_01"
    // through "Amount_12".
    const int width = static_cast<int>(std::log10(static_cast<double>(row.NOOFDIMS))) + 1;
    for (LONG j = 1; j <= row.NOOFDIMS; ++j) {
      RECORDFIELDQTYPE element = row;
      element.FIELDNO = n;
      element.DIMNO = j;
      // Each element gets an equal, integer-divided share of the field's bytes.
      element.FIELDSIZE = lf.size / row.NOOFDIMS;
      std::string digits = std::to_string(j);
      digits.insert(
          0, static_cast<std::size_t>(std::max(0, width - static_cast<int>(digits.size()))), '0');
      element.FIELDNAME = clipText(name) + "_" + digits;
      // Only the first element keeps the overlay marks.
      if (j > 1) {
        element.SAMEAS = 0;
        element.ISOVER = 0;
      }
      fields.push_back(std::move(element));
    }
  }
  if (refs) {
    for (std::size_t i = 0; i < fields.size(); ++i)
      refs->push_back({lowerCase(fields[i].FIELDLABEL), static_cast<LONG>(i + 1)});
    // The sort is stable, so rows sharing a label stay in row order. findRef's lower_bound then
    // lands on the first element of a dimensioned field.
    std::stable_sort(
        refs->begin(), refs->end(),
        [](const FIELDREFQTYPE& a, const FIELDREFQTYPE& b) { return a.FIELDLABEL < b.FIELDLABEL; });
  }
  if (DEBUGON && SHOWQUEUE) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& f : fields)
      rows.push_back(
          {std::to_string(f.FIELDNO), std::to_string(f.DIMNO), f.FIELDLABEL, f.FIELDNAME});
    SHOWQUEUE("RecordFieldQ", rows);
    SHOWQUEUE("FieldRefQ", fieldRefRows());
  }
}

std::string PRORECORDEDITCLASS::DIMSFROMDIMNO(LONG k, LONG d1, LONG d2, LONG d3, LONG d4, LONG& i1,
                                              LONG& i2, LONG& i3, LONG& i4) {
  // Turns a 1-based flat element number into 1-based indexes, with the last dimension varying
  // fastest. m is the position of the last non-zero dimension. With dims 2,3,4 and k 17, p is
  // 12,4,1, giving idx 2, then 4+1-3=2, then 16%4+1=1, so the result is "[2,2,1]".
  const LONG d[4] = {d1, d2, d3, d4};
  int m = 0;
  for (int i = 0; i < 4; ++i)
    if (d[i] != 0)
      m = i + 1;
  LONG idx[4] = {0, 0, 0, 0};
  // With one dimension or none, k is the index itself.
  if (m <= 1) {
    idx[0] = k;
    m = 1;
  } else {
    // p[i]: the product of the dimensions after dimension i (0-based).
    LONG p[4] = {1, 1, 1, 1};
    for (int i = m - 2; i >= 0; --i)
      p[i] = p[i + 1] * d[i + 1];
    idx[0] = (k - 1) / p[0] + 1;
    for (int i = 1; i < m - 1; ++i)
      idx[i] = (k - 1) / p[i] + 1 - ((k - 1) / p[i - 1]) * d[i];
    idx[m - 1] = ((k - 1) % d[m - 1]) + 1;
  }
  i1 = idx[0];
  i2 = idx[1];
  i3 = idx[2];
  i4 = idx[3];
  std::string out = "[";
  for (int i = 0; i < m; ++i)
    out += (i ? "," : "") + std::to_string(idx[i]);
  return out + "]";
}

int PRORECORDEDITCLASS::findRef(const std::string& lowerLabel) const {
  // A binary search over m_refs, which must still be sorted as BUILDRECORDFIELDQ left them. It
  // returns the 1-based row number, or 0 when no row has the label.
  auto it = std::lower_bound(
      m_refs.begin(), m_refs.end(), lowerLabel,
      [](const FIELDREFQTYPE& r, const std::string& label) { return r.FIELDLABEL < label; });
  if (it == m_refs.end() || it->FIELDLABEL != lowerLabel)
    return 0;
  return it->SEQNO;
}

std::vector<std::vector<std::string>> PRORECORDEDITCLASS::fieldRefRows() const {
  std::vector<std::vector<std::string>> rows;
  for (const auto& r : m_refs)
    rows.push_back({r.FIELDLABEL, std::to_string(r.SEQNO)});
  return rows;
}

void PRORECORDEDITCLASS::notInBuffer(const std::string& title) {
  // A label that is not found is reported only when SHOWQUEUE is set, along with the label index.
  if (SHOWQUEUE)
    SHOWQUEUE(title, fieldRefRows());
}

void PRORECORDEDITCLASS::SETFIELD(const std::string& label, const std::string& type,
                                  const std::string& picture, const std::string& externalName,
                                  LONG dim1, LONG dim2, LONG dim3, LONG dim4) {
  // The external name, cut before its bar, is looked up when given; otherwise the label is.
  std::string lookup = clipText(externalName).empty()
                           ? lowerCase(clipText(label))
                           : lowerCase(beforeBar(clipText(externalName)));
  int seq = findRef(lookup);
  if (!seq) {
    notInBuffer("SetField - Label not in buffer - FieldLabel: " + clipText(label));
    return;
  }
  auto first = static_cast<std::size_t>(seq - 1);
  // Applies to as many consecutive rows as the field has elements, starting at the first.
  const LONG count = std::max<LONG>(m_fields[first].NOOFDIMS, 1);
  const std::string upperType = [&] {
    std::string t = clipText(type);
    for (char& c : t)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  }();
  for (LONG j = 0; j < count && first + j < m_fields.size(); ++j) {
    RECORDFIELDQTYPE& row = m_fields[first + j];
    row.FIELDNAME = PREFIXREMOVED(clipText(label));
    if (count > 1) {
      LONG a, b, c, d;
      // Element names gain their indexes, for example "Amt[2,3]".
      row.FIELDNAME += DIMSFROMDIMNO(row.DIMNO, dim1, dim2, dim3, dim4, a, b, c, d);
    }
    row.FIELDTYPE = clipText(type);
    row.FIELDPICTURE = clipText(picture);
    // Only string types and GROUP are marked as string fields; the test ignores case.
    row.ISSTRINGFIELD = (upperType == "STRING" || upperType == "CSTRING" ||
                         upperType == "PSTRING" || upperType == "GROUP")
                            ? 1
                            : 0;
    row.DIM1 = dim1;
    row.DIM2 = dim2;
    row.DIM3 = dim3;
    row.DIM4 = dim4;
  }
}

void PRORECORDEDITCLASS::HIDEALL(BYTE on) {
  for (auto& row : m_fields)
    row.HIDDEN = on;
}

void PRORECORDEDITCLASS::HIDEFIELD(const std::string& label, BYTE on) {
  const std::string lower = lowerCase(clipText(label));
  int seq = findRef(lower);
  if (!seq) {
    notInBuffer("HideField - Label not in buffer - FieldLabel: " + label);
    return;
  }
  // Covers every consecutive row with the same label, so all elements of a dimensioned field are
  // hidden together.
  for (auto i = static_cast<std::size_t>(seq - 1); i < m_fields.size(); ++i) {
    if (lowerCase(clipText(m_fields[i].FIELDLABEL)) != lower)
      break;
    m_fields[i].HIDDEN = on;
  }
}

void PRORECORDEDITCLASS::DISABLEFIELD(const std::string& label, BYTE on) {
  int seq = findRef(lowerCase(clipText(label)));
  if (!seq) {
    notInBuffer("DisableField - Label not in buffer - FieldLabel: " + label);
    return;
  }
  // Only the row found, the first with that label, is changed.
  m_fields[static_cast<std::size_t>(seq - 1)].DISABLED = on;
}

RecordEditForm PRORECORDEDITCLASS::makeForm(EditedRecord* record, const std::string& title,
                                            BYTE rebuild, std::vector<EditQueueEntry>* queue,
                                            RecordEditCall call) {
  const bool readOnly = call.readOnly || READONLY != 0;
  RecordEditForm form;
  form.title = clipText(title);
  form.caption = "Edit " + form.title;
  form.readOnly = readOnly;
  form.confirmSave = CONFIRMSAVE != 0;
  form.gridOn = GRIDON != 0;
  form.lineHeight = LINEHEIGHT;
  // noCascade forces plain saves whatever CASCADEUPDATES holds.
  form.cascadeUpdates = call.noCascade ? BYTE{0} : CASCADEUPDATES;
  form.placement = {XPOS, YPOS, WIDTH, HEIGHT, MAXIMIZED};

  // Rows of up to 255 bytes are edited on one line, up to 4096 in the multi-line control; longer
  // fields are not shown.
  auto sized = [](RecordEditRow& row) {
    // Rows longer than 4096 bytes are dropped; 256 to 4096 bytes use the text control.
    if (row.FIELDLEN >= 4096 + 1)
      return false;
    row.ISTEXT = row.FIELDLEN >= 256 ? 1 : 0;
    return true;
  };
  if (queue) {
    form.m_queue = queue;
    // A queue form gets one STRING row per entry, with FIELDQNO set to the entry's 1-based
    // position.
    for (std::size_t i = 0; i < queue->size(); ++i) {
      const EditQueueEntry& e = (*queue)[i];
      RecordEditRow row;
      row.FIELDNAME = e.name;
      row.FIELDVALUE = e.value;
      row.PICTURE = e.picture;
      row.FIELDTYPE = "STRING";
      row.FIELDQNO = row.FIELDCOLNO = static_cast<LONG>(i + 1);
      row.FIELDLEN = e.length;
      if (sized(row))
        form.rows.push_back(std::move(row));
    }
  } else if (record) {
    form.m_record = record;
    form.m_fields = &m_fields;
    // The copy is taken before any editing; cancel and every non-save restore go back to it.
    form.m_copy = record->bytes();
    if (rebuild)
      BUILDRECORDFIELDQ(*record, m_fields, &m_refs);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
      const RECORDFIELDQTYPE& f = m_fields[i];
      // Hidden, group and overlaid rows do not appear in the form.
      if (f.HIDDEN || f.ISGROUP || f.ISOVER)
        continue;
      RecordEditRow row;
      // In debug mode names are prefixed with their queue row number.
      row.FIELDNAME = DEBUGON ? std::to_string(i + 1) + " " + f.FIELDNAME : f.FIELDNAME;
      row.FIELDVALUE = record->valueText(f.FIELDNO, f.DIMNO);
      row.FIELDCOLNO = f.FIELDNO;
      row.FIELDQNO = static_cast<LONG>(i + 1);
      row.DISABLED = (f.DISABLED || readOnly) ? 1 : 0;
      row.FIELDTYPE = f.FIELDTYPE;
      row.PICTURE = f.FIELDPICTURE;
      row.FIELDLEN = f.FIELDSIZE;
      if (sized(row))
        form.rows.push_back(std::move(row));
    }
  }

  // Date, time and pattern pictures get list styles of their own, shared by equal pictures.
  for (RecordEditRow& row : form.rows) {
    if (!startsWithNoCase(row.PICTURE, "@d") && !startsWithNoCase(row.PICTURE, "@t") &&
        !startsWithNoCase(row.PICTURE, "@p"))
      continue;
    // Pictures are matched exactly, so "@d6" and "@D6" get separate styles even though the prefix
    // test ignores case.
    auto it = std::find_if(form.styles.begin(), form.styles.end(),
                           [&](const auto& s) { return s.STYLEPICTURE == row.PICTURE; });
    if (it != form.styles.end()) {
      row.FIELDSTYLE = it->STYLENO;
      continue;
    }
    // Style numbers start at 4 and stop at 255; past that a row gets no style of its own.
    const LONG next = 4 + static_cast<LONG>(form.styles.size());
    if (next > 255)
      continue;
    form.styles.push_back({next, row.PICTURE});
    row.FIELDSTYLE = next;
  }

  // Number pictures are fitted to the values they must show.
  for (std::size_t i = 0; i < form.rows.size(); ++i) {
    RecordEditRow& row = form.rows[i];
    if (!startsWithNoCase(row.PICTURE, "@n"))
      continue;
    const std::string value = clipText(trimmed(row.FIELDVALUE));
    std::string wider;
    // A value that is not a number is shown with "@s255".
    if (!value.empty() && !Number::parse(value)) {
      wider = "@s255";
    } else if (formatText(row.PICTURE, value).starts_with("#")) {
      // When the formatted value starts with "#", meaning it does not fit, a wider picture is
      // built. For "1234567.5", places is 1 and at is 8, so the width is 8/3+1+1+8 = 12 and the
      // picture is "@n12.1". For "123456", places is 2 and the picture is "@n11.2".
      auto dot = value.rfind('.');
      const std::size_t places = dot == std::string::npos ? 2 : value.size() - dot - 1;
      const std::size_t at = dot == std::string::npos ? value.size() : dot + 1;
      const auto width = static_cast<long>(static_cast<double>(at) / 3 + 1 + places + at);
      wider = "@n" + std::to_string(width) + "." + std::to_string(places);
    }
    if (wider.empty())
      continue;
    form.pictureChanges.push_back(
        {static_cast<LONG>(i + 1), row.FIELDNAME, row.PICTURE, wider, cutUtf8(row.FIELDVALUE, 64)});
    row.PICTURE = wider;
  }
  if (!form.pictureChanges.empty() && SHOWQUEUE) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& c : form.pictureChanges)
      rows.push_back(
          {std::to_string(c.CHANGECOL), c.CHANGENAME, c.PREVPICTURE, c.NEWPICTURE, c.CHANGEVALUE});
    SHOWQUEUE("Pictures changed to fit field size or type", rows);
  }
  return form;
}

BYTE PRORECORDEDITCLASS::EDIT(EditedRecord& record, const std::string& title, BYTE rebuild,
                              std::vector<EditQueueEntry>* queue, RecordEditCall call) {
  // A queue form gets no record, so the buffer is neither edited nor restored.
  RecordEditForm form = makeForm(queue ? nullptr : &record, title, rebuild, queue, call);
  form.write = call.write;
  RecordFormRunner run = RUNFORM;
  // RUNFORM is used first, then the session's default form for file editors; with neither, the
  // result is kEditNothing.
  if (!run && m_file)
    run = m_file->session().service<DefaultRecordForm>().run;
  BYTE result = run ? run(form) : kEditNothing;
  // The placement the form ends with is kept for the next open.
  XPOS = form.placement.x;
  YPOS = form.placement.y;
  WIDTH = form.placement.width;
  HEIGHT = form.placement.height;
  MAXIMIZED = form.placement.maximized;
  // A form closed other than by Save leaves the buffer as it was.
  // A form closed other than by Save leaves the buffer as it was read (or as it was stored, once
  // a save found it changed by another user).
  if (result == kEditNothing && !queue)
    record.restore(form.savedCopy());
  return result;
}

BYTE PRORECORDEDITCLASS::EDIT(BYTE inBuffer) {
  if (!m_file || !m_record) {
    message("Object not initialized", "proRecordEditClass");
    return 0;
  }
  if (!inBuffer) {
    // Fetching needs a valid unique key whose values are already set in the buffer.
    if (m_key < 0 || m_key >= static_cast<int>(m_file->desc().keys.size()) ||
        !m_file->desc().keys[static_cast<std::size_t>(m_key)].unique) {
      message("FileManager Fetch|The key is not unique", "Error proRecordEditClass");
      return 0;
    }
    if (m_file->tryFetch(m_key) != Level::Benign) {
      message("FileManager Fetch|Make sure to set the key values", "Error proRecordEditClass");
      return 0;
    }
  }
  // Saved while the form is open: a save that does not land keeps the form with what was typed.
  RecordWrites writes(*m_file);
  RecordEditCall call;
  // kEditSave writes a plain change and any other written result cascades. isPosted reports
  // whether the change landed.
  call.write = [&writes](BYTE result, const std::function<void()>& showStored) {
    return writes
        .change(result == kEditSave ? WriteRule::Plain : WriteRule::Cascade, showStored)
        .isPosted();
  };
  return EDIT(*m_record, FILEDESCRIPTION, 0, nullptr, std::move(call));
}

Response updateThroughEditor(PRORECORDEDITCLASS& editor, FileManager& file, BYTE request) {
  // Inserts and views edit the file's buffer directly, through a record object that exists only
  // for this call.
  DescribedRecord record(file.desc(), file.buffer());
  if (request == InsertRecord) {
    RecordWrites writes(file);
    // A file that cannot be written gives back the insert and cancels the request.
    if (!writes.writable()) {
      writes.abandonInsert();
      return RequestCancelled;
    }
    // Every row is unhidden for the insert, and the rows stay unhidden for later edits.
    editor.HIDEALL(0);
    // Inserted while the form is open: an insert that does not land (it gives its number back
    // itself) keeps the form with what was typed.
    const BYTE result = editor.EDIT(
        record, "Insert", 0, nullptr,
        {.noCascade = true, .write = [&writes](BYTE, const std::function<void()>&) {
           return writes.insert().isPosted();
         }});
    // A cancelled insert form gives the insert back.
    if (result == kEditNothing) {
      writes.abandonInsert();
      return RequestCancelled;
    }
    return RequestCompleted;
  }
  if (request == ChangeRecord)
    return editor.EDIT(1) != kEditNothing ? RequestCompleted : RequestCancelled;
  // Any other request opens a read-only view and always reports cancelled.
  editor.EDIT(record, editor.FILEDESCRIPTION, 0, nullptr, {.readOnly = true});
  return RequestCancelled;
}

// ---- the one-record export ----

std::string recordExportCsv(const std::vector<RecordEditForm::ExportEntry>& entries) {
  // As the queue class writes a comma-separated file: a column whose every value is a number
  // goes unquoted; every other value is quoted with its quotes doubled.
  bool numericValues = !entries.empty();
  // Every value must be a number for them to go unquoted; an empty list stays quoted, though it
  // writes nothing.
  for (const auto& e : entries)
    numericValues = numericValues && queue_text::isNumber(e.EXPORTVALUE);
  std::string out;
  for (const auto& e : entries) {
    out += quoteCsv(clipText(e.EXPORTNAME)) + ",";
    // Unquoted values are written untrimmed.
    out += numericValues ? e.EXPORTVALUE : quoteCsv(clipText(e.EXPORTVALUE));
    out += "\r\n";
  }
  return out;
}

std::string recordExportXml(const std::vector<RecordEditForm::ExportEntry>& entries) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
  out += "<Record>\r\n";
  for (const auto& e : entries) {
    out += "<Entry>\r\n";
    // An empty name or value omits its element, but the Entry element is always written.
    if (!clipText(e.EXPORTNAME).empty())
      out += "<exportname>" + escapeXml(clipText(e.EXPORTNAME)) + "</exportname>\r\n";
    if (!clipText(e.EXPORTVALUE).empty())
      out += "<exportvalue>" + escapeXml(clipText(e.EXPORTVALUE)) + "</exportvalue>\r\n";
    out += "</Entry>\r\n";
  }
  out += "</Record>\r\n";
  return out;
}

Attempt writeRecordExport(const std::vector<RecordEditForm::ExportEntry>& entries,
                          const std::string& fileName) {
  // ".csv" anywhere in the lowered name selects CSV, so "a.csv.xml" is written as CSV; any other
  // name gets XML.
  const bool csv = lowerCase(fileName).find(".csv") != std::string::npos;
  const std::string bytes = csv ? recordExportCsv(entries) : recordExportXml(entries);
  ReplacingFile file(fileName);
  // Create, write and commit run in order, each only after the previous one succeeded.
  Attempt written = file.create();
  if (written)
    written = file.write(bytes);
  if (written)
    written = file.commit();
  // A refusal is returned as it is; any other failure gets the file name added to its message.
  if (written || written.refusal)
    return written;
  return Attempt::failedWith("Could not write " + fileName + ": " + written.failure);
}

} // namespace ptl
