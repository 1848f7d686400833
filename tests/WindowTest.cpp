// The main window driven as a user drives it: mouse clicks and keys on the
// real main window, its file dialogs and boxes answered by the test, on synthetic
// files.
#include <QtTest>

#include "WindowTest.h"

void WindowTest::initTestCase() { StartApplication(); }

void WindowTest::init() { OpenWindow(); }

void WindowTest::cleanup() { CloseWindow(); }

QTEST_MAIN(WindowTest)
