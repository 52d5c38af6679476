/*
 * Shows a SelectFieldForm as a modal dialog and keeps every choice in the form; the window only
 * displays and forwards. The constructor fills the file list, adds the type radios and check
 * boxes, and connects each widget to a form member. Changing the file row calls chooseFile and
 * refills the column list through showFields; the current column row sets the form's field row.
 * The select and file buttons accept the dialog only when the form made a choice. pickColumn
 * describes one file into a local dictionary, runs SELECTFIELD with this window, and frees the
 * list afterwards.
 */
#include "tablebrowser/catalogue/select_field_window.h"

#include "platform/records/descriptor.h"
#include "tablebrowser/catalogue/dictionary_description.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ptl {

namespace {

// Converts a UTF-8 view by length, so no terminator is needed.
QString q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A flat list; a row's index equals its position in the queue it shows.
QTreeWidget* twoColumnList(const char* name, const QString& first, const QString& second,
                           QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setColumnCount(2);
  list->setHeaderLabels({first, second});
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->header()->setStretchLastSection(true);
  return list;
}

} // namespace

SelectFieldWindow::SelectFieldWindow(SelectFieldForm& form, QWidget* parent)
    : QDialog(parent), m_form(form) {
  setObjectName("P1$WINDOW");
  setWindowTitle(tr("Select Column"));
  auto* layout = new QVBoxLayout(this);

  auto* lists = new QHBoxLayout;
  auto* fileSide = new QVBoxLayout;
  m_files = twoColumnList("?FILEQ", tr("File"), tr("Beskrywing"), this);
  m_files->setColumnWidth(0, 90);
  // Rows follow the queue order, so a row index is the form's file row.
  for (const FILEDEFQTYPE& f : form.files().entries)
    new QTreeWidgetItem(m_files, {q(f.FILENAME.clip()), q(f.FILEDESCRIPTION.clip())});
  fileSide->addWidget(m_files, 1);
  auto* fileButton = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogToParent),
                                     tr("Table &Name"), this);
  fileButton->setObjectName("?SELECTFILEBUTTON");
  fileButton->setToolTip(tr("Give the table's name"));
  fileButton->setAutoDefault(false);
  fileSide->addWidget(fileButton, 0, Qt::AlignLeft);
  lists->addLayout(fileSide, 2);
  m_fields = twoColumnList("?FIELDQ", tr("Column"), tr("Description"), this);
  m_fields->setColumnWidth(0, 130);
  lists->addWidget(m_fields, 3);
  layout->addLayout(lists, 1);

  auto* options = new QHBoxLayout;
  auto* typeBox = new QGroupBox(this);
  typeBox->setObjectName("?SELECTTYPE");
  auto* types = new QHBoxLayout(typeBox);
  auto* group = new QButtonGroup(this);
  const struct {
    const char* name;
    const char* text;
    SelectFieldType type;
  } typeButtons[] = {{"?SELECTTYPE:COLUMN", "Column", SelectFieldType::Column},
                     {"?SELECTTYPE:TABLE", "Table", SelectFieldType::Table},
                     {"?SELECTTYPE:ALLCOLUMNS", "All Columns", SelectFieldType::AllColumns}};
  for (const auto& t : typeButtons) {
    auto* radio = new QRadioButton(tr(t.text), typeBox);
    radio->setObjectName(t.name);
    radio->setChecked(form.type == t.type);
    group->addButton(radio);
    types->addWidget(radio);
    const SelectFieldType type = t.type;
    // Checking one radio also unchecks another, and the check on the flag ignores that unchecking
    // signal.
    connect(radio, &QRadioButton::toggled, this, [this, type](bool on) {
      if (on)
        setType(type);
    });
  }
  options->addWidget(typeBox);
  auto* ticks = new QVBoxLayout;
  m_attachTable = new QCheckBox(tr("Attach Table"), this);
  m_attachTable->setObjectName("?INCLUDETABLENAME");
  m_attachTable->setChecked(form.attachTable);
  m_onNewLine = new QCheckBox(tr("On new line"), this);
  m_onNewLine->setObjectName("?ONNEWLINE");
  m_onNewLine->setChecked(form.onNewLine);
  ticks->addWidget(m_attachTable);
  ticks->addWidget(m_onNewLine);
  options->addLayout(ticks);
  options->addStretch(1);
  layout->addLayout(options);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* selectButton =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), tr("&Select"), this);
  selectButton->setObjectName("?SELECTBUTTON");
  selectButton->setDefault(true);
  auto* cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setObjectName("?CANCELBUTTON");
  cancel->setAutoDefault(false);
  buttons->addWidget(selectButton);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  resize(640, 400);

  // The check boxes write straight into the form, where fieldText and select read them.
  connect(m_attachTable, &QCheckBox::toggled, this, [this](bool on) { m_form.attachTable = on; });
  connect(m_onNewLine, &QCheckBox::toggled, this, [this](bool on) { m_form.onNewLine = on; });
  connect(fileButton, &QPushButton::clicked, this, &SelectFieldWindow::selectFile);
  connect(selectButton, &QPushButton::clicked, this, &SelectFieldWindow::select);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_fields, &QTreeWidget::itemDoubleClicked, this, [this] { select(); });
  connect(m_fields, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // The row index is the form's field row, because showFields lists m_form.fields() in order.
    m_form.chooseField(item ? m_fields->indexOfTopLevelItem(item) : -1);
  });

  // Set before the file list's signal is connected below, so the form's chosen field row is not
  // reset by chooseFile.
  if (m_form.fileRow() >= 0)
    m_files->setCurrentItem(m_files->topLevelItem(m_form.fileRow()));
  showFields();
  // A new file lists its columns, the first one chosen.
  connect(m_files, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item)
      return;
    m_form.chooseFile(m_files->indexOfTopLevelItem(item));
    showFields();
  });
  // The radios were checked before their signals were connected, so the type and the visibility of
  // "On new line" are applied here once.
  setType(form.type);
  m_fields->setFocus();
}

void SelectFieldWindow::showFields() {
  const int chosen = m_form.fieldRow();
  // With signals blocked, clearing does not reach chooseField and wipe the form's field row read
  // above.
  const QSignalBlocker quiet(m_fields);
  m_fields->clear();
  for (const FIELDDEFQTYPE& f : m_form.fields())
    new QTreeWidgetItem(m_fields, {q(f.FIELDNAME.clip()), q(f.FIELDDESCRIPTION.clip())});
  if (chosen >= 0 && chosen < m_fields->topLevelItemCount()) {
    m_fields->setCurrentItem(m_fields->topLevelItem(chosen));
    m_fields->scrollToItem(m_fields->currentItem());
  }
}

void SelectFieldWindow::setType(SelectFieldType type) {
  m_form.type = type;
  // "On new line" is for all columns only.
  m_onNewLine->setVisible(type == SelectFieldType::AllColumns);
}

void SelectFieldWindow::selectFile() {
  m_form.selectFile();
  // Closes only when a file row existed and a choice was made.
  if (m_form.chosen())
    accept();
}

void SelectFieldWindow::select() {
  if (m_form.select()) {
    accept();
    return;
  }
  // On failure the dialog stays open and focus goes to the columns.
  m_fields->setFocus();
}

SelectFieldRunner selectFieldWindowRunner(QWidget* parent) {
  return [parent](SelectFieldForm& form) {
    SelectFieldWindow window(form, parent);
    // Blocks until the dialog closes; the form then holds the choice, if any.
    window.exec();
  };
}

std::optional<std::string> pickColumn(const FileDesc& desc, UserPort* port, QWidget* parent) {
  PRODICTIONARYCLASS dictionary(port);
  FileDefQueue files;
  dictionary.SETFILEDEFQ(files);
  DescribeFile(dictionary, desc);
  dictionary.RUNSELECTFIELD = selectFieldWindowRunner(parent);
  // Opened on the file (its prefix and no column), at the column last chosen when there is one.
  std::string result = desc.prefix + ":";
  const bool chosen = dictionary.SELECTFIELD(files, result, 1) != 0;
  // Freed whether or not a column was chosen.
  dictionary.FREEFILEDEFQ(files);
  if (!chosen)
    return std::nullopt;
  return result;
}

} // namespace ptl
