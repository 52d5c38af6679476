/*
 * Builds the "Kies Taal" dialog over a LanguageChoice, with one list item per language row, in row
 * order. Highlighting an item relabels the dialog in that row's captions through takeRow. Kies, a
 * double click or Enter on the list commits the row through choose.
 */
#include "ui/language_choice_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ptl {

namespace {

QString qclip(std::string_view s) {
  return QString::fromStdString(std::string(clipped(s)));
}

} // namespace

LanguageChoiceWindow::LanguageChoiceWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("KiesTaal");
  setWindowTitle("Kies Taal");

  m_sheet = new QTabWidget(this);
  m_sheet->setObjectName("?CURRENTTAB");
  auto* page = new QWidget;
  page->setObjectName("?TAB");
  m_list = new QTreeWidget(page);
  m_list->setObjectName("?TAALSELQ");
  m_list->setColumnCount(1);
  m_list->setHeaderLabels({"Taal"});
  m_list->setRootIsDecorated(false);
  m_list->setUniformRowHeights(true);
  m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
  m_list->setIndentation(0);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(m_list);
  m_sheet->addTab(page, "Taal");

  m_select = new QPushButton("&Kies", this);
  m_select->setObjectName("?SELECT");
  m_select->setDefault(true);
  m_close = new QPushButton("Klaar", this);
  m_close->setObjectName("?CLOSE");
  m_help = new QPushButton("Help", this);
  m_help->setObjectName("?HELP");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_select);
  buttons->addWidget(m_close);
  buttons->addWidget(m_help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_sheet);
  layout->addLayout(buttons);
  resize(300, 260);

  // Items are added in the order of m_choice.rows(), which keeps indexOfTopLevelItem equal to the
  // row index.
  for (const PRO100& row : m_choice.rows())
    new QTreeWidgetItem(m_list, {qclip(row.TAALBESKRYF.view())});

  connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // Clearing the selection passes -1, for which highlight returns null and nothing is
    // relabelled.
    takeRow(item ? m_list->indexOfTopLevelItem(item) : -1);
  });
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { choose(); });
  m_list->installEventFilter(this);
  connect(m_select, &QPushButton::clicked, this, &LanguageChoiceWindow::choose);
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_help, &QPushButton::clicked, this, &LanguageChoiceWindow::showHelp);

  // topLevelItem(-1) is null, so with no opening row nothing is selected.
  if (QTreeWidgetItem* item = m_list->topLevelItem(m_choice.openingRow())) {
    // Highlighting takes the row's captions, unless the window opens as designed.
    const QSignalBlocker quiet(m_choice.opensInRowLanguage() ? nullptr : m_list);
    m_list->setCurrentItem(item);
  }
}

bool LanguageChoiceWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Return and Enter on the list choose the row; returning true keeps the key from also reaching
    // the default Kies button and choosing twice.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      choose();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LanguageChoiceWindow::takeRow(int row) {
  const PRO100* shown = m_choice.highlight(row);
  if (!shown)
    return;
  const PRO100& r = *shown;
  setWindowTitle(qclip(r.KIESTAALBYSKRIF.view()));
  m_list->headerItem()->setText(0, qclip(r.TAALBYSKRIF.view()));
  m_sheet->setTabText(0, qclip(r.TAALBYSKRIF.view()));
  m_select->setText(qclip(r.KIESBYSKRIF.view()));
  m_close->setText(qclip(r.KLAARBYSKRIF.view()));
  m_help->setText(qclip(r.HELPBYSKRIF.view()));
}

void LanguageChoiceWindow::choose() {
  m_choice.choose(m_list->currentItem() ? m_list->indexOfTopLevelItem(m_list->currentItem()) : -1);
  // The dialog closes as accepted even when no row was current and nothing changed.
  accept();
}

void LanguageChoiceWindow::showHelp() {
  LanguageChoice::showHelp(m_select->text().toStdString(), m_help->text().toStdString());
}

void runLanguageChoice() {
  LanguageChoiceWindow window;
  window.exec();
}

} // namespace ptl
