/*
 * Writes a queue to an XML file and reads one back: one element per record, with one child element
 * per non-empty field. Field element names come from the queue's labels through fileFieldName, and
 * a field's number is its position in that list plus one. Import reads the whole file into lines
 * first, then runs a state machine over them line by line. Each tag must therefore start its own
 * line, and a value must sit on the same line as its opening and closing tags.
 */
#include "ui/queue_files.h"
#include "ui/queue_files_shared.h"

#include "platform/base/message_texts.h"
#include "platform/base/text_escape.h"
#include "platform/framework/queue.h"

#include <algorithm>

namespace ptl {

namespace {

constexpr std::string_view kXmlProlog =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
constexpr std::string_view kDefaultEntry = "Entry";

using queue_files::clip;
using queue_files::fileFieldName;
using queue_files::LineSplitter;
using queue_text::lower;

} // namespace

// Fields that are empty after clipping get no element, so an import leaves them as clearBuffer
// left them. No element is indented.
BYTE PROQCLASS::EXPORTTOXML(QueueBase& q, std::string_view rootName, std::string_view fileName,
                            std::string_view entryName) {
  std::string root = clip(rootName);
  std::string entry = clip(entryName);
  if (entry.empty())
    entry = kDefaultEntry;
  // Labels are read from 1 up to the first empty one, so a gap in the labels ends the field list.
  std::vector<std::string> names;
  for (int n = 1; !q.label(n).empty(); ++n)
    names.push_back(fileFieldName(q.label(n)));

  std::vector<std::string> lines{std::string(kXmlProlog), "<" + root + ">"};
  for (std::int64_t i = 0; i < q.records(); ++i) {
    lines.push_back("<" + entry + ">");
    for (std::size_t k = 0; k < names.size(); ++k) {
      std::string v = clip(reflect::value(q.desc(), q.entry(i), static_cast<int>(k) + 1));
      if (!v.empty())
        lines.push_back("<" + names[k] + ">" + escapeXml(v) + "</" + names[k] + ">");
    }
    lines.push_back("</" + entry + ">");
  }
  lines.push_back("</" + root + ">");
  return writeLines(lines, clip(fileName), true);
}

BYTE PROQCLASS::IMPORTFROMXML(std::string_view fileName, QueueBase& q, std::string_view rootName,
                              BYTE append) {
  return importXml(fileName, q, rootName, nullptr, append);
}

BYTE PROQCLASS::IMPORTFROMXML(std::string_view fileName, QueueBase& q, std::string_view rootName,
                              std::string_view entryName, BYTE append) {
  std::string entry = clip(entryName);
  return importXml(fileName, q, rootName, &entry, append);
}

// Without append the queue is emptied before the file is opened. A missing file therefore returns
// 1 with an empty queue, while any other read failure returns 0.
BYTE PROQCLASS::importXml(std::string_view fileName, QueueBase& q, std::string_view rootName,
                          const std::string* entryName, BYTE append) {
  if (!append)
    q.free();
  std::string path = clip(fileName);
  std::vector<std::string> lines;
  LineSplitter splitter("\n");
  auto onLine = [&](std::string_view line) {
    // Drops the carriage return of a CRLF line end so that tags and values compare alike.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.emplace_back(line);
    return true;
  };
  switch (
      readFile(path, {}, [&](std::string_view piece) { return splitter.feed(piece, onLine); })) {
  case ReadOutcome::Missing:
    return 1;
  case ReadOutcome::Done:
    splitter.finish(onLine);
    break;
  default:
    return 0;
  }

  // The overload given an entry name strips leading blanks and tabs from every line and accepts a
  // first line starting with ?xml in any case. The other overload needs the exact prolog that
  // export writes.
  const bool indented = entryName != nullptr;
  const std::string root = clip(rootName);
  const std::string entry = indented ? *entryName : std::string(kDefaultEntry);
  std::vector<std::string> names;
  for (int n = 1; !q.label(n).empty(); ++n)
    names.push_back(fileFieldName(q.label(n)));

  int state = 0; // 0 outside the root, 1 inside it, 2 inside an entry
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (indented)
      line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    // A line is illegal when it is empty, doesn't start with '<', or has no '>' after at least one
    // tag character, as in "<>".
    std::size_t close = line.empty() || line[0] != '<' ? std::string_view::npos : line.find('>');
    if (close == std::string_view::npos || close < 2) {
      showMessage(clip(lines[i]), userText("Illegal"));
      return 0;
    }
    std::string tag(line.substr(1, close - 1));
    std::string_view content;
    // Content is only the text between the tag and its matching closing tag on the same line;
    // otherwise it stays empty.
    if (auto end = line.find("</" + tag + ">", close + 1); end != std::string_view::npos)
      content = line.substr(close + 1, end - close - 1);

    if (i == 0 && (indented ? lower(std::string_view(tag).substr(0, 4)) == "?xml"
                            : "<" + tag + ">" == kXmlProlog))
      continue;

    // Error 1 is a root inside a root, 2 a root closed outside one, 3 an entry outside the root or
    // inside another entry, 4 an entry closed outside one, and 5 any other tag outside an entry.
    // The first error stops the import, and records already added stay.
    int error = 0;
    if (tag == root) {
      if (state == 0)
        state = 1;
      else
        error = 1;
    } else if (tag == "/" + root) {
      if (state == 1)
        state = 0;
      else
        error = 2;
    } else if (tag == entry) {
      if (state == 1) {
        q.clearBuffer();
        state = 2;
      } else {
        error = 3;
      }
    } else if (tag == "/" + entry) {
      if (state == 2) {
        q.add();
        q.clearBuffer();
        state = 1;
      } else {
        error = 4;
      }
    } else if (state == 2) {
      if (!clipped(content).empty()) {
        // The tag is lowercased before matching, and a tag that matches no field is skipped.
        auto it = std::find(names.begin(), names.end(), lower(tag));
        if (it != names.end())
          q.assign(static_cast<int>(it - names.begin()) + 1, unescapeXml(content));
      }
    } else {
      error = 5;
    }
    if (error) {
      showMessage(clip(lines[i]), userText("Err %1", {std::to_string(error)}));
      return 0;
    }
  }
  return 1;
}

} // namespace ptl
