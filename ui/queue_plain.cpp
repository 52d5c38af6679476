/*
 * Writes a queue as fixed-width text lines and reads such lines back. recordImage pads each
 * field's text to its imageWidth and joins the fields into one line, and EXPORTTOASC hands those
 * lines to writeLines. IMPORTFROMASC cuts the file into lines with a LineSplitter on the chosen
 * separator, and setRecordImage slices each line back into fields by the same widths. Both
 * directions depend on imageWidth, so changing a width changes the file layout in both.
 */
#include "ui/queue_files.h"
#include "ui/queue_files_shared.h"

#include "platform/framework/queue.h"

#include <algorithm>

namespace ptl {

namespace {

using queue_files::clip;
using queue_files::LineSplitter;

// How many characters a field takes in a line: texts their width, numbers their widest text.
std::size_t imageWidth(const FieldDesc& f) {
  switch (f.type) {
  case FieldType::String:
  case FieldType::CString:
    return f.width;
  case FieldType::Decimal:
    // Digits plus one, and one more when there are places: 7 digits with 2 places take 9
    // characters, 7 digits with none take 8.
    return f.digits + (f.places > 0 ? 2u : 1u);
  case FieldType::Byte:
    return 3;
  case FieldType::Short:
    return 6;
  case FieldType::UShort:
    return 5;
  case FieldType::Long:
    return 11;
  case FieldType::ULong:
    return 10;
  case FieldType::SReal:
    return 15;
  case FieldType::Real:
    return 24;
  }
  return 0;
}

std::size_t imageWidth(const FileDesc& d) {
  std::size_t w = 0;
  for (const FieldDesc& f : d.fields)
    w += imageWidth(f);
  return w;
}

std::string recordImage(const FileDesc& d, const void* record) {
  std::string line;
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    std::string text = fieldText(d, record, static_cast<int>(i));
    // Text shorter than the width is padded with blanks; longer text is kept whole, so the fields
    // after it start further right.
    text.resize(std::max(text.size(), imageWidth(d.fields[i])), ' ');
    line += text;
  }
  return line;
}

// Lays a line over the fields as recordImage() writes them; what the line does not reach stays
// as it was (cleared).
void setRecordImage(const FileDesc& d, void* record, std::string_view line) {
  std::size_t at = 0;
  // The loop stops at the line's end, so a short line leaves the later fields as the cleared
  // buffer had them.
  for (std::size_t i = 0; i < d.fields.size() && at < line.size(); ++i) {
    const FieldDesc& f = d.fields[i];
    // substr stops at the line's end, so the last field reached may get fewer characters than its
    // width.
    std::string_view part = line.substr(at, imageWidth(f));
    at += part.size();
    if (f.type == FieldType::String || f.type == FieldType::CString)
      setField(d, record, static_cast<int>(i), std::string(part));
    else
      setFieldText(d, record, static_cast<int>(i), part);
  }
}

} // namespace

BYTE PROQCLASS::EXPORTTOASC(QueueBase& q, std::string_view fileName, BYTE clipLines) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(q.records()));
  for (std::int64_t i = 0; i < q.records(); ++i)
    lines.push_back(recordImage(q.desc(), q.entry(i)));
  return writeLines(lines, clip(fileName), clipLines != 0);
}

BYTE PROQCLASS::IMPORTFROMASC(std::string_view fileName, QueueBase& q, BYTE separator) {
  static constexpr std::string_view kSeparators[] = {"\n\r", "\r", "\n", "\t", "|"};
  std::string path = clip(fileName);
  LineSplitter splitter(
      std::string(separator >= 2 && separator <= 6 ? kSeparators[separator - 2] : "\r\n"));
  const std::size_t width = imageWidth(q.desc());
  long lineNo = 0;
  auto onLine = [&](std::string_view line) {
    ++lineNo;
    // Returning false makes the splitter stop, readFile then reports Stopped and the import gives
    // 0; entries added before this line stay in the queue.
    if (line.size() > width) {
      lineTooLong(path, lineNo, static_cast<long>(width));
      return false;
    }
    q.clearBuffer();
    setRecordImage(q.desc(), q.bufferData(), line);
    q.add();
    return true;
  };
  // Runs only once the file has opened, so a missing file leaves the queue's entries as they were.
  auto opened = [&] {
    q.free();
    q.clearBuffer();
  };
  switch (readFile(path, opened,
                   [&](std::string_view piece) { return splitter.feed(piece, onLine); })) {
  case ReadOutcome::Missing:
    return 1;
  case ReadOutcome::Done:
    // Done still needs finish(), which hands over a last line that has no separator after it.
    return splitter.finish(onLine) ? 1 : 0;
  default:
    return 0;
  }
}

} // namespace ptl
