/*
 * Reads the built-in sources of the language file and the type files, and reduces each to a stamp:
 * a CRC-32 written as eight hex digits. An install is due when its stamp differs from the note in
 * the target folder, or when the target table is empty. Any parse error stops both installs.
 * Otherwise the language file and the type files are installed independently, and each note is
 * written only after its own install succeeds, so a failure is retried on the next start. All type
 * rows go through one transaction, which is committed only after every table and language has been
 * written.
 */
#include "app/shipped_data.h"

#include "data/dictionary.h"
#include "data/posting_runner.h"
#include "platform/base/ini_file.h"
#include "platform/base/store_files.h"
#include "platform/framework/error_handler.h"
#include "platform/framework/session.h"
#include "platform/framework/user_port.h"
#include "platform/records/store.h"
#include "ui/control_types.h"
#include "ui/language_install.h"
#include "ui/proutil_class.h"

#include <QDir>
#include <QFile>

#include <cstdio>

// The built-in sources live in the program's resources.
static void initShippedResources() {
  // Registers the resource bundle named shipped, so that paths beginning with ':' resolve;
  // readShippedSources calls this before every read.
  Q_INIT_RESOURCE(shipped);
}

namespace ptl {

namespace {

constexpr const char* kStampFile = "Shipped.ini";
constexpr const char* kStampSection = "Shipped";
constexpr const char* kLanguagePrefix = "PTL";

// The type files of language 1 end in "e", those of language 2 in "a".
constexpr const char* kTypeSuffixes[] = {"e", "a"};

// Reads the CRC as unsigned so that a negative value prints as plain hex digits: -1 gives
// "FFFFFFFF".
std::string hex(std::int32_t crc) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(crc));
  return buf;
}

// On any failure, *ok is false and the text is empty.
std::string readText(const QString& path, bool* ok) {
  // A file on the disk through the store gate; the program's own resources are in its file.
  if (!path.startsWith(':')) {
    GatedRead read = readThroughGate(path.toStdString());
    *ok = read.bytes.has_value();
    return read.bytes ? std::move(*read.bytes) : std::string();
  }
  QFile f(path);
  *ok = f.open(QIODevice::ReadOnly);
  return *ok ? f.readAll().toStdString() : std::string();
}

// An absent note reads as the empty string, which never equals a non-empty stamp, so a folder
// without a note is always due.
std::string stampIn(const std::string& folder, const char* key) {
  return IniFile(folder + "/" + kStampFile).get(kStampSection, key, "");
}

// How many rows a table of a folder's store has; 0 when it cannot be opened.
template <class R> std::int64_t rowsOf(const std::string& diskName) {
  // Failures go to this local handler, so a missing or damaged table is counted without being
  // reported.
  ErrorHandler quiet;
  Session s;
  s.errors = &quiet;
  auto& f = s.access<R>();
  f.setDiskNameSource([diskName] { return diskName; });
  // Probing must not create the file: an absent table fails to open and counts as zero rows, which
  // makes the install due.
  f.CREATE = false;
  if (f.open() != Level::Benign)
    return 0;
  std::int64_t n = f.records();
  f.close();
  return n;
}

// Writes one language's rows of a type file. Transaction types take the shipped text; account
// types are only added when missing. A row whose text another code already has is left out.
template <class R>
bool putTypes(Session& s, const std::string& diskName, const SourceCodeTable& table,
              std::size_t language, std::unique_ptr<Transaction>& transaction, std::string& error) {
  auto& f = s.access<R>();
  // The session's one table object serves each file in turn, so it is closed before being pointed
  // at the next disk name.
  f.close();
  f.setDiskNameSource([diskName] { return diskName; });
  f.CREATE = true;
  if (f.open() != Level::Benign) {
    error = "Open " + diskName + "|" + f.errors().context().errorText;
    return false;
  }
  // Made on the first successful open and shared through the caller's pointer, so every file and
  // language is committed together, after the last.
  if (!transaction) {
    transaction = std::make_unique<Transaction>(f.database());
    if (!transaction->began()) {
      error = "Begin: " + transaction->began().text;
      return false;
    }
  }
  constexpr bool transactionTypes = std::is_same_v<R, FLT90>;
  for (const SourceCode& row : table.rows) {
    // A language the row has no text for, or an empty text, writes nothing for that code.
    if (language >= row.texts.size() || row.texts[language].empty())
      continue;
    f.record.clear();
    if constexpr (transactionTypes) {
      f.record.TrCode = static_cast<BYTE>(row.code);
      // An existing transaction type gets the shipped text only when its own differs, and is never
      // inserted again.
      if (f.tryFetch(FLT90::TrCodeKey) == Level::Benign) {
        if (f.record.Description.str() != row.texts[language]) {
          f.record.Description = row.texts[language];
          f.tryUpdate();
        }
        continue;
      }
      f.record.clear();
      f.record.TrCode = static_cast<BYTE>(row.code);
    } else {
      f.record.AccType = static_cast<BYTE>(row.code);
      // An existing account type is left as it is, text included.
      if (f.tryFetch(FLA90::AccTypeKey) == Level::Benign)
        continue;
      f.record.clear();
      f.record.AccType = static_cast<BYTE>(row.code);
    }
    f.record.Description = row.texts[language];
    f.tryInsert();
  }
  return true;
}

} // namespace

// Files are listed sorted by name, so the same files always concatenate, and stamp, the same way.
// Each file's name goes in before its text, so renaming a language file also changes the stamp.
ShippedSources readShippedSources(const std::string& folder) {
  initShippedResources();
  ShippedSources out;
  const QDir dir(QString::fromStdString(folder));
  const QStringList files = dir.entryList({"*.lang"}, QDir::Files, QDir::Name);
  std::string languageText;
  for (const QString& name : files) {
    bool ok = false;
    const std::string text = readText(dir.filePath(name), &ok);
    const std::string file = name.toStdString();
    // An unreadable types.lang leaves the types stamp empty, so the type files are not due.
    if (!ok) {
      out.errors.push_back(file + ": cannot be read");
      continue;
    }
    std::vector<std::string> errors;
    if (name == "types.lang") {
      out.codeTables = parseCodeTables(text, &errors);
      out.typesStamp = hex(PROUTILCLASS::CRC32STR(text));
    } else if (name == "languages.lang") {
      out.languages = parseLanguages(text, &errors);
      languageText += file + "\n" + text;
    } else {
      LanguageSource s =
          parseLanguageSource(text, QFileInfo(name).completeBaseName().toStdString());
      errors = std::move(s.errors);
      for (SourceStructure& st : s.structures)
        out.structures.push_back(std::move(st));
      languageText += file + "\n" + text;
    }
    for (const std::string& e : errors)
      out.errors.push_back(file + " " + e);
  }
  // The control types belong to the language file: a release that changes them installs it anew.
  for (const ControlTypeEntry& t : qtControlTypes())
    languageText += std::to_string(t.type) + t.name + std::to_string(t.text) +
                    std::to_string(t.message) + std::to_string(t.tip) + "\n";
  // An empty stamp tells installShippedData there is nothing to install.
  if (!languageText.empty())
    out.languageStamp = hex(PROUTILCLASS::CRC32STR(languageText));
  return out;
}

// Each table writes one file per suffix: table FLT90 at language index 1 writes
// "<programDir>/FLT90a". An unknown table name or a failed open returns before the commit.
Attempt installTypeFiles(const std::vector<SourceCodeTable>& tables,
                         const std::string& programDir) {
  ErrorHandler quiet;
  Session s;
  s.errors = &quiet;
  // Made on the first open, ended before the session closes the store.
  std::unique_ptr<Transaction> transaction;
  std::string error;
  for (const SourceCodeTable& table : tables) {
    for (std::size_t language = 0; language < std::size(kTypeSuffixes); ++language) {
      const std::string disk = programDir + "/" + table.name + kTypeSuffixes[language];
      bool ok = false;
      if (table.name == "FLT90")
        ok = putTypes<FLT90>(s, disk, table, language, transaction, error);
      else if (table.name == "FLA90")
        ok = putTypes<FLA90>(s, disk, table, language, transaction, error);
      else
        error = "types.lang: no table " + table.name;
      if (!ok)
        return Attempt::failedWith(error);
    }
  }
  if (transaction) {
    if (DbResult r = transaction->commit(); !r)
      return Attempt::failedWith("Commit: " + r.text);
  }
  return Attempt::done();
}

ShippedInstall installShippedData(const ShippedSources& sources, const std::string& languageFolder,
                                  const std::string& programDir, UserPort* port) {
  ShippedInstall result;
  // Each failure is collected and, when a port is given, also shown to the user at once.
  auto fail = [&](const std::string& what) {
    result.failures.push_back(what);
    if (port)
      port->message(what, productTitle(), Icon::Exclamation);
  };
  // Only the first error is shown, although sources.errors holds all of them.
  if (!sources.errors.empty()) {
    fail("The shipped texts are damaged:|" + sources.errors.front());
    return result;
  }

  // Due when the stamp changed, or when the language folder's PRO100 table has no rows or cannot
  // be opened.
  const bool languageDue =
      !sources.languageStamp.empty() &&
      (stampIn(languageFolder, "LanguageFile") != sources.languageStamp ||
       rowsOf<PRO100>(languageTableName(languageFolder, kLanguagePrefix, "pro100")) == 0);
  if (languageDue) {
    InstallResult r = installLanguageFile(
        languageFolder, kLanguagePrefix,
        shippedLanguageFile(sources.languages, qtControlTypes(), sources.structures));
    if (r.ok) {
      IniFile(languageFolder + "/" + kStampFile)
          .put(kStampSection, "LanguageFile", sources.languageStamp);
      result.languageFile = true;
    } else {
      fail("The language file could not be installed:|" + r.error);
    }
  }

  // Only FLT90e is probed for rows, so an emptied FLA90 or "a" file is reinstalled only when the
  // stamp changes.
  const bool typesDue =
      !sources.typesStamp.empty() && (stampIn(programDir, "TypeFiles") != sources.typesStamp ||
                                      rowsOf<FLT90>(programDir + "/FLT90e") == 0);
  if (typesDue) {
    // The Attempt declared in the condition stays in scope in the else branch, which reads its
    // failure.
    if (const Attempt installed = installTypeFiles(sources.codeTables, programDir)) {
      IniFile(programDir + "/" + kStampFile).put(kStampSection, "TypeFiles", sources.typesStamp);
      result.typeFiles = true;
    } else {
      fail("The transaction and account types could not be installed:|" + installed.failure);
    }
  }
  return result;
}

} // namespace ptl
