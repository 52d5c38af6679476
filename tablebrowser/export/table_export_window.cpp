/*
 * Runs the export dialog of a browse and hands its choices to exportTable. The constructor builds
 * the controls, proposes a file name under the session's data folder and queues selectFile so the
 * save dialog opens as soon as the window is shown. The chosen or typed name sets the file format,
 * and the Raw/Formatted choice and the column dialog set each column's formatted flag. exportNow
 * gathers these into ExportOptions, disables the controls and runs the export; its progress
 * callback pumps events so that Cancel, through reject, can set m_stop. runTableExport counts the
 * records first and opens the window only for a table that opens and is not empty.
 */
#include "tablebrowser/export/table_export_window.h"

#include "platform/base/fixed_string.h"
#include "platform/base/message_texts.h"
#include "platform/base/picture.h"
#include "platform/framework/session.h"
#include "platform/windows/file_dialog.h"
#include "platform/windows/qt_user_port.h"
#include "platform/windows/window_services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace ptl {

namespace {

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

// The save dialog, used unless a test replaces askFileName. Picking a filter switches the default
// suffix, so a name given without an extension gets the one the chosen filter names.
QString defaultAskFileName(QWidget* parent, const QString& proposed) {
  // The dialog leaves the current directory as it was.
  FileDialog dialog(parent, QObject::tr("Export File"), QString(),
                     "Comma separated values (*.csv);;Extensible Markup Language (*.xml);;"
                     "JavaScript Object Notation (*.json)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("csv");
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
    dialog.setDefaultSuffix(f.contains("*.xml") ? "xml" : f.contains("*.json") ? "json" : "csv");
  });
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().first();
}

// The columns whose pictures change their values, each with its picture, ticked when it is to be
// written formatted.
bool defaultAskFormatColumns(QWidget* parent, std::vector<ExportColumn>& columns) {
  QDialog dialog(parent);
  dialog.setObjectName("SelectColumnsToFormat");
  dialog.setWindowTitle(QObject::tr("Select columns to format"));
  auto* list = new QListWidget(&dialog);
  list->setObjectName("?FORMATCOLUMNLIST");
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!columns[i].formattable)
      continue;
    auto* item = new QListWidgetItem(q(columns[i].name + "\t" + columns[i].picture), list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(columns[i].formatted ? Qt::Checked : Qt::Unchecked);
    shown.push_back(i);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(list);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  for (int row = 0; row < list->count(); ++row)
    columns[shown[row]].formatted = list->item(row)->checkState() == Qt::Checked;
  return true;
}

} // namespace

// Static hooks: a test assigns its own function so that no modal dialog opens.
std::function<QString(QWidget*, const QString&)> TableExportWindow::askFileName =
    defaultAskFileName;
std::function<bool(QWidget*, std::vector<ExportColumn>&)> TableExportWindow::askFormatColumns =
    defaultAskFormatColumns;

TableExportWindow::TableExportWindow(Session& session, const FileDesc& desc,
                                     std::vector<ExportColumn> columns,
                                     std::function<bool(const void*)> filter,
                                     const TableExportView& view, QWidget* parent)
    : QDialog(parent), m_session(session), m_desc(desc), m_columns(std::move(columns)),
      m_filter(std::move(filter)), m_view(view) {
  setObjectName("P13$EXPORTWINDOW");
  setWindowTitle(tr("Export"));
  // Starts as Cancelled, so a window closed before any export reports that.
  m_result.status = ExportResult::Status::Cancelled;
  m_port = session.userPort();
  // With no port from the session the window makes and owns one, so m_port is never null below.
  if (!m_port) {
    m_ownPort = std::make_unique<QtUserPort>(this);
    m_port = m_ownPort.get();
  }

  auto* fileBox = new QGroupBox(tr("Export File"), this);
  fileBox->setObjectName("?FILEFORMAT");
  m_fileFormat = new QButtonGroup(this);
  auto* fileRow = new QHBoxLayout(fileBox);
  const char* formats[] = {"CSV", "XML", "JSON"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(tr(formats[i]), fileBox);
    r->setObjectName(q("?FILEFORMAT:RADIO" + std::to_string(i + 1)));
    // Button ids 1 to 3 equal the ExportFormat values, which lets setFormat and currentFormat
    // convert between them directly. No format button is checked at first; currentFormat then
    // yields Csv.
    m_fileFormat->addButton(r, i + 1);
    fileRow->addWidget(r);
  }
  fileRow->addStretch();

  m_header = new QCheckBox(tr("Export header"), this);
  m_header->setObjectName("?EXPORTHEADER");
  m_header->setChecked(true);

  m_fileName = new QLineEdit(this);
  m_fileName->setObjectName("?EXPORTFILENAME");
  m_fileName->setMaxLength(255);
  m_fileName->setMinimumWidth(fontMetrics().averageCharWidth() * 50);
  m_selectFile = new QPushButton("...", this);
  m_selectFile->setObjectName("?SELECTFILEBUTTON");
  m_selectFile->setFixedWidth(fontMetrics().averageCharWidth() * 5);
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(m_fileName, 1);
  nameRow->addWidget(m_selectFile);

  auto* formatBox = new QGroupBox(tr("Format"), this);
  formatBox->setObjectName("?EXPORTFORMAT");
  m_valueFormat = new QButtonGroup(this);
  auto* raw = new QRadioButton(tr("Raw"), formatBox);
  raw->setObjectName("?EXPORTFORMAT:RADIO1");
  m_formatted = new QRadioButton(tr("Formatted"), formatBox);
  m_formatted->setObjectName("?EXPORTFORMAT:RADIO2");
  m_valueFormat->addButton(raw, 1);
  m_valueFormat->addButton(m_formatted, 2);
  raw->setChecked(true);
  m_tagColumns = new QPushButton(tr("Select columns to format"), formatBox);
  m_tagColumns->setObjectName("?TAGFORMATCOLUMNSBUTTON");
  m_tagColumns->hide();
  auto* formatRow = new QHBoxLayout(formatBox);
  formatRow->addWidget(raw);
  formatRow->addWidget(m_formatted);
  formatRow->addStretch();
  formatRow->addWidget(m_tagColumns);

  m_exportNow = new QPushButton(tr("Export"), this);
  m_exportNow->setObjectName("?EXPORTNOWBUTTON");
  // Stays disabled until a file is chosen with "..." or a name is typed.
  m_exportNow->setEnabled(false);
  m_exportNow->setDefault(true);
  m_cancel = new QPushButton(tr("Cancel"), this);
  m_cancel->setObjectName("?CANCELEXPORTBUTTON");
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  buttonRow->addWidget(m_exportNow);
  buttonRow->addWidget(m_cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileBox);
  layout->addWidget(m_header);
  layout->addLayout(nameRow);
  layout->addWidget(formatBox);
  layout->addStretch();
  layout->addLayout(buttonRow);

  connect(m_fileFormat, &QButtonGroup::idClicked, this, &TableExportWindow::formatChosen);
  connect(m_valueFormat, &QButtonGroup::idClicked, this, &TableExportWindow::valueFormatChosen);
  connect(m_selectFile, &QPushButton::clicked, this, &TableExportWindow::selectFile);
  // A name typed serves as well as one chosen with "...".
  connect(m_fileName, &QLineEdit::textEdited, this, &TableExportWindow::nameTyped);
  connect(m_tagColumns, &QPushButton::clicked, this, &TableExportWindow::tagFormatColumns);
  connect(m_exportNow, &QPushButton::clicked, this, &TableExportWindow::exportNow);
  connect(m_cancel, &QPushButton::clicked, this, &TableExportWindow::reject);

  // A separator that clips to nothing is warned about and replaced by a comma before any export
  // uses it.
  if (clipped(m_view.separator).empty()) {
    m_port->message("Blank SELF.CSVSeparator", "Export", Icon::Exclamation);
    m_view.separator = ",";
  }
  // A relative base name goes under the session's data folder: base "FLC10" with dataDir "/data"
  // gives "/data/FLC10". An absolute name is kept as given.
  std::string base = m_view.baseName.empty() ? exportBaseName(desc) : m_view.baseName;
  std::filesystem::path start(base);
  if (start.is_relative() && !m_session.dataDir.empty())
    start = std::filesystem::path(m_session.dataDir) / start;
  m_fileName->setText(q(start.string()));
  // Formatted can be picked only when some column is formattable, and no column that is not
  // formattable keeps a formatted flag.
  m_formatted->setEnabled(std::any_of(m_columns.begin(), m_columns.end(),
                                      [](const ExportColumn& c) { return c.formattable; }));
  for (auto& c : m_columns)
    c.formatted = c.formatted && c.formattable;
  // The file is asked for as soon as the window is up.
  QTimer::singleShot(0, this, &TableExportWindow::selectFile);
}

TableExportWindow::~TableExportWindow() = default;

ExportFormat TableExportWindow::currentFormat() const {
  switch (m_fileFormat->checkedId()) {
  case 2:
    return ExportFormat::Xml;
  case 3:
    return ExportFormat::Json;
  default:
    return ExportFormat::Csv;
  }
}

void TableExportWindow::setFormat(ExportFormat format) {
  m_fileFormat->button(static_cast<int>(format))->setChecked(true);
  m_header->setVisible(format == ExportFormat::Csv);
}

void TableExportWindow::formatChosen(int id) {
  m_header->setVisible(id == static_cast<int>(ExportFormat::Csv));
}

void TableExportWindow::selectFile() {
  // Ignored while an export runs, since processEvents could otherwise open the dialog in the
  // middle of it.
  if (m_running)
    return;
  std::string name = m_fileName->text().toStdString();
  auto dot = name.rfind('.');
  auto slash = name.find_last_of("/\\");
  // Drops the extension before proposing the name, so the dialog's suffix decides it:
  // "/data/FLC10.csv" becomes "/data/FLC10". A dot at the start of the last part ("/data/.csv") or
  // one inside a folder ("/a.b/file") is kept.
  if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1))
    name.erase(dot);
  QString chosen = askFileName(this, q(name));
  if (chosen.isEmpty())
    return;
  m_fileName->setText(chosen);
  // An extension other than .csv, .xml or .json selects CSV.
  setFormat(formatOfName(chosen).value_or(ExportFormat::Csv));
  m_exportNow->setEnabled(true);
}

std::optional<ExportFormat> TableExportWindow::formatOfName(const QString& name) {
  // Trims and lowercases the extension, so " Out.JSON" gives Json.
  std::string ext = std::filesystem::path(name.trimmed().toStdString()).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".xml")
    return ExportFormat::Xml;
  if (ext == ".json")
    return ExportFormat::Json;
  if (ext == ".csv")
    return ExportFormat::Csv;
  return std::nullopt;
}

void TableExportWindow::nameTyped(const QString& name) {
  // A typed extension picks the format as a chosen file's does; any other keeps the one chosen.
  if (std::optional<ExportFormat> format = formatOfName(name))
    setFormat(*format);
  // A name that trims to nothing disables Export again.
  m_exportNow->setEnabled(!name.trimmed().isEmpty());
}

void TableExportWindow::valueFormatChosen(int id) {
  // Choosing Formatted (id 2) opens the column dialog at once and shows the button for reopening
  // it.
  m_tagColumns->setVisible(id == 2);
  if (id == 2)
    tagFormatColumns();
}

void TableExportWindow::tagFormatColumns() {
  // Works on a copy: a cancelled dialog leaves m_columns as it was and falls back to Raw.
  std::vector<ExportColumn> chosen = m_columns;
  if (!askFormatColumns(this, chosen)) {
    m_valueFormat->button(1)->setChecked(true);
    m_tagColumns->hide();
    return;
  }
  m_columns = std::move(chosen);
}

void TableExportWindow::exportNow() {
  if (m_running)
    return;
  // The name is checked again here, since Export can be pressed with a name of only blanks.
  const std::string file = trimmed(m_fileName->text().toStdString());
  if (file.empty()) {
    m_port->message(userText("%1: it cannot be blank.", {userText("Export file")}), "Export",
                    Icon::Exclamation);
    m_fileName->setFocus();
    return;
  }
  ExportOptions o;
  o.fileName = file;
  o.format = currentFormat();
  o.header = m_header->isChecked();
  o.separator = m_view.separator;
  o.columns = m_columns;
  const bool formatted = m_valueFormat->checkedId() == 2;
  // Under Raw every column is written raw, while m_columns keeps its ticks for a later switch back
  // to Formatted.
  for (auto& c : o.columns)
    c.formatted = formatted && c.formatted;
  o.order = m_view.order;
  o.filter = m_filter;

  const QString caption = windowTitle();
  m_running = true;
  m_stop = false;
  // Cancel is left enabled so that it can stop the run. Each control's former state is saved so
  // that a refused export can restore it.
  std::vector<QWidget*> controls{m_header, m_fileName, m_selectFile, m_exportNow, m_tagColumns};
  for (auto* b : m_fileFormat->buttons() + m_valueFormat->buttons())
    controls.push_back(b);
  std::vector<std::pair<QWidget*, bool>> enabled;
  for (QWidget* w : controls) {
    enabled.emplace_back(w, w->isEnabled());
    w->setEnabled(false);
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Each progress call shows the count in the title and pumps events; a Cancel handled there sets
  // m_stop, and returning false ends the export as Cancelled.
  m_result = exportTable(m_session, m_desc, o, [&](std::int64_t written) {
    setWindowTitle(q(exportCountText(written) + " .. - " + file));
    QApplication::processEvents();
    return !m_stop;
  });
  QApplication::restoreOverrideCursor();
  if (m_result)
    setWindowTitle(q(exportCountText(m_result.records) + " - " + file));
  reportExport(*m_port, m_result, file);
  setWindowTitle(caption);
  m_running = false;
  // Refused: nothing was written, so the controls get their states back and m_result is cleared.
  // ran() stays false, so closing the window now still makes runTableExport return Cancelled.
  if (m_result.status == ExportResult::Status::Refused) {
    // Nothing was written: the window stays, with the name typed, for another.
    for (auto [w, was] : enabled)
      w->setEnabled(was);
    m_result = {};
    m_fileName->setFocus();
    m_fileName->selectAll();
    return;
  }
  // Completed, Cancelled and Failed exports all close the window, and runTableExport returns their
  // result.
  m_ran = true;
  accept();
}

void TableExportWindow::reject() {
  // During an export "Cancel" stops it; the window closes when the export has ended.
  if (m_running) {
    // Escape and the Cancel button both come here; during an export they only ask the progress
    // callback to stop.
    m_stop = true;
    return;
  }
  QDialog::reject();
}

ExportResult runTableExport(Session& session, const FileDesc& desc,
                            std::vector<ExportColumn> columns,
                            std::function<bool(const void*)> filter, QWidget* parent,
                            const TableExportView& view) {
  ExportResult none;
  none.status = ExportResult::Status::Cancelled;
  // The file is opened only to count its records; a file that does not open, or has none, returns
  // Cancelled without showing the window.
  FileManager& fm = session.manager(desc);
  if (fm.open() != Level::Benign)
    return none;
  std::int64_t records = fm.records();
  fm.close();
  if (records == 0)
    return none;
  TableExportWindow window(session, desc, std::move(columns), std::move(filter), view, parent);
  window.exec();
  return window.ran() ? window.result() : none;
}

} // namespace ptl
