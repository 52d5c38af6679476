#pragma once
// Small pieces the list windows of the master files share: look-ups for computed columns, headings
// over groups of columns, fields under columns, and column widths that fit their text.

#include "data/dictionary.h"
#include "platform/base/date_time.h"
#include "platform/base/picture.h"
#include "platform/framework/file_manager.h"
#include "platform/windows/record_list.h"
#include "ui/translator_qt.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ptl {

// The text of a field of the record that `fill` keys, read without disturbing the file's buffer or
// position (a caller may hold a record there): blank when there is no such record.
template <class R>
std::string lookedUp(FileManagerT<R>& file, int key, const std::function<void(R&)>& fill,
                     int field) {
  if (!file.opened())
    return {};
  FileManager::State kept = file.saveState();
  file.record.clear();
  fill(file.record);
  std::string text;
  if (file.tryFetch(key) == Level::Benign)
    text = fieldText(R::desc(), &file.record, field);
  file.restoreState(kept);
  return text;
}

// A list's column "Description" of the record of another file that its row names by a code (`fill`
// puts the code into a record of that file): blank for a blank code or one that is not on file.
template <class R>
ListColumn descriptionColumn(FileManagerT<R>& file, int key, const char* field, int width,
                             std::function<std::string(const void* row)> codeOf,
                             std::function<void(R&, const std::string&)> fill,
                             Qt::Alignment align = Qt::AlignLeft) {
  const int shown = R::desc().fieldIndex(field);
  return {"Description",
          "@s25",
          -1,
          width,
          align,
          [&file, key, shown, codeOf = std::move(codeOf), fill = std::move(fill)](const void* row) {
            std::string code(clipped(codeOf(row)));
            if (code.empty())
              return std::string();
            return lookedUp<R>(
                file, key, [&](R& r) { fill(r, code); }, shown);
          }};
}

// The description of an account, read without disturbing the accounts file: blank for a blank code
// or one that is not on file.
inline std::string accountDescription(FileManagerT<FLA10>& accounts, std::string_view code) {
  if (clipped(code).empty())
    return {};
  return lookedUp<FLA10>(
      accounts, FLA10::AccCodeKey, [code](FLA10& a) { a.AccCode = code; },
      FLA10::desc().fieldIndex("Description"));
}

// A list's column "Description" of the account its row names.
inline ListColumn accountDescriptionColumn(FileManagerT<FLA10>& accounts, int width,
                                           std::function<std::string(const void* row)> codeOf) {
  return {"Description",
          "@s25",
          -1,
          width,
          Qt::AlignLeft,
          [&accounts, codeOf = std::move(codeOf)](const void* row) {
            return accountDescription(accounts, codeOf(row));
          }};
}

// The controls that stand above or below a list's columns follow the columns' places as they are
// resized or scrolled.
inline void followColumns(QWidget* strip, QTableView* list, const std::function<void()>& place) {
  QObject::connect(list->horizontalHeader(), &QHeaderView::sectionResized, strip, place);
  QObject::connect(list->horizontalHeader(), &QHeaderView::geometriesChanged, strip, place);
  QObject::connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, strip, place);
}

// Where a column lies, in the coordinates of a widget beside the list in the same window.
inline std::pair<int, int> columnSpan(const QWidget* strip, QTableView* list, int first, int last) {
  QHeaderView* h = list->horizontalHeader();
  int origin = h->mapTo(strip->parentWidget(), QPoint(0, 0)).x() - strip->x();
  int left = h->sectionViewportPosition(first);
  int right = h->sectionViewportPosition(last) + h->sectionSize(last);
  return {origin + left, origin + right};
}

// Headings over groups of a list's columns ("Ration" over the ration's code and description).
class ColumnGroups : public QWidget {
public:
  struct Group {
    int first, last;
    QString text;
  };
  ColumnGroups(QTableView* list, std::vector<Group> groups, QWidget* parent)
      : QWidget(parent), m_list(list), m_groups(std::move(groups)) {
    setObjectName("?ColumnGroups");
    // The headings are kept where the translator finds them, and drawn from there.
    QStringList texts;
    for (const Group& g : m_groups)
      texts << g.text;
    setProperty(kHeadingsProperty, texts);
    setFixedHeight(list->horizontalHeader()->sizeHint().height());
    followColumns(this, list, [this] { update(); });
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QHeaderView* h = m_list->horizontalHeader();
    int origin = h->mapTo(parentWidget(), QPoint(0, 0)).x() - x();
    p.setClipRect(origin, 0, h->width(), height());
    const QStringList texts = property(kHeadingsProperty).toStringList();
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
      const Group& g = m_groups[i];
      auto [left, right] = columnSpan(this, m_list, g.first, g.last);
      QStyleOptionHeader opt;
      opt.initFrom(this);
      opt.rect = QRect(left, 0, right - left, height());
      opt.text =
          static_cast<qsizetype>(i) < texts.size() ? texts[static_cast<qsizetype>(i)] : g.text;
      opt.textAlignment = Qt::AlignCenter;
      opt.position = QStyleOptionHeader::OnlyOneSection;
      style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
  }

private:
  QTableView* m_list;
  std::vector<Group> m_groups;
};

// Fields placed under columns of a list (a column's total under the column).
class ColumnFields : public QWidget {
public:
  ColumnFields(QTableView* list, QWidget* parent) : QWidget(parent), m_list(list) {
    setObjectName("?ColumnFields");
    followColumns(this, list, [this] { place(); });
  }
  QLineEdit* add(const char* name, int column) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    m_fields.push_back({e, column});
    setFixedHeight(e->sizeHint().height());
    place();
    return e;
  }

protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void moveEvent(QMoveEvent*) override { place(); }

private:
  void place() {
    for (auto [field, column] : m_fields) {
      auto [left, right] = columnSpan(this, m_list, column, column);
      field->setGeometry(left, 0, right - left, height());
    }
  }
  QTableView* m_list;
  std::vector<std::pair<QLineEdit*, int>> m_fields;
};

inline std::string amountText(const PTL_DEC(7, 2) & amount) {
  std::string s = formatNumber(Picture::parse("@n15.2"), amount.raw(), 2);
  auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// Widens a column that is too narrow for `sample` (our dates are written wider than the columns
// were designed for), and the window with it.
inline void fitColumn(QWidget* window, QTableView* list, int column, const QString& sample) {
  int needed = list->fontMetrics().horizontalAdvance(sample) + 12;
  if (int wider = needed - list->columnWidth(column); wider > 0) {
    list->setColumnWidth(column, needed);
    window->resize(window->width() + wider, window->height());
  }
}

inline QString longestDate() {
  return QString::fromStdString(formatDate("@d17", dateFromYmd(2028, 9, 30)));
}

} // namespace ptl
