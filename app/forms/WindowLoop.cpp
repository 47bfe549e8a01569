/*
 * Runs one window from its building to the end of the event loop, reporting an exception from the
 * build instead of passing it on.
 */
#include "app/forms/WindowLoop.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

#include "app/forms/DisplayScaling.h"
#include "app/forms/WindowChrome.h"

namespace ratedesk {

void reportStartupProblem(const std::string& message) {
    std::cerr << "ratedesk: " << message << std::endl;
    QMessageBox::critical(nullptr, QStringLiteral("RateDesk"), QString::fromStdString(message),
                          QMessageBox::Ok);
}

void runWindow(int& argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& build,
               const std::function<void(QWidget&)>& finished) {
    // Declared before window, so that the window is destroyed while the application object still
    // exists.
    std::unique_ptr<QApplication> ownApplication;
    if (QApplication::instance() == nullptr) {
        enableDisplayScaling();
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    applyToolTipPalette();
    std::unique_ptr<QWidget> window;
    try {
        window = build();
    } catch (const std::exception& e) {
        // The message box needs an application object, which exists by now in either case.
        reportStartupProblem(e.what());
        return;
    }
    window->show();
    QApplication::exec();
    if (finished) finished(*window);
}

}  // namespace ratedesk
