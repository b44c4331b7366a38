// The formatter tests run their widgets headless inside one application object.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>

namespace {

// A test that ends the program asks the application to quit; that request would make every
// later modal dialog return at once. Running the application loop briefly after each test
// takes the request back and delivers whatever the test left queued.
class SettleApplication : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Test discovery starts this binary without the test environment, so default to offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The data files lie beside the test binary; ctest names the folder, a direct run finds it.
    if (qEnvironmentVariableIsEmpty("TEST_DATA_DIR"))
        qputenv("TEST_DATA_DIR", QCoreApplication::applicationDirPath().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SettleApplication);
    return RUN_ALL_TESTS();
}
