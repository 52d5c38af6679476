#pragma once
// The one file dialog of the programs. Qt's own (and a desktop's native one) works out the type of
// every file it lists by opening and closing it; on Linux that drops every lock this process holds
// on the file, so a listing of a data set's folder would cost its open store the locks that keep
// another program from taking the store's log away. This dialog names a file's type by its name
// alone, never lists the store's files, and refuses one typed by name.

#include <QFileDialog>

#include <memory>

class QAbstractFileIconProvider;

namespace ptl {

class FileDialog : public QFileDialog {
  Q_OBJECT
public:
  explicit FileDialog(QWidget* parent, const QString& caption = {}, const QString& folder = {},
                      const QString& filter = {});
  ~FileDialog() override;

  // The file chosen to be read, or empty when the user cancelled.
  static QString openFileName(QWidget* parent, const QString& caption, const QString& folder = {},
                              const QString& filter = {});
  // The file chosen to be written, or empty when the user cancelled.
  static QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed = {},
                              const QString& filter = {});

public slots:
  void accept() override;

private:
  std::unique_ptr<QAbstractFileIconProvider> m_icons;
};

} // namespace ptl
