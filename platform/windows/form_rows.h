#pragma once
// The rows of a form: a prompt before each control, in the first columns of a grid, with what
// stands beside the control after it. A window declares its rows instead of placing each widget.

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <initializer_list>
#include <string>
#include <vector>

namespace ptl {

// The prompt of a control: a label named after it ("<name>:Prompt") whose mnemonic moves to it.
QLabel* promptFor(const char* text, QWidget* control);

struct FormRow {
  const char* prompt = nullptr; // none: the control starts in the prompts' column
  QWidget* control = nullptr;
  std::vector<QWidget*> beside = {}; // in the columns after the control, one each
  int span = 1;                      // the columns the control takes
  int besideSpan = 1;                // the columns the last of `beside` takes
  Qt::Alignment besideAlign = {};
  // `beside` sits right against the control, in its column, rather than in columns of its own.
  bool besideTight = false;
  QLabel** promptMade = nullptr; // keeps the prompt, for a window that enables it with the control
};

// Lays `rows` out in `grid` from its row `first`; returns the row after them.
int addFormRows(QGridLayout* grid, std::initializer_list<FormRow> rows, int first = 0);

// A titled row of radio buttons, numbered from 1 in their group (their ids) and named
// `radioName` followed by the number; with `stretch` they keep to the left of the row.
struct RadioRow {
  QGroupBox* box;
  QButtonGroup* group;
};
RadioRow radioRow(QWidget* parent, const char* title, const char* name,
                  std::initializer_list<const char*> texts, const std::string& radioName,
                  bool stretch = false);

} // namespace ptl
