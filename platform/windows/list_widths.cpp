#include "platform/windows/list_widths.h"

#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/windows/record_list.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableView>

#include <algorithm>
#include <cstdint>

namespace ptl {

namespace {

// Codes are typed in capitals and digits: a text picture this short holds a code.
constexpr int kLongestCode = 12;

int widestOf(const QFontMetrics& metrics, const std::vector<std::string>& texts) {
  int widest = 0;
  for (const std::string& t : texts)
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(t)));
  return widest;
}

// The texts among which a value of the picture is widest (a text picture has none).
std::vector<std::string> widestCandidates(const Picture& p) {
  std::vector<std::string> out;
  switch (p.kind) {
  case Picture::Kind::Text:
    break;
  case Picture::Kind::Number: {
    // Every count of digits the picture holds, either sign: the last that fits is the widest.
    std::int64_t scaled = 0;
    for (int digits = 1; digits <= 18; ++digits) {
      scaled = scaled * 10 + 9;
      bool any = false;
      for (std::int64_t value : {scaled, -scaled}) {
        std::string t = formatNumber(p, value, p.places);
        if (t.find('#') == std::string::npos) {
          out.push_back(std::move(t));
          any = true;
        }
      }
      if (!any)
        break;
    }
    break;
  }
  case Picture::Kind::Date:
    // Every month and day of the week, on two-digit days.
    for (int month = 1; month <= 12; ++month)
      for (int day = 22; day <= 28; ++day)
        out.push_back(formatDate(p, dateFromYmd(2028, month, day)));
    break;
  case Picture::Kind::Time:
    out.push_back(formatTime(p, kEndOfDay - 1));
    break;
  case Picture::Kind::Pattern: {
    std::string t = p.pattern;
    std::replace(t.begin(), t.end(), '#', '8');
    std::replace(t.begin(), t.end(), '<', '8');
    out.push_back(t);
    break;
  }
  }
  return out;
}

// Fits the columns of a list again whenever its or its header's font changes.
class ColumnKeeper : public QObject {
public:
  ColumnKeeper(QTableView* list, std::function<int(int)> least)
      : QObject(list), m_list(list), m_least(std::move(least)) {
    list->installEventFilter(this);
    list->horizontalHeader()->installEventFilter(this);
    list->horizontalHeader()->viewport()->installEventFilter(this);
  }

  void fit() {
    QAbstractItemModel* model = m_list->model();
    if (!model)
      return;
    const QHeaderView* header = m_list->horizontalHeader();
    auto* records = qobject_cast<RecordListModel*>(model);
    for (int c = 0; c < model->columnCount(); ++c) {
      if (m_list->isColumnHidden(c))
        continue;
      int needed = headingRoom(header, model->headerData(c, Qt::Horizontal).toString());
      if (records && c < static_cast<int>(records->columns().size()))
        needed = std::max(needed, valueRoom(m_list, columnPicture(records->columns()[c],
                                                                  records->file().desc())));
      if (m_least)
        needed = std::max(needed, m_least(c));
      if (m_list->columnWidth(c) < needed)
        m_list->setColumnWidth(c, needed);
    }
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FontChange)
      fit();
    return QObject::eventFilter(watched, event);
  }

private:
  QTableView* m_list;
  std::function<int(int)> m_least;
};

} // namespace

void keepColumnsWhole(QTableView* list, std::function<int(int column)> least) {
  auto* keeper = new ColumnKeeper(list, std::move(least));
  keeper->fit();
  QObject::connect(list->model(), &QAbstractItemModel::headerDataChanged, keeper,
                   [keeper](Qt::Orientation orientation, int, int) {
                     if (orientation == Qt::Horizontal)
                       keeper->fit();
                   });
}

int headingRoom(const QHeaderView* header, const QString& text) {
  QFont font = header->viewport()->font();
  font.setBold(true);
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // A pixel each side for the section's lines.
  return QFontMetrics(font).horizontalAdvance(text) + 2 * margin + 2;
}

int valueWidth(const QFontMetrics& metrics, const std::string& picture) {
  if (picture.empty())
    return 0;
  const Picture p = Picture::parse(picture);
  if (p.kind != Picture::Kind::Text)
    return widestOf(metrics, widestCandidates(p));
  if (p.size <= 0)
    return 0;
  if (p.size > kLongestCode)
    return p.size * metrics.averageCharWidth();
  int widest = 0;
  for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
    widest = std::max(widest, metrics.horizontalAdvance(QLatin1Char(c)));
  return p.size * widest;
}

int valueRoom(const QTableView* list, const std::string& picture) {
  const int width = valueWidth(list->fontMetrics(), picture);
  if (width == 0)
    return 0;
  // A cell's text keeps the focus frame's margin and a pixel more on each side, and the grid's
  // line.
  const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  return width + 2 * margin + 2;
}

int entryRoom(const QWidget* list, const QString& text) {
  // A line edit keeps its frame and two pixels on each side of its text, and room for the cursor.
  const int frame = list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
  return list->fontMetrics().horizontalAdvance(text) + 2 * frame + 2 * 2 + 2;
}

int titleRoom(const QWidget* window, const QString& title) {
  // What the title bar keeps beside its words (its icon, its buttons, its margins), measured on a
  // bar of a known width.
  QStyleOptionTitleBar bar;
  bar.initFrom(window);
  const int high = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window);
  constexpr int kWide = 1000;
  bar.rect = QRect(0, 0, kWide, high);
  bar.text = title;
  bar.subControls = QStyle::SC_All;
  bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  const QRect label =
      window->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, window);
  const int beside = std::max(4 * high, kWide - label.width());
  // The title is written in the title bar's font, bold where the style makes it so.
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int frame =
      window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  return QFontMetrics(font).horizontalAdvance(title) + beside + 2 * frame + 8;
}

} // namespace ptl
