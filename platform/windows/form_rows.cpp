/*
 * Builds form layouts from declared rows. promptFor makes a label named after its control that
 * moves the focus to it. addFormRows places each row's prompt, control and beside widgets across
 * the grid's columns. radioRow fills a titled box with radio buttons numbered in a group.
 */
#include "platform/windows/form_rows.h"

#include <QHBoxLayout>
#include <QRadioButton>

namespace ptl {

QLabel* promptFor(const char* text, QWidget* control) {
  auto* l = new QLabel(text, control->parentWidget());
  l->setObjectName(control->objectName() + ":Prompt");
  l->setBuddy(control);
  return l;
}

int addFormRows(QGridLayout* grid, std::initializer_list<FormRow> rows, int first) {
  int row = first;
  for (const FormRow& r : rows) {
    int column = 0;
    if (r.prompt) {
      QLabel* p = promptFor(r.prompt, r.control);
      if (r.promptMade)
        *r.promptMade = p;
      grid->addWidget(p, row, column++);
    }
    // A tight row puts the control and its beside widgets in one horizontal layout ending in a
    // stretch, so besideSpan and besideAlign play no part.
    if (r.besideTight) {
      auto* pair = new QHBoxLayout;
      pair->addWidget(r.control);
      for (QWidget* w : r.beside)
        pair->addWidget(w);
      pair->addStretch(1);
      grid->addLayout(pair, row, column, 1, r.span);
      ++row;
      continue;
    }
    grid->addWidget(r.control, row, column, 1, r.span);
    column += r.span;
    for (std::size_t i = 0; i < r.beside.size(); ++i) {
      // Only the last beside widget takes besideSpan. With a prompt, span 2, two beside widgets
      // and besideSpan 3: the control fills columns 1-2, the first beside widget column 3, the
      // last columns 4-6.
      const int span = i + 1 == r.beside.size() ? r.besideSpan : 1;
      grid->addWidget(r.beside[i], row, column, 1, span, r.besideAlign);
      column += span;
    }
    ++row;
  }
  return row;
}

RadioRow radioRow(QWidget* parent, const char* title, const char* name,
                  std::initializer_list<const char*> texts, const std::string& radioName,
                  bool stretch) {
  auto* box = new QGroupBox(title, parent);
  box->setObjectName(name);
  auto* row = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  int id = 0;
  for (const char* text : texts) {
    auto* r = new QRadioButton(text, box);
    // The id is raised before use, so the first button is named radioName followed by 1.
    r->setObjectName(QString::fromStdString(radioName + std::to_string(++id)));
    group->addButton(r, id);
    row->addWidget(r);
  }
  if (stretch)
    row->addStretch(1);
  return {box, group};
}

} // namespace ptl
