#pragma once
// The application a benchmark that lays out or writes documents needs: the PDF's fonts come from
// the application's font database; no screen is needed.

#include <QGuiApplication>

namespace bench {

class OffscreenApp {
public:
  explicit OffscreenApp(char** argv) : m_app((offscreen(), m_argc), argv) {}

private:
  static void offscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  int m_argc = 1;
  QGuiApplication m_app;
};

} // namespace bench
