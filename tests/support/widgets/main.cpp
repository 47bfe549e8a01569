// These tests drive real widgets: one application object for the process.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // No OpenGL: the widgets do not need it, and the GL driver's one-time
    // allocations would read as leaks in the sanitizer build.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
#ifdef RATEDESK_TEST_FONT_DIR
    // Qt's offscreen platform on Windows draws text only with fonts from
    // this folder; without them every text check would see blank widgets.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", RATEDESK_TEST_FONT_DIR);
#endif
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
