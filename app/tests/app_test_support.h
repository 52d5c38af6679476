#pragma once
// Helpers of the main program's window tests: answering modal windows, screenshots.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ptl::test {

// Answers the next modal window whose object name is `name` (any modal window when empty) with
// `act`, once, as soon as it is shown. Keep the returned timer alive until the window is done.
inline std::unique_ptr<QTimer> whenModal(const QString& name, std::function<void(QWidget*)> act) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(0);
  QTimer* t = timer.get();
  QObject::connect(t, &QTimer::timeout, t, [t, name, act = std::move(act)] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || (!name.isEmpty() && w->objectName() != name))
      return;
    t->stop();
    act(w);
  });
  timer->start();
  return timer;
}

inline void typeInto(QWidget* window, const char* control, const QString& text) {
  auto* e = window->findChild<QLineEdit*>(control);
  ASSERT_NE(e, nullptr) << control;
  e->clear();
  QTest::keyClicks(e, text);
}

inline void click(QWidget* window, const char* control) {
  auto* b = window->findChild<QPushButton*>(control);
  ASSERT_NE(b, nullptr) << control;
  QTest::mouseClick(b, Qt::LeftButton);
}

// Keeps a picture of the window with the test's artifacts (a temporary folder without them).
inline std::string screenshot(QWidget* w, const std::string& name) {
  QByteArray where = qgetenv("PTL_ARTIFACT_DIR");
  std::filesystem::path dir = where.isEmpty()
                                  ? std::filesystem::temp_directory_path() / "ptl-artifacts"
                                  : std::filesystem::path(where.toStdString());
  std::filesystem::create_directories(dir);
  std::string file = (dir / (name + ".png")).string();
  w->grab().save(QString::fromStdString(file));
  return file;
}

} // namespace ptl::test
