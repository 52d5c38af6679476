#include "ui/queue_files.h"
#include "ui/queue_files_shared.h"

#include "platform/base/message_texts.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/expression.h"
#include "platform/framework/file_manager.h"
#include "platform/framework/queue.h"
#include "platform/framework/session.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace ptl {

namespace {

using queue_files::clip;
using queue_text::lower;

// 0 when the file's fields are the queue's first fields, alike in name and kind; -1 when the
// queue has fewer fields; else the 1-based number of the first field that differs.
int layoutMismatch(const FileDesc& file, const FileDesc& queue) {
  if (queue.fields.size() < file.fields.size())
    return -1;
  for (std::size_t i = 0; i < file.fields.size(); ++i) {
    const FieldDesc& a = file.fields[i];
    const FieldDesc& b = queue.fields[i];
    if (lower(a.name) != lower(b.name) || a.type != b.type || a.width != b.width ||
        a.digits != b.digits || a.places != b.places)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

void copyFields(const FileDesc& from, const void* source, const FileDesc& to, void* target,
                std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    setField(to, target, static_cast<int>(i), getField(from, source, static_cast<int>(i)));
}

// Catches the caption of what a file manager reports while it is opened for a copy.
class CaptionPort : public UserPort {
public:
  Button message(const std::string&, const std::string& caption, Icon, unsigned,
                 Button defaultButton) override {
    this->caption = caption;
    return defaultButton;
  }
  int choose(const std::string&, const std::string& caption, Icon, const std::vector<std::string>&,
             int defaultButton) override {
    this->caption = caption;
    return defaultButton;
  }
  bool stop(const std::string&) override { return false; }
  std::string caption;
};

struct OpenOutcome {
  bool ok = false;
  bool openedHere = false;
  bool missing = false;
  bool createFailed = false;
  std::string errorText;
};

// Where the manager finds the file: its disk name, a relative one in the session's data folder.
std::filesystem::path diskPath(FileManager& file) {
  std::filesystem::path disk(clip(file.diskName()));
  std::filesystem::path folder = disk.parent_path();
  if (folder.is_relative())
    folder = std::filesystem::path(file.session().dataDir.empty() ? "." : file.session().dataDir) /
             folder;
  return (folder / disk.filename()).lexically_normal();
}

// Whether a file that is not open is there: as its store tells, or for a text file the folder.
DbStatus storedStatus(FileManager& file) {
  const std::filesystem::path path = diskPath(file);
  if (file.desc().driver == Driver::Text) {
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? DbStatus::Ok : DbStatus::Missing;
  }
  DbResult r;
  std::shared_ptr<Database> db = file.session().database(path.parent_path().string(), &r);
  if (!db)
    return r.status;
  return Table(db, file.desc(), path.filename().string()).check().status;
}

// Opens the file without its own messages, so the copy can report in its words.
OpenOutcome openQuietly(FileManager& file, bool create) {
  OpenOutcome o;
  if (file.opened()) {
    o.ok = true;
    return o;
  }
  CaptionPort port;
  ErrorHandler quiet;
  quiet.setUserPort(&port);
  ErrorHandler& previous = file.errors();
  bool previousCreate = file.CREATE;
  file.setErrorHandler(&quiet);
  file.CREATE = create;
  Level l = file.open();
  file.CREATE = previousCreate;
  file.setErrorHandler(&previous);
  if (l == Level::Benign) {
    o.ok = o.openedHere = true;
    return o;
  }
  ErrorHandler::Context c = quiet.context();
  o.errorText = c.errorText;
  o.createFailed = port.caption == ErrorHandler::entry(Msg::CreateFailed).title;
  // A file that may not be created is missing when the store says so, its folder included.
  o.missing = !create && storedStatus(file) == DbStatus::Missing;
  return o;
}

// Closes a file the copy opened, on every path.
class CloseGuard {
public:
  CloseGuard(FileManager& file, bool active) : m_file(file), m_active(active) {}
  ~CloseGuard() {
    if (m_active)
      m_file.close();
  }
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;

private:
  FileManager& m_file;
  bool m_active;
};

} // namespace

bool PROQCLASS::layoutRefused(const FileDesc& fd, QueueBase& q, const std::string& name) {
  const int m = layoutMismatch(fd, q.desc());
  if (m < 0)
    showMessage(userText("FileQ Size less than %1", {std::to_string(fd.recordBytes())}), name);
  else if (m > 0)
    showMessage(userText("FileQ field %1 (%2) differs from %3 of the file",
                         {std::to_string(m), q.label(m), reflect::label(fd, m)}),
                name);
  return m != 0;
}

BYTE PROQCLASS::COPYTOFILE(FileManager& file, QueueBase& q, BYTE emptyFirst) {
  const FileDesc& fd = file.desc();
  const std::string name = file.name();
  if (layoutRefused(fd, q, name))
    return 0;
  OpenOutcome o = openQuietly(file, true);
  if (!o.ok) {
    showMessage(o.createFailed ? userText("Create File:%1", {o.errorText})
                               : userText("Open File:%1", {o.errorText}),
                name);
    return 0;
  }
  CloseGuard closer(file, o.openedHere);
  const bool text = fd.driver == Driver::Text;

  // Emptying belongs to the transaction, so a copy that fails leaves the file as it was.
  std::optional<Transaction> tx;
  if (!text) {
    tx.emplace(file.database());
    if (!tx->began()) {
      showMessage(userText("Logout:%1", {tx->began().text}), name);
      return 0;
    }
  }
  if (emptyFirst) {
    DbResult r = text ? DbResult{DbStatus::Error, "a text file is not emptied by a copy", 0}
                      : file.table().removeAll();
    if (!r) {
      showMessage(userText("Empty File:%1", {r.text}), name);
      return 0;
    }
  }
  for (std::int64_t i = 0; i < q.records(); ++i) {
    clearRecord(fd, file.buffer());
    copyFields(q.desc(), q.entry(i), fd, file.buffer(), fd.fields.size());
    DbResult r;
    if (text) {
      if (file.tryInsert() != Level::Benign)
        r = {DbStatus::Error, "the line could not be written", 0};
    } else {
      r = file.table().insert(file.buffer());
    }
    if (!r) {
      // "#" would start a comment among the message texts: it stands outside them.
      std::string title =
          "#" + userText("%1 Add File %2 - %3", {std::to_string(i + 1), name, r.text});
      if (showRecord) {
        showRecord(q.desc(), q.entry(i), title);
      } else {
        std::string fields;
        for (int n = 1; !q.label(n).empty(); ++n)
          fields +=
              (n > 1 ? "|" : "") + q.label(n) + ": " + reflect::value(q.desc(), q.entry(i), n);
        showMessage(fields, title, Icon::Exclamation);
      }
      return 0;
    }
  }
  if (tx) {
    if (DbResult r = tx->commit(); !r) {
      showMessage(userText("Commit:%1", {r.text}), name);
      return 0;
    }
  }
  return 1;
}

BYTE PROQCLASS::COPYFROMFILE(FileManager& file, QueueBase& q, BYTE append,
                             std::string_view filter) {
  const FileDesc& fd = file.desc();
  const std::string name = file.name();
  if (layoutRefused(fd, q, name))
    return 0;
  if (!append)
    q.free();
  OpenOutcome o = openQuietly(file, false);
  if (!o.ok) {
    if (o.missing)
      return 1;
    showMessage(userText("Open File:%1", {o.errorText}), name);
    return 0;
  }
  CloseGuard closer(file, o.openedHere);

  // The filter reads the file's record buffer, which each read below fills.
  Scope scope;
  std::optional<Expression> expr;
  const std::string filterText = clip(filter);
  if (!filterText.empty()) {
    scope.bindRecord(fd, file.buffer());
    std::string error;
    expr = Expression::parse(filterText, scope, &error);
    if (!expr) {
      showMessage(error + "|" + filterText, userText("Evaluate Error"), Icon::Exclamation);
      return 0;
    }
  }
  auto take = [&]() {
    if (expr) {
      Value v = expr->evaluate(scope);
      if (v.isError()) {
        showMessage(v.errorText() + "|" + filterText, userText("Evaluate Error"),
                    Icon::Exclamation);
        return false;
      }
      if (!v.truthy())
        return true;
    }
    q.clearBuffer();
    copyFields(fd, file.buffer(), q.desc(), q.bufferData(), fd.fields.size());
    q.add();
    return true;
  };

  if (fd.driver == Driver::Text) {
    file.set();
    while (file.tryNext() == Level::Benign)
      if (!take())
        return 0;
    return 1;
  }
  Cursor cursor(file.table(), -1);
  cursor.toStart();
  for (;;) {
    DbResult r = cursor.next(file.buffer());
    if (!r) {
      if (r.status == DbStatus::NotFound)
        return 1;
      showMessage(userText("Get File:%1", {r.text}), name);
      return 0;
    }
    if (!take())
      return 0;
  }
}

} // namespace ptl
