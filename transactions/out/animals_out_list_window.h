#pragma once
// The animals the sales-group form lists: every tagged animal in code order, the code and last
// mass of each. The list follows what any window or program writes to the animals, the form's own
// steps as well as another program's; a click on a column header sorts by it and a second click
// restores the code order.

#include "platform/framework/session.h"

#include <QTableView>
#include <functional>

namespace ptl {

class RecordListModel;

class AnimalsOutList : public QTableView {
public:
  // Told each time the list was read, with its number of animals and their total mass in whole
  // kilograms.
  using Read = std::function<void(int count, ULONG totalMass)>;

  AnimalsOutList(Session& session, Read read, QWidget* parent);

  // Reads the list (the animals opened).
  void read();
  // Takes in now what was written to the animals: after a step of the form, whose next look at
  // the list should show it.
  void catchUp();

  RecordListModel* model() const { return m_model; }

private:
  void sortBy(int column);
  void sum();

  RecordListModel* m_model = nullptr;
  Read m_read;
  int m_sortColumn = -1; // -1 for the code order
};

} // namespace ptl
