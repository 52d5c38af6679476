// The backup program's folder dialog in the user's language, Qt's own words included.
#include "platform/base/user_language.h"
#include "platform/windows/dialog_translator.h"
#include "platform/windows/window_services.h"
#include "tools/backup/backup_windows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ptl {
namespace {

// Its places, its list's headings and its file types, as the program shows them once it has
// installed the dialogs' translator at its start.
TEST(BackupFolderDialog, SpeaksTheUsersLanguageWithQtsOwnWords) {
  tellUserLanguage(kAfrikaans);
  installDialogTranslator();
  QStringList shown;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d)
      return;
    for (QHeaderView* h : d->findChildren<QHeaderView*>())
      for (int c = 0; c < h->model()->columnCount(); ++c)
        shown << h->model()->headerData(c, Qt::Horizontal).toString();
    if (auto* places = d->findChild<QAbstractItemView*>("sidebar");
        places && places->model()->rowCount() > 0)
      shown << places->model()->index(0, 0).data().toString();
    if (auto* types = d->findChild<QLabel*>("fileTypeLabel"))
      shown << types->text();
    if (const char* out = std::getenv("PTL_ARTIFACT_DIR"))
      d->grab().save(QString(out) + "/afrikaans_backup_folder.png");
    d->reject();
  });
  chooseFolder(nullptr);
  tellUserLanguage(kEnglish);
  const std::string all = shown.join(", ").toStdString();
  for (const char* english : {"Computer", "Name", "Size", "Type", "Files of type:"})
    EXPECT_FALSE(shown.contains(english)) << english << " in " << all;
  for (const char* afrikaans : {"Rekenaar", "Naam", "Grootte", "Tipe", "Lêertipe:"})
    EXPECT_TRUE(shown.contains(QString::fromUtf8(afrikaans))) << afrikaans << " not in " << all;
}

} // namespace
} // namespace ptl
