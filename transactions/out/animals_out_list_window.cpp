#include "transactions/out/animals_out_list_window.h"

#include "data/dictionary.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/record_list.h"
#include "transactions/out/animals_out.h"

#include <QHeaderView>
#include <QScrollBar>

namespace ptl {

namespace {

std::vector<ListColumn> columns() {
  const FileDesc& d = FLA01::desc();
  return {{"Animal Cd", "", d.fieldIndex("AnimalCode"), 0, Qt::AlignLeft, {}},
          {"LastMass", "@N7.2B", d.fieldIndex("LastMass"), 0, Qt::AlignRight, {}}};
}

} // namespace

AnimalsOutList::AnimalsOutList(Session& session, Read read, QWidget* parent)
    : QTableView(parent), m_read(std::move(read)) {
  setObjectName("?LIST");
  m_model = new RecordListModel(session.access<FLA01>(), columns(), this);
  m_model->setFileLoaded(true); // the count and the total mass are of every animal listed
  sortBy(-1);
  setModel(m_model);
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  horizontalHeader()->setSectionsClickable(true);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    sortBy(m_sortColumn == column ? -1 : column);
    m_model->reload();
  });
  setColumnWidth(0, 90);
  setColumnWidth(1, 90);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The list is as wide as its columns, which keep their headings whole in the user's words.
  auto fit = [this] {
    setFixedWidth(horizontalHeader()->length() + verticalScrollBar()->sizeHint().width() +
                  2 * frameWidth());
  };
  keepColumnsWhole(this);
  fit();
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, fit);
  connect(m_model, &QAbstractItemModel::modelReset, this, [this] { sum(); });
  new ListFollower(m_model, this);
}

void AnimalsOutList::read(const std::vector<std::string>& codes) {
  m_codes = std::make_shared<const std::set<std::string>>(codes.begin(), codes.end());
  sortBy(m_sortColumn);
  m_model->reload();
}

void AnimalsOutList::catchUp() {
  ListFollower::catchUp(m_model);
}

void AnimalsOutList::sortBy(int column) {
  m_sortColumn = column;
  const FileDesc& d = FLA01::desc();
  SortOrder order;
  order.key = FLA01::AnimalCodeKey;
  order.filter = [codes = m_codes](const void* r) {
    return codes->count(static_cast<const FLA01*>(r)->AnimalCode.str()) > 0;
  };
  // Equal masses stay in code order.
  if (column == 1)
    order.fields = {d.fieldIndex("LastMass"), d.fieldIndex("AnimalCode")};
  m_model->setOrder(std::move(order));
  horizontalHeader()->setSortIndicatorShown(column >= 0);
  if (column >= 0)
    horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void AnimalsOutList::sum() {
  Number total;
  for (int r = 0; r < m_model->rowCount(); ++r)
    total += static_cast<const FLA01*>(m_model->record(r))->LastMass.value();
  if (m_read)
    m_read(m_model->rowCount(), wholeKilograms(total));
}

} // namespace ptl
