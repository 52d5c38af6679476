/*
 * Builds strips that sit beside a list in the same parent and track its columns. ColumnGroups
 * paints header-styled headings over ranges of columns, and ColumnFields places read-only line
 * edits under single columns. Both listen to the header's resize and geometry signals and to the
 * horizontal scroll bar. Both find a column's place by mapping the header's origin into the strip.
 * The file also formats totals and widens columns to fit a sample text or a translated heading.
 */
#include "platform/windows/column_strips.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/windows/list_widths.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>

#include <functional>

namespace ptl {

namespace {

// The strip follows the list's columns as they are resized or scrolled.
void followColumns(QWidget* strip, QTableView* list, const std::function<void()>& place) {
  QObject::connect(list->horizontalHeader(), &QHeaderView::sectionResized, strip, place);
  QObject::connect(list->horizontalHeader(), &QHeaderView::geometriesChanged, strip, place);
  QObject::connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, strip, place);
}

// Where columns lie, in the coordinates of a strip beside the list in the same window.
std::pair<int, int> columnSpan(const QWidget* strip, QTableView* list, int first, int last) {
  QHeaderView* h = list->horizontalHeader();
  // Subtracting the strip's x from the header's x in the common parent gives where the header's 0
  // falls in the strip. For example, a header at 30 and a strip at 10 give 20, so a column at
  // viewport position 100 starts at 120 in the strip.
  int origin = h->mapTo(strip->parentWidget(), QPoint(0, 0)).x() - strip->x();
  int left = h->sectionViewportPosition(first);
  int right = h->sectionViewportPosition(last) + h->sectionSize(last);
  return {origin + left, origin + right};
}

} // namespace

ColumnGroups::ColumnGroups(QTableView* list, std::vector<Group> groups, QWidget* parent)
    : QWidget(parent), m_list(list), m_groups(std::move(groups)) {
  setObjectName("?ColumnGroups");
  // The headings are kept where the translator finds them, and drawn from there.
  QStringList texts;
  for (const Group& g : m_groups)
    texts << g.text;
  // paintEvent reads the headings back from this property, so whatever a translator puts there is
  // what is drawn.
  setProperty(kHeadingsProperty, texts);
  setFixedHeight(list->horizontalHeader()->sizeHint().height());
  followColumns(this, list, [this] { update(); });
}

void ColumnGroups::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QHeaderView* h = m_list->horizontalHeader();
  int origin = h->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
  // Clipping to the header's span stops groups scrolled past either edge from drawing beyond the
  // columns.
  p.setClipRect(origin, 0, h->width(), height());
  const QStringList texts = property(kHeadingsProperty).toStringList();
  for (std::size_t i = 0; i < m_groups.size(); ++i) {
    const Group& g = m_groups[i];
    auto [left, right] = columnSpan(this, m_list, g.first, g.last);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = QRect(left, 0, right - left, height());
    // A group past the end of the property's list falls back to its own text.
    opt.text = static_cast<qsizetype>(i) < texts.size() ? texts[static_cast<qsizetype>(i)] : g.text;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::OnlyOneSection;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
  }
}

ColumnFields::ColumnFields(QTableView* list, QWidget* parent) : QWidget(parent), m_list(list) {
  setObjectName("?ColumnFields");
  followColumns(this, list, [this] { place(); });
}

QLineEdit* ColumnFields::add(const char* name, int column) {
  auto* e = new QLineEdit(this);
  e->setObjectName(name);
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  e->setAlignment(Qt::AlignRight);
  m_fields.push_back({e, column});
  // The strip's height follows the field added last.
  setFixedHeight(e->sizeHint().height());
  place();
  return e;
}

void ColumnFields::resizeEvent(QResizeEvent*) {
  place();
}

// A move changes the strip's x, and every field's offset from the header depends on it.
void ColumnFields::moveEvent(QMoveEvent*) {
  place();
}

void ColumnFields::place() {
  for (auto [field, column] : m_fields) {
    auto [left, right] = columnSpan(this, m_list, column, column);
    field->setGeometry(left, 0, right - left, height());
  }
}

std::string amountText(const Decimal<13, 2>& amount) {
  std::string s = formatNumber(Picture::parse("@n15.2"), amount.raw(), 2);
  // Leading blanks of the formatted number are cut, and a result of only blanks gives an empty
  // string.
  auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

void fitColumn(QWidget* window, QTableView* list, int column, const QString& sample) {
  int needed = list->fontMetrics().horizontalAdvance(sample) + 12;
  // The text gets 12 pixels over its width. A sample 100 wide in a column of 90 needs 112, so the
  // column becomes 112 and the window 22 wider. A column already wide enough is left alone.
  if (int wider = needed - list->columnWidth(column); wider > 0) {
    list->setColumnWidth(column, needed);
    window->resize(window->width() + wider, window->height());
  }
}

QString longestDate() {
  return QString::fromStdString(formatDate("@d17", dateFromYmd(2028, 9, 30)));
}

void keepHeadingsWhole(QTableView* list) {
  // Connects to the model the list has when this is called, so the model must be set first. Only
  // horizontal heading changes of visible columns are acted on.
  QObject::connect(list->model(), &QAbstractItemModel::headerDataChanged, list,
                   [list](Qt::Orientation orientation, int first, int last) {
                     if (orientation != Qt::Horizontal)
                       return;
                     QHeaderView* h = list->horizontalHeader();
                     for (int c = first; c <= last; ++c) {
                       const int needed = headingRoom(
                           h, list->model()->headerData(c, Qt::Horizontal).toString());
                       if (!list->isColumnHidden(c) && list->columnWidth(c) < needed)
                         list->setColumnWidth(c, needed);
                     }
                   });
}

} // namespace ptl
