#pragma once
// The animal query: every animal with its figures, eight tabs choosing which animals are shown, a
// totals panel over the animals of the tab, code and sex corrected in the list, and the chosen
// animal's transaction lines a button away. Its figures are masters/figures/animal_figures.h, its
// rules masters/figures/animal_query.h.

#include "masters/figures/animal_figures.h"
#include "masters/figures/animal_query.h"
#include "masters/figures/purchase_share.h"
#include "platform/framework/session.h"
#include "platform/windows/browse_window.h"

#include <map>
#include <memory>
#include <string>

class QLineEdit;

namespace ptl {

class ProcedureRegistry;

// No Q_OBJECT of its own: the figures' decimals are more than the meta-object compiler reads.
class AnimalQueryWindow : public BrowseWindow {
public:
  explicit AnimalQueryWindow(Session& session);

  const AnimalTotals& totals() const { return m_totals; }

protected:
  bool init() override;
  void listReset() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  AnimalQueryWindow(Session& session, std::shared_ptr<PurchaseShares> shares);
  void lookup(const char* procedure);
  void showTransactions();
  void updateButtons();
  void showTotals();

  std::shared_ptr<PurchaseShares> m_shares;
  AnimalTotals m_totals;
  std::map<std::string, QLineEdit*> m_panel;
  // The look-up button of each tab (null where the tab has none).
  std::vector<QPushButton*> m_lookups;
  QPushButton* m_transactions = nullptr;
};

std::unique_ptr<AnimalQueryWindow> makeAnimalQueryWindow(Session& session);

// The procedure the Queries menu starts.
void VIEWANIMALS(Session& session);

void registerAnimalQueryProcedures(ProcedureRegistry& registry);

} // namespace ptl
