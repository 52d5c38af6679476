#pragma once
// The browse tools' tag list window: rows of the browse's columns with a tick each, ticked and
// cleared one by one or all at once; OK gives the ticks back, Cancel leaves them as they were.

#include <QDialog>
#include <QRect>
#include <string>
#include <vector>

class QTreeWidget;

namespace ptl {

struct TagRow {
  std::string name;
  std::string second; // a second text beside the name (a picture), shown when asked for
  bool ticked = false;
};

class BrowseTagWindow : public QDialog {
  Q_OBJECT

public:
  BrowseTagWindow(const std::string& caption, std::vector<TagRow> rows, bool showSecond,
                  QWidget* parent = nullptr);

  // The rows with their ticks as they stand.
  const std::vector<TagRow>& rows() const { return m_rows; }
  QTreeWidget* list() const { return m_list; }

  // The buttons' actions; the highlighted row stays where it is.
  void toggleSelected();
  void selectAll();
  void selectNone();
  void invert();

  // Runs the window over `rows`: true when OK was pressed (the ticks are then written back).
  // `place`, when given, holds where the window was last closed and gets where it is closed now
  // (an empty rectangle: the window's own place).
  static bool run(QWidget* parent, const std::string& caption, std::vector<TagRow>& rows,
                  bool showSecond = false, QRect* place = nullptr);

private:
  void showTick(int row);

  std::vector<TagRow> m_rows;
  QTreeWidget* m_list = nullptr;
};

} // namespace ptl
