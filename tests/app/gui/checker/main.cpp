// The coordinate checker's tests; started with --coordinate-checker N, the
// same program is the desktop side of the checker's test instead: it opens the checker N
// times in a row, as the main window's button does, on $DISPLAY.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstring>
#include <iostream>
#include <string>

#include "app/gui/CoordinateChecker.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--coordinate-checker") == 0) {
        QApplication application(argc, argv);
        // The main window stays open behind the checker in the program.
        application.setQuitOnLastWindowClosed(false);
        try {
            for (int i = std::stoi(argv[2]); i > 0; --i) ratedesk::xyz();
        } catch (const std::exception& e) {
            std::cerr << e.what() << '\n';
            return 1;
        }
        return 0;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
