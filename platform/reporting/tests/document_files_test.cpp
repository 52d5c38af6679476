// The files a saved report leaves: never a read-only file replaced, never a failure without its
// reason.

#include "platform/reporting/render.h"

#include "platform/base/testing/file_size_limit.h"
#include "platform/base/testing/temp_dir.h"
#include "platform/reporting/tests/font_app_fixture.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ptl::reporting {
namespace {

namespace fs = std::filesystem;

// Enough lines that every kind of document is larger than the limit the tests set.
Document lines() {
  Document doc;
  doc.title = "Lines";
  doc.procedureName = "PrnLines";
  Page page;
  for (int n = 0; n < 60; ++n) {
    Item item;
    item.rect = {1000, 500 + n * 170, 6000, 170};
    item.text = "Line " + std::to_string(n) + " of a report saved by a clerk";
    item.line = n;
    page.items.push_back(item);
  }
  doc.pages.push_back(page);
  return doc;
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> filesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DocumentFiles : public FontAppTest {
protected:
  test::TempDir dir{"ptl-documents"};
};

using Writer = Attempt (*)(const Document&, const std::string&);
const struct {
  Writer write;
  const char* name;
} kWriters[] = {
    {writePdf, "PrnLines.pdf"}, {writeXlsx, "PrnLines.xlsx"}, {writeDocx, "PrnLines.docx"}};

// A file the user has made read-only is left as it is, and the message says why.
TEST_F(DocumentFiles, AReadOnlyFileIsNeverReplaced) {
  const Document doc = lines();
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path target = dir / w.name;
    { std::ofstream(target, std::ios::binary) << "the user's copy"; }
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(w.write(doc, target.string()),
              Attempt::failedWith("The document " + target.string() +
                                  " could not be written: the file is read-only."));
    EXPECT_EQ(contents(target), "the user's copy");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::group_read);

    // Writable, it is replaced and keeps the permissions the user gave it.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(w.write(doc, target.string()), Attempt::done());
    EXPECT_NE(contents(target), "the user's copy");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_EQ(filesIn(dir.path()),
            (std::vector<std::string>{"PrnLines.docx", "PrnLines.pdf", "PrnLines.xlsx"}));
}

// The system refuses the writes (here the file-size limit; a full disk the same way): the
// message gives the system's reason, and the older document stays as it was.
TEST_F(DocumentFiles, AFailedWriteSaysWhyInTheSystemsWords) {
  const Document doc = lines();
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path target = dir / w.name;
    { std::ofstream(target, std::ios::binary) << "the older document"; }
    Attempt written;
    {
      test::FileSizeLimit limit(512);
      written = w.write(doc, target.string());
    }
    EXPECT_FALSE(written);
    const std::string& message = written.failure;
    EXPECT_NE(message.find("The document " + target.string() + " could not be written: "),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(contents(target), "the older document");
  }
  EXPECT_EQ(filesIn(dir.path()),
            (std::vector<std::string>{"PrnLines.docx", "PrnLines.pdf", "PrnLines.xlsx"}));
}

} // namespace
} // namespace ptl::reporting
