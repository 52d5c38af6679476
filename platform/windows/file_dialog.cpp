#include "platform/windows/file_dialog.h"
#include "platform/base/message_texts.h"
#include "platform/framework/product_title.h"

#include "platform/base/store_files.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_services.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>
#include <QTreeView>

namespace ptl {

namespace {

// Icons and types from a file's name: nothing is opened to look inside.
class NameOnlyIcons : public QFileIconProvider {
public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isDir())
      return QFileIconProvider::icon(Folder);
    return QFileIconProvider::icon(File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isDir())
      return QFileIconProvider::type(info);
    const QMimeType mime = m_types.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
  }

private:
  QMimeDatabase m_types;
};

// The folder's listing without what the store gate refuses (a store's files, pipes, devices); its
// folders stay, to be opened.
class WithoutStoreFiles : public QSortFilterProxyModel {
public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
      return true;
    const QModelIndex index = files->index(row, 0, parent);
    return files->isDir(index) || !gateRefusal(files->filePath(index).toStdString());
  }
};

// The name stays in the dialog to be corrected; the message does not repeat it, as a "|" in it
// would start a new line of the message.
std::string quoteRefusal() {
  return userText("A file name cannot hold a double quote (\").|Type the name without it.");
}

} // namespace

FileDialog::FileDialog(QWidget* parent, const QString& caption, const QString& folder,
                       const QString& filter)
    : QFileDialog(parent, caption, QString(), filter), m_icons(std::make_unique<NameOnlyIcons>()) {
  // Both before the dialog first lists a folder: its listing reaches the model only through the
  // event loop.
  setOption(QFileDialog::DontUseNativeDialog);
  setIconProvider(m_icons.get());
  setProxyModel(new WithoutStoreFiles(this));
  if (!folder.isEmpty())
    setDirectory(folder);
  // The listing's sizes, types and dates stand whole in the user's words and font: each column
  // takes the room of its widest entry or heading once a folder has been listed.
  auto* files = findChild<QFileSystemModel*>();
  auto* details = findChild<QTreeView*>("treeView");
  if (files && details)
    connect(files, &QFileSystemModel::directoryLoaded, details, [details] {
      for (int column = 1; column < details->header()->count(); ++column)
        details->resizeColumnToContents(column);
    });
}

FileDialog::~FileDialog() = default;

void FileDialog::accept() {
  // The dialog reads a name in double quotes as one of several names: a name typed to save under
  // would be saved under a part of it.
  if (acceptMode() == QFileDialog::AcceptSave)
    if (const auto* typed = findChild<QLineEdit*>("fileNameEdit");
        typed && typed->text().contains('"')) {
      QtUserPort(this).message(quoteRefusal(), productTitle(), Icon::Exclamation, ButtonOk,
                               ButtonOk);
      return;
    }
  for (const QString& file : selectedFiles()) {
    // A folder chosen is opened by the dialog itself.
    if (fileMode() == QFileDialog::Directory || QFileInfo(file).isDir())
      continue;
    if (std::optional<GateRefusal> refusal = gateRefusal(file.toStdString())) {
      QtUserPort(this).message(refusal->text, productTitle(), Icon::Exclamation, ButtonOk,
                               ButtonOk);
      return;
    }
  }
  QFileDialog::accept();
}

QString FileDialog::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) {
  FileDialog dialog(parent, caption, folder, filter);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

QString FileDialog::saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& filter) {
  FileDialog dialog(parent, caption, QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  if (!proposed.isEmpty())
    dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

} // namespace ptl
