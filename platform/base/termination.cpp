/*
 * Turns SIGTERM, SIGINT and SIGHUP into a quit of the Qt event loop through a pipe: the handler
 * writes a byte, and a notifier on the read end drains it and calls quit.
 */
#include "platform/base/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ptl {

namespace {

// The handler may only write: the loop reads the other end and quits there.
int g_wake[2] = {-1, -1};

void onTermination(int) {
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(g_wake[1], &byte, 1);
}

} // namespace

void quitEventLoopOnTermination() {
  auto* app = QCoreApplication::instance();
  // A second call, or a call with no application object, installs nothing.
  if (!app || g_wake[0] >= 0 || ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  auto* notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
    char bytes[16];
    // Reads until the pipe is empty, so several signals lead to one quit and the notifier stops
    // firing.
    while (::read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = onTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigset_t endings;
  sigemptyset(&endings);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    ::sigaction(sig, &action, nullptr);
    sigaddset(&endings, sig);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &endings, nullptr);
}

} // namespace ptl
