// The desktop suites are one program, so that the Qt, Qt Test and core
// headers they all read are compiled once: `desktop_tests SUITE [Qt Test
// options]` runs the suite SUITE in a process of its own, as its own program
// would have (one application a process: a look's scale factor, say, must be
// set before the application starts).
#pragma once

#include <QtTest>

namespace norvane::testing {

using DesktopSuiteMain = int (*)(int argc, char** argv);

// Makes `main` the suite called `name`; called once for each suite, before main.
bool RegisterDesktopSuite(const char* name, DesktopSuiteMain main);

}  // namespace norvane::testing

// The suite of the Qt Test class `TestObject`, started as QTEST_MAIN starts it.
#define NORVANE_DESKTOP_SUITE(TestObject)                                                                       \
  namespace {                                                                                                   \
  int Run##TestObject(int argc, char* argv[]) {                                                                 \
    QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                          \
    QTEST_MAIN_SETUP()                                                                                          \
    TestObject tc;                                                                                              \
    QTEST_SET_MAIN_SOURCE_PATH                                                                                  \
    return QTest::qExec(&tc, argc, argv);                                                                       \
  }                                                                                                             \
  [[maybe_unused]] const bool registered##TestObject = norvane::testing::RegisterDesktopSuite(#TestObject,      \
                                                                                              Run##TestObject); \
  }
