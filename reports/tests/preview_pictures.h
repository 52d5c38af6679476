#pragma once
// What the reports' preview tests share: a report's preview as its user sees it, kept as a
// picture for a person to look at, with the documents the preview saves beside it.

#include "platform/framework/session.h"
#include "platform/reporting/document.h"
#include "platform/reporting/progress.h"
#include "platform/reporting/render.h"
#include "platform/reporting/report.h"
#include "platform/reporting/windows/report_preview_window.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ptl::test {

// The folder the pictures go to: $PTL_ARTIFACT_DIR, else `fallback`.
inline std::filesystem::path artifactFolder(const std::filesystem::path& fallback) {
  const char* out = std::getenv("PTL_ARTIFACT_DIR");
  std::filesystem::path folder = out ? std::filesystem::path(out) : fallback;
  std::filesystem::create_directories(folder);
  return folder;
}

// Keeps a picture of `w` as it stands, named `name`, in the artifacts folder (`fallback` without
// $PTL_ARTIFACT_DIR).
inline void keepPicture(QWidget& w, const std::filesystem::path& fallback,
                        const std::string& name) {
  EXPECT_TRUE(w.grab().save(QString::fromStdString((artifactFolder(fallback) / name).string())));
}

// Which documents to keep beside a picture.
enum class Documents { None, Pdf, All };

// Opens the preview of `doc` maximised, checks that it counts the document's pages, and keeps a
// picture of it named `pictureName` in the artifacts folder (`fallback` without
// $PTL_ARTIFACT_DIR), with the same pages as the documents asked for beside it.
inline void keepPreview(Session& session, const reporting::Document& doc,
                        const std::filesystem::path& fallback, const std::string& pictureName,
                        Documents documents = Documents::Pdf) {
  reporting::ReportPreviewWindow w(session, doc);
  w.setWindowState(Qt::WindowMaximized);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* pages = w.findChild<QLabel*>("?PREVIEW:PAGES");
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->text().toStdString(), std::to_string(doc.pages.size()));

  const std::filesystem::path picture = artifactFolder(fallback) / pictureName;
  QApplication::sendPostedEvents();
  EXPECT_TRUE(w.grab().save(QString::fromStdString(picture.string())));
  const auto beside = [&picture](const char* extension) {
    return std::filesystem::path(picture).replace_extension(extension).string();
  };
  if (documents != Documents::None) {
    EXPECT_EQ(reporting::writePdf(doc, beside(".pdf")), Attempt::done());
  }
  if (documents == Documents::All) {
    EXPECT_EQ(reporting::writeXlsx(doc, beside(".xlsx")), Attempt::done());
    EXPECT_EQ(reporting::writeDocx(doc, beside(".docx")), Attempt::done());
  }
}

// How an item's text is matched: as printed, or with the blanks around it left out.
enum class Blanks { Kept, Trimmed };

// Checks that the first page of `doc` has an item printing each of `firstPage`, then keeps its
// preview as keepPreview does.
inline void checkPreview(Session& session, const reporting::Document& doc,
                         const std::vector<std::string>& firstPage, Blanks blanks,
                         const std::filesystem::path& fallback, const std::string& pictureName,
                         Documents documents) {
  const auto shows = [&](const std::string& text) {
    for (const reporting::Item& item : doc.pages.at(0).items) {
      std::string printed = item.text;
      if (blanks == Blanks::Trimmed) {
        printed.erase(0, printed.find_first_not_of(' '));
        printed.erase(printed.find_last_not_of(' ') + 1);
      }
      if (printed == text)
        return true;
    }
    return false;
  };
  for (const std::string& text : firstPage)
    EXPECT_TRUE(shows(text)) << text;
  keepPreview(session, doc, fallback, pictureName, documents);
}

// A fixture whose tests look at reports' previews: `Base` runs the reports in its session and
// keeps its files in `dir`.
template <class Base, Blanks blanks, Documents documents> class PreviewTest : public Base {
protected:
  // Opens the preview of `report` maximised, checks what its first page says and keeps a picture.
  void preview(const reporting::Report& report, const std::vector<std::string>& firstPage,
               const std::string& pictureName) {
    const auto r = this->run(report);
    ASSERT_EQ(r.outcome, reporting::Outcome::Completed);
    checkPreview(*this->session, r.doc, firstPage, blanks, this->dir / "artifacts", pictureName,
                 documents);
  }
};

} // namespace ptl::test
