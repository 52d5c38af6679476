#include "transactions/out/animals_out_list_window.h"

#include "data/dictionary.h"
#include "platform/windows/list_follower.h"
#include "platform/windows/list_widths.h"
#include "platform/windows/ordered_list.h"
#include "platform/windows/record_list.h"
#include "transactions/out/animals_out.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace ptl {

namespace {

std::vector<ListColumn> columns() {
  const FileDesc& d = FLA01::desc();
  return {{"Animal Cd", "", d.fieldIndex("AnimalCode"), 0, Qt::AlignLeft, {}},
          {"LastMass", "@N7.2B", d.fieldIndex("LastMass"), 0, Qt::AlignRight, {}}};
}

// None of the animals until the form reads its own.
bool noAnimal(const void*) {
  return false;
}

} // namespace

AnimalsOutList::AnimalsOutList(Session& session, Read read, QWidget* parent)
    : QWidget(parent), m_read(std::move(read)) {
  BrowseOrder byCode = tabOrder("", FLA01::AnimalCodeKey, LocatorKind::None, -1);
  byCode.keyBreaksTies = true; // equal masses stay in code order
  // One order and no tab bar: the list is a part of the form.
  m_list = new OrderedList(this, session.access<FLA01>(), columns(), {byCode}, nullptr, "?LIST");
  m_list->setFilter(noAnimal);
  RecordListModel* model = m_list->model();
  model->setFileLoaded(true); // the count and the total mass are of every animal listed
  QTableView* view = m_list->view();
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(view);
  view->horizontalHeader()->setStretchLastSection(false);
  view->setColumnWidth(0, 90);
  view->setColumnWidth(1, 90);
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The list is as wide as its columns, which keep their headings whole in the user's words.
  auto fit = [view] {
    view->setFixedWidth(view->horizontalHeader()->length() +
                        view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth());
  };
  keepColumnsWhole(view);
  fit();
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, fit);
  connect(model, &QAbstractItemModel::modelReset, this, [this] { sum(); });
}

RecordListModel* AnimalsOutList::model() const {
  return m_list->model();
}

void AnimalsOutList::read(const std::vector<std::string>& codes) {
  // Each read's own set: a reading under way keeps the set it began with.
  auto listed = std::make_shared<const std::set<std::string>>(codes.begin(), codes.end());
  m_list->setFilter([listed](const void* r) {
    return listed->count(static_cast<const FLA01*>(r)->AnimalCode.str()) > 0;
  });
  m_list->readFromTop();
}

void AnimalsOutList::catchUp() {
  ListFollower::catchUp(m_list->model());
}

void AnimalsOutList::sum() {
  RecordListModel* model = m_list->model();
  Number total;
  for (int r = 0; r < model->rowCount(); ++r)
    total += static_cast<const FLA01*>(model->record(r))->LastMass.value();
  if (m_read)
    m_read(model->rowCount(), wholeKilograms(total));
}

} // namespace ptl
