#pragma once
// "Building Keys ...": the progress of a key rebuild, with the key being built and "Stop".

#include "tablebrowser/columns/build_keys.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ptl {

class BuildKeysWindow : public QDialog, public KeyBuild::Display {
  Q_OBJECT

public:
  explicit BuildKeysWindow(QWidget* parent = nullptr);

  void start() override;
  void finish() override;
  void showKey(const std::string& text) override;
  void showBar(int percent) override;
  bool stopPressed() override;

  // Called each time the window has taken its events during a rebuild (for tests).
  std::function<void(BuildKeysWindow&)> onEvents;

private:
  QLabel* m_key = nullptr;
  QProgressBar* m_bar = nullptr;
  QPushButton* m_stop = nullptr;
  bool m_stopped = false;
  bool m_waitCursor = false;
  QElapsedTimer m_sinceEvents;
};

} // namespace ptl
