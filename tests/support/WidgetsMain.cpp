// The main of the tests whose framework concern needs Qt's widgets application on
// Linux (windows, their timers, posted messages): GoogleTest inside it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <QApplication>
#endif

int main(int argc, char** argv) {
#ifndef _WIN32
    QApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
