#pragma once
// For the tests of what draws text (the writers of documents): fonts need a QGuiApplication; one
// serves every test of the program, made on the offscreen platform unless another is named.

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace ptl::reporting {

class FontAppTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance())
      return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "platform_reporting_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
  }
};

} // namespace ptl::reporting
