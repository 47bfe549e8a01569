// These tests drive real widgets: one application object for the process.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // No OpenGL: the widgets do not need it, and the GL driver's one-time
    // allocations would read as leaks in the sanitizer build.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
