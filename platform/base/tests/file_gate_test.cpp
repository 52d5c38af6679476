// The one gate every open outside the record layer passes (platform/base/store_files.h) refuses
// what is no file: a pipe, which a read or write would wait on until someone writes to it, a
// folder and a device, under their own names or through a link, in the user's language, before
// anything is opened or waited on; what reads or writes a file through the gate then neither hangs
// nor changes it.
#include "platform/base/ini_file.h"
#include "platform/base/replacing_file.h"
#include "platform/base/store_files.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/base/user_language.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ptl {
namespace {

namespace fs = std::filesystem;

TEST(FileGate, WhatIsNoFileIsRefusedBeforeAnythingOpensOrWaitsOnIt) {
  test::TempDir dir{"ptl-file-gate"};
  const fs::path pipe = dir.path() / "scale.txt";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_directories(dir.path() / "Ptl.Zip");
  fs::create_symlink(pipe, dir.path() / "PTLAPP.INI");
  const struct Case {
    fs::path path;
    int language;
    std::string told;
  } cases[] = {
      {pipe, kEnglish,
       pipe.string() + " is not a file that can be read or written: it is a folder, a pipe or a "
                       "device.|Choose another file."},
      {dir.path() / "Ptl.Zip", kEnglish,
       (dir.path() / "Ptl.Zip").string() +
           " is not a file that can be read or written: it is a folder, a pipe or a device.|Choose "
           "another file."},
      {dir.path() / "PTLAPP.INI", kAfrikaans,
       (dir.path() / "PTLAPP.INI").string() +
           " is nie 'n lêer wat gelees of geskryf kan word nie: dit is 'n vouer, 'n pyp of 'n "
           "toestel.|Kies 'n ander lêer."},
      {"/dev/zero", kAfrikaans,
       "/dev/zero is nie 'n lêer wat gelees of geskryf kan word nie: dit is 'n vouer, 'n pyp of "
       "'n toestel.|Kies 'n ander lêer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    tellUserLanguage(c.language);
    const fs::file_type was = fs::symlink_status(c.path).type();
    const std::optional<GateRefusal> refused = gateRefusal(c.path.string());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, GateRefusal::Kind::NotAFile);
    EXPECT_EQ(refused->text, c.told);
    // Each way in gives the one refusal, and none waits.
    const GatedRead read = readThroughGate(c.path.string());
    EXPECT_FALSE(read.bytes);
    EXPECT_EQ(read.outcome(), Attempt::refusedWith(c.told));
    const GatedFile written = GatedFile::open(c.path.string(), O_WRONLY | O_TRUNC);
    EXPECT_FALSE(written.isOpen());
    EXPECT_EQ(written.refusedAs(), GateRefusal::Kind::NotAFile);
    ReplacingFile document(c.path.string());
    EXPECT_EQ(document.create(), Attempt::refusedWith(c.told));
    // A settings file that cannot be read is never written over.
    IniFile settings(c.path.string());
    EXPECT_EQ(settings.get("USER", "LastUsed", "none"), "none");
    EXPECT_FALSE(settings.put("USER", "LastUsed", "2"));
    EXPECT_EQ(fs::symlink_status(c.path).type(), was);
  }
  tellUserLanguage(kEnglish);

  // A file passes and is read whole; nothing there yet passes, and is told as not there.
  std::ofstream(dir.path() / "weights.txt") << "A1,450\n";
  EXPECT_FALSE(gateRefusal((dir.path() / "weights.txt").string()));
  EXPECT_EQ(readThroughGate((dir.path() / "weights.txt").string()).bytes, "A1,450\n");
  EXPECT_FALSE(gateRefusal((dir.path() / "new.csv").string()));
  const GatedRead missing = readThroughGate((dir.path() / "new.csv").string());
  EXPECT_FALSE(missing.bytes);
  EXPECT_TRUE(missing.refusal.empty());
  EXPECT_EQ(missing.error, ENOENT);
}

// The source text with its comments blanked out (each comment character a space, its line breaks
// kept), so that what is matched is code and every match keeps its line.
std::string withoutComments(const std::string& text) {
  std::string out = text;
  enum class In { Code, Line, Block, Text, Char, Raw } in = In::Code;
  std::string rawEnd;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    const char next = i + 1 < out.size() ? out[i + 1] : '\0';
    switch (in) {
    case In::Code:
      if (c == '/' && next == '/') {
        in = In::Line;
        out[i] = ' ';
      } else if (c == '/' && next == '*') {
        in = In::Block;
        out[i] = ' ';
      } else if (c == 'R' && next == '"' &&
                 (i == 0 || !std::isalnum(static_cast<unsigned char>(out[i - 1])))) {
        const std::size_t open = out.find('(', i + 2);
        if (open == std::string::npos)
          return out;
        rawEnd = ")" + out.substr(i + 2, open - i - 2) + "\"";
        in = In::Raw;
        i = open;
      } else if (c == '"') {
        in = In::Text;
      } else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(out[i - 1])))) {
        in = In::Char; // not a digit separator (1'000)
      }
      break;
    case In::Line:
      if (c == '\n')
        in = In::Code;
      else
        out[i] = ' ';
      break;
    case In::Block:
      if (c == '*' && next == '/') {
        out[i] = out[i + 1] = ' ';
        ++i;
        in = In::Code;
      } else if (c != '\n') {
        out[i] = ' ';
      }
      break;
    case In::Text:
    case In::Char:
      if (c == '\\')
        ++i;
      else if (c == (in == In::Text ? '"' : '\''))
        in = In::Code;
      break;
    case In::Raw:
      if (out.compare(i, rawEnd.size(), rawEnd) == 0) {
        i += rawEnd.size() - 1;
        in = In::Code;
      }
      break;
    }
  }
  return out;
}

// Every way the code could open a file by its name: the system's and C's openers, streams, the
// Qt classes that open what they are given a name of, an image read from or written to a file,
// a copy, a child's standard files, the file a printer or a type guess opens, and the libraries'
// own openers. A call may run over several lines.
struct Opener {
  const char* name;
  const char* pattern;
  std::vector<const char*> words; // a statement that holds none of them is not searched
  const char* unless = nullptr;   // a statement holding this text opens nothing
};
const Opener kOpeners[] = {
    {"open with flags",
     R"((^|[^\w:.>])(::)?(open|openat|open64|creat)\s*\([^;]*\bO_[A-Z]+\b)",
     {"open", "creat"}},
    {"system open", R"((^|[^\w>])::(open|openat|open64|creat)\s*\()", {"::open", "::creat"}},
    {"C file",
     R"(\bf(re)?open\s*\(|\btmpfile\s*\(|\bmk(o)?s?temps?\s*\()",
     {"open", "tmpfile", "mk"}},
    {"stream", R"(\b(i|o)?fstream\b|\b(basic_)?filebuf\b)", {"fstream", "filebuf"}},
    // The program's own resources (":/...") are inside its file.
    {"Qt file",
     R"(\bQ(File|SaveFile|TemporaryFile|LockFile|Settings|ImageReader|ImageWriter|Movie)\b)",
     {"Q"},
     "\":/"},
    {"image file",
     R"(\bQ(Image|Pixmap|Bitmap|Icon|PdfWriter)\b\s*(\w+\s*)?[({]\s*(QString|QStringLiteral|QLatin1String|u?"|[\w.:>-]*(path|Path|file|File|name|Name)\b))"
     R"(|\.(load|save)\s*\(\s*(QString|QStringLiteral|QLatin1String|u?"|[\w.:>-]*(path|Path|file|File)\b))",
     {"Q", "load", "save"},
     "\":/"},
    {"copy", R"(\bcopy_file\s*\(|\b(fs|filesystem)::copy(_symlink)?\s*\()", {"copy"}},
    {"child's file",
     R"(\bsetStandard(Input|Output|Error)File\s*\(|\bposix_spawn_file_actions_addopen\b)",
     {"setStandard", "addopen"}},
    {"printer's file", R"(\bsetOutputFileName\s*\()", {"setOutputFileName"}},
    {"type guessed from content",
     R"(\bmimeTypeFor(File|Url)\s*\()",
     {"mimeTypeFor"},
     "MatchExtension"},
    {"library opener",
     R"(\bzip_open\s*\(|\bworkbook_new(_opt)?\s*\(|\bsqlite3_open)",
     {"zip_open", "workbook_new", "sqlite3_open"}},
};

struct Found {
  std::string file;
  int line;
  std::string text; // the line the match starts on, trimmed
  std::string opener;
};

std::string trimmed(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  const std::size_t e = s.find_last_not_of(" \t\r");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

std::vector<Found> openingsIn(const std::string& file, const std::string& text) {
  const std::string code = withoutComments(text);
  // Searched a statement at a time (up to a ';' or a brace), so a call written over several lines
  // is one piece and no pattern runs from one statement into the next.
  static const std::vector<std::regex> patterns = [] {
    std::vector<std::regex> all;
    for (const Opener& o : kOpeners)
      all.emplace_back(o.pattern);
    return all;
  }();
  std::vector<Found> found;
  std::size_t begin = 0;
  while (begin < code.size()) {
    std::size_t end = code.find_first_of(";{}", begin);
    end = end == std::string::npos ? code.size() : end + 1;
    const std::string piece = code.substr(begin, end - begin);
    for (std::size_t k = 0; k < std::size(kOpeners); ++k) {
      const Opener& o = kOpeners[k];
      if (std::none_of(o.words.begin(), o.words.end(),
                       [&](const char* w) { return piece.find(w) != std::string::npos; }))
        continue;
      if (o.unless && piece.find(o.unless) != std::string::npos)
        continue;
      std::smatch m;
      if (!std::regex_search(piece, m, patterns[k]))
        continue;
      std::size_t at = begin + static_cast<std::size_t>(m.position());
      while (at < code.size() && !std::isalnum(static_cast<unsigned char>(code[at])) &&
             code[at] != ':' && code[at] != '.')
        ++at; // what stands before the opener belongs to the match
      const std::size_t from =
          code.rfind('\n', at) == std::string::npos ? 0 : code.rfind('\n', at) + 1;
      const std::size_t to = code.find('\n', at);
      // The line as written (its comment included), for the reader and the excuses.
      std::string written = trimmed(std::string_view(text).substr(from, to - from));
      const int line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + at, '\n'));
      if (written.rfind("#include", 0) != 0)
        found.push_back({file, line, std::move(written), o.name});
    }
    begin = end;
  }
  return found;
}

// The guard's own patterns, on lines that open a file and lines that look alike but do not.
TEST(FileGate, TheGuardKnowsEveryWayTheCodeOpensAFile) {
  const char* opening[] = {
      "int fd = ::open(path.c_str(), O_RDONLY);",
      "int fd = open(path.c_str(),\n      O_WRONLY | O_CREAT, 0600);",
      "std::FILE* f = std::fopen(name, \"rb\");",
      "std::ifstream in(path);",
      "std::filebuf buffer;",
      "QFile f(path);",
      "QImageReader reader(path);",
      "QImage picture(fileName);",
      "QPixmap logo(QStringLiteral(\"/usr/share/logo.png\"));",
      "image.save(targetPath, \"PNG\");",
      "fs::copy_file(from, to);",
      "std::filesystem::copy(from, to);",
      "process.setStandardOutputFile(logFile);",
      "posix_spawn_file_actions_addopen(&actions, 1, \"/tmp/x\", O_WRONLY, 0);",
      "printer.setOutputFileName(name);",
      "db.mimeTypeForFile(info);",
      "sqlite3_open_v2(file.c_str(), &db, flags, nullptr);",
  };
  for (const char* line : opening)
    EXPECT_FALSE(openingsIn("x.cpp", line).empty()) << line;
  const char* notOpening[] = {
      "QPixmap pm(16, 16);",
      "return QIcon(pm);",
      "QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);",
      "m_history.load();",
      "painter.save();",
      "types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);",
      "// std::ifstream in(path);",
      "/* QFile f(path); */",
      "const char* text = \"// not a comment\"; int n = 1'000;",
      "message(\"open the file (O_RDONLY) again\");",
  };
  for (const char* line : notOpening)
    EXPECT_TRUE(openingsIn("x.cpp", line).empty()) << line;
}

// Every open of a file in the programs' sources, their developer's tools and their benchmarks is
// made by the gate (platform/base/store_files.cpp) or the record layer (platform/records): a raw
// open anywhere else is how the programs once dropped their locks on a live store (a link of
// another name closed again) or hung on a pipe. Not read: tests and their helpers (tests/,
// testing/), which make the files the cases need. Any other opening is excused below by its line,
// each with its reason; an excuse that no longer matches a line fails too, so none outlives its
// code.
TEST(FileGate, NoSourceOpensAFileButTheGateAndTheRecordLayer) {
  const fs::path root = PTL_SOURCE_DIR;
  const std::vector<std::string> openers = {
      "platform/base/store_files.cpp", // the gate
      "platform/records/",             // the record layer
  };
  const struct Excused {
    const char* file;
    const char* line; // the line as written, trimmed
    const char* why;
  } excused[] = {
      {"app/shipped_data.cpp", "QFile f(path);",
       "the program's own resources only (a path starting with ':'): a file on the disk is read "
       "through the gate just above"},
      {"platform/reporting/docx_writer.cpp",
       "zip_t* zip = zip_open(out.temporaryPath().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);",
       "the temporary file the gate made (ReplacingFile), which takes the document's name once "
       "whole"},
      {"platform/reporting/xlsx_writer.cpp",
       "workbook_new_opt(out.temporaryPath().c_str(), &options));",
       "the temporary file the gate made, as above"},
      {"platform/base/process.cpp",
       "::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, \"/dev/null\", O_RDONLY, "
       "0);",
       "a child started without input reads the null device, never a file of the user's"},
      {"tools/backup/backup_windows.cpp", "process.setStandardInputFile(QProcess::nullDevice());",
       "the zip program reads the null device, so a question of its own never waits"},
      {"platform/windows/print_dialog.cpp", "p->setOutputFileName(QString());",
       "takes a file away from the printer: the print dialogs print to printers only"},
      // The benchmarks' baselines: the same work done straight on SQLite or stdio, in the
      // benchmark's own temporary folder.
      {"bench/bench_animal_totals.cpp", "sqlite3_open((g_dir / \"pastrel.db\").c_str(), &db);",
       "baseline"},
      {"bench/bench_animal_view_report.cpp", "sqlite3_open((g_dir / \"pastrel.db\").c_str(), &db);",
       "baseline"},
      {"bench/bench_records.cpp", "sqlite3_open((dir / \"raw.db\").c_str(), &db);", "baseline"},
      {"bench/bench_report_model.cpp",
       "sqlite3_open_v2((g_dir / \"pastrel.db\").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);",
       "baseline"},
      {"bench/bench_table_export.cpp", "sqlite3_open((g_dir / \"pastrel.db\").c_str(), &db);",
       "baseline"},
      {"bench/bench_table_export.cpp",
       "std::FILE* out = std::fopen((g_dir / \"raw.txt\").c_str(), \"wb\");", "baseline"},
      {"bench/bench_xlsx_rows.cpp", "std::ifstream in(e.path());",
       "reads the sheets the benchmark wrote, to check them"},
      {"bench/raw_sqlite.h", "sqlite3_open_v2(file.c_str(), &db, flags, nullptr);", "baseline"},
  };
  std::vector<Found> found;
  std::size_t read = 0;
  for (const char* folder : {"app", "platform", "data", "ui", "masters", "transactions", "reports",
                             "tablebrowser", "tools", "lang", "bench"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c"))
        continue;
      const std::string name = fs::relative(entry.path(), root).generic_string();
      if (name.find("/tests/") != std::string::npos || name.find("/testing/") != std::string::npos)
        continue;
      if (std::any_of(openers.begin(), openers.end(), [&](const std::string& o) {
            return o.back() == '/' ? name.rfind(o, 0) == 0 : name == o;
          }))
        continue;
      ++read;
      std::stringstream text;
      text << std::ifstream(entry.path()).rdbuf();
      for (Found& f : openingsIn(name, text.str()))
        found.push_back(std::move(f));
    }
  }
  EXPECT_GT(read, 100u) << "the sources were not found in " << root;
  std::vector<bool> used(std::size(excused), false);
  std::string list;
  for (const Found& f : found) {
    bool ok = false;
    for (std::size_t i = 0; i < std::size(excused); ++i) {
      if (f.file == excused[i].file && f.text == excused[i].line) {
        used[i] = true;
        ok = true;
      }
    }
    if (!ok)
      list += "\n  " + f.file + ":" + std::to_string(f.line) + " (" + f.opener + "): " + f.text;
  }
  EXPECT_TRUE(list.empty()) << "files opened outside the store gate (GatedFile):" << list;
  for (std::size_t i = 0; i < std::size(excused); ++i)
    EXPECT_TRUE(used[i]) << "an excuse no line needs any more: " << excused[i].file << ": "
                         << excused[i].line;
}

} // namespace
} // namespace ptl
