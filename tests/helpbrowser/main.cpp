// Runs the help browser tests inside one QApplication, headless unless told otherwise.
#include <gtest/gtest.h>

#include <QApplication>

#include "tests/htmldoc/over_given_check.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    budget_test::Install();
    return RUN_ALL_TESTS();
}
