#pragma once
// Waits of window tests that hold on a slow or busy machine: a test waits for what it needs to
// have happened, never for a length of time. A wait of so many milliseconds loses the race when
// the machine stalls the test (QTest::qWait may end without handling a timer that fell due while
// it slept), and a count of tries runs out sooner on a busy machine than on a quiet one.

#include <QObject>
#include <QTest>
#include <QTimer>

namespace ptl::test {

// How long a wait for something that must happen may take before the test fails. Only a test that
// would otherwise hang reaches it, so it is long: it is no measure of speed.
inline constexpr int kPatience = 60'000;

// Runs the event loop until `done()` holds; false if it never did.
template <class Done> bool waitUntil(Done done) {
  return done() || QTest::qWaitFor(done, kPatience);
}

// Runs the event loop until every timer due within `ms` from now has fired, however long the
// machine takes to get there: a precise timer started now and due after them fires after them.
// For proving that a timer already started (a click waiting to be known as no double click) does
// nothing more.
inline bool letTimersDueWithin(int ms) {
  bool fired = false;
  QTimer marker;
  marker.setSingleShot(true);
  marker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
  marker.start(ms);
  return waitUntil([&fired] { return fired; });
}

} // namespace ptl::test
