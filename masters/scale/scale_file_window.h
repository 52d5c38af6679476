#pragma once
// The window both scale imports share: the scale file with its look-up, the weigh date, the file's
// lines under "Imported Data", and Import and Cancel. An import supplies its own control names,
// the scale program it reads by, and what Import does; both read the file through
// ScaleFileReading (masters/scale/scale_file_reading.h), which tells the user once what a file gave.

#include "data/dictionary.h"
#include "platform/windows/procedure_window.h"

#include <functional>
#include <string>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace ptl {

struct ScaleFileNames {
  const char* lookUp;
  const char* filePrompt;
  const char* datePrompt;
  const char* list;
  const char* import;
  const char* cancel;
};

class ScaleFileWindow : public ProcedureWindow {
  Q_OBJECT

public:
  ScaleFileWindow(Session& session, WindowIdentity identity, const ScaleFileNames& names,
                  QWidget* parent = nullptr);

  // Asks for the scale file: (dialog title, filter) -> the chosen name, "" when none. A file
  // dialog unless replaced (tests).
  std::function<std::string(const std::string& title, const std::string& filter)> chooseFile;
  // Runs the validation of the imported rows once they are in.
  std::function<void(Session&)> validate;

  // The file type the look-up offers, from W90:FileExt of the scale program.
  static std::string fileFilter(const FLW90& program);

  void lookUpFile();
  // Shows the lines of the file named in the entry.
  void showFile();
  virtual void importFile() = 0;

protected:
  // The file look-up comes up at once, as if "..." had been pressed.
  bool init() override;
  // The scale program whose layout the file has.
  virtual const FLW90& program() = 0;

  QLineEdit* m_fileName = nullptr;
  QLineEdit* m_weighDate = nullptr;
  QListWidget* m_lines = nullptr;
  QPushButton* m_import = nullptr;
};

} // namespace ptl
