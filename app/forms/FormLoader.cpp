/*
 * Turns a form file into widgets and runs a window from building to closing. loadForm reads the
 * bytes and passes them to buildForm, and loadWindowForm makes the result the centre of a window.
 * In runWindow, an exception from the build step is shown through reportStartupProblem and the
 * function returns normally, so its caller sees no failure.
 */
#include "app/forms/FormLoader.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <iostream>

#include "app/forms/ProgramFilePath.h"
#include "app/forms/WindowChrome.h"

namespace ratedesk {

namespace {

// The form as found: in the working directory, or in the installed folder.
std::string whereIs(const QString& fileName) { return programFileWhere(fileName.toStdString()); }

}  // namespace

QWidget& loadForm(const QString& fileName, QWidget& parent) {
    QFile file(programFilePath(fileName.toStdString()));
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormError("Cannot open the form " + whereIs(fileName) + ": " +
                        file.errorString().toStdString());
    }
    const QByteArray content = file.readAll();
    // readAll reports no failure itself, so without this check a broken read would pass as an
    // empty or short form.
    if (file.error() != QFileDevice::NoError) {
        throw FormError("Cannot read the form " + whereIs(fileName) + ": " +
                        file.errorString().toStdString());
    }
    try {
        return buildForm(content, parent);
    } catch (const FormError& e) {
        // Adds the file's name and place to the message from buildForm, which is given only the
        // content.
        throw FormError("Cannot read the form " + whereIs(fileName) + ": " + e.what());
    }
}

QWidget& loadWindowForm(const QString& fileName, QMainWindow& window) {
    QWidget& form = loadForm(fileName, window);
    window.setCentralWidget(&form);
    window.setGeometry(1020, 100, 341, 501);
    // Replaces all window flags and hides a window already on screen, so it belongs before show().
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowTitle(form.windowTitle());
    return form;
}

void throwMissingWidget(const QString& fileName, const char* kind, const char* name) {
    throw FormError("The form " + whereIs(fileName) + " has no " + kind + " named \"" + name +
                    "\"");
}

void reportStartupProblem(const std::string& message) {
    std::cerr << "ratedesk: " << message << std::endl;
    QMessageBox::critical(nullptr, QStringLiteral("RateDesk"), QString::fromStdString(message),
                          QMessageBox::Ok);
}

void runWindow(int& argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& build,
               const std::function<void(QWidget&)>& finished) {
    // Declared before window, so it is destroyed after it: widgets must not outlive the
    // application object.
    std::unique_ptr<QApplication> ownApplication;
    if (QApplication::instance() == nullptr) {
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    applyToolTipPalette();
    std::unique_ptr<QWidget> window;
    try {
        window = build();
    } catch (const std::exception& e) {
        reportStartupProblem(e.what());
        return;
    }
    window->show();
    QApplication::exec();
    // An empty finished, the default, would throw when called.
    if (finished) finished(*window);
}

}  // namespace ratedesk
