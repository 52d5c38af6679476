#pragma once
// The animals the sales-group form lists: the form's own list of animals (as the form took them
// from the tags), in code order, the code and last mass of each. The list follows what any window
// or program writes to those animals, the form's own steps as well as another program's, but
// never takes in an animal another window or computer tags; a click on a column header sorts by
// it (equal masses in code order) and a second click restores the code order.

#include "platform/framework/session.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ptl {

class OrderedList;
class RecordListModel;

class AnimalsOutList : public QWidget {
public:
  // Told each time the list was read, with its number of animals and their total mass in whole
  // kilograms.
  using Read = std::function<void(int count, ULONG totalMass)>;

  AnimalsOutList(Session& session, Read read, QWidget* parent);

  // Reads the list of the animals `codes` (the animals opened).
  void read(const std::vector<std::string>& codes);
  // Takes in now what was written to the animals: after a step of the form, whose next look at
  // the list should show it.
  void catchUp();

  RecordListModel* model() const;

private:
  void sum();

  OrderedList* m_list = nullptr;
  Read m_read;
};

} // namespace ptl
