#pragma once
// The export window of a browse: the file's format, the header line, raw or formatted values and
// the file's name; "Export" writes the browse's records and shows the count and the time taken.

#include "tablebrowser/export/table_export.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ptl {

class Session;
class UserPort;

// What the browse hands over besides its columns and filter.
struct TableExportView {
  ExportOrder order;           // the browse's current sort order
  std::string separator = ","; // the browse's list separator
  std::string baseName;        // the file name offered first; the table's base name when blank
};

class TableExportWindow : public QDialog {
  Q_OBJECT
public:
  TableExportWindow(Session& session, const FileDesc& desc, std::vector<ExportColumn> columns,
                    std::function<bool(const void*)> filter, const TableExportView& view,
                    QWidget* parent = nullptr);
  ~TableExportWindow() override;

  // The save dialog; tests answer it instead. Given the proposed name (without extension), returns
  // the chosen file or an empty text when none was chosen.
  static std::function<QString(QWidget* parent, const QString& proposed)> askFileName;
  // The columns to format; tests answer it instead. Returns false when cancelled.
  static std::function<bool(QWidget* parent, std::vector<ExportColumn>& columns)> askFormatColumns;

  const ExportResult& result() const { return m_result; }
  bool ran() const { return m_ran; }

  // "...": the file dialog. Public so that the window can open it as it appears.
  void selectFile();
  void exportNow();

protected:
  void reject() override;

private:
  void setFormat(ExportFormat format);
  void formatChosen(int id);
  void nameTyped(const QString& name);
  // The format a file name's extension names, if any.
  static std::optional<ExportFormat> formatOfName(const QString& name);
  void valueFormatChosen(int id);
  void tagFormatColumns();
  ExportFormat currentFormat() const;

  Session& m_session;
  const FileDesc& m_desc;
  std::vector<ExportColumn> m_columns;
  std::function<bool(const void*)> m_filter;
  TableExportView m_view;
  UserPort* m_port = nullptr;
  std::unique_ptr<UserPort> m_ownPort;

  QCheckBox* m_header = nullptr;
  QButtonGroup* m_fileFormat = nullptr;
  QLineEdit* m_fileName = nullptr;
  QPushButton* m_selectFile = nullptr;
  QButtonGroup* m_valueFormat = nullptr;
  QRadioButton* m_formatted = nullptr;
  QPushButton* m_tagColumns = nullptr;
  QPushButton* m_exportNow = nullptr;
  QPushButton* m_cancel = nullptr;

  bool m_running = false;
  bool m_stop = false;
  bool m_ran = false;
  ExportResult m_result;
};

// Opens the export window over the browse's records and runs it; returns what the export did
// (Cancelled when the window was closed without exporting). An empty table is not exported.
ExportResult runTableExport(Session& session, const FileDesc& desc,
                            std::vector<ExportColumn> columns,
                            std::function<bool(const void*)> filter, QWidget* parent,
                            const TableExportView& view = {});

} // namespace ptl
