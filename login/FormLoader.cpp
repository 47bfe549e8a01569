/*
 * Builds a widget tree from a Qt form at run time and turns a failure into a FormError that names
 * the file and the current directory. Startup problems go to stderr first and then into a modal
 * message box.
 */
#include "login/FormLoader.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QUiLoader>
#include <iostream>

namespace ratedesk {

namespace {

// A relative file name is resolved against the current directory, so the message gives both.
std::string whereIs(const QString& fileName) {
    return fileName.toStdString() + " (in " + QDir::currentPath().toStdString() + ")";
}

}  // namespace

QWidget& loadForm(const QString& fileName, QWidget& parent) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FormError("Cannot open the form " + whereIs(fileName) + ": " +
                        file.errorString().toStdString());
    }
    QUiLoader loader;
    QWidget* form = loader.load(&file, &parent);
    if (form == nullptr) {
        throw FormError("Cannot read the form " + whereIs(fileName) + ": " +
                        loader.errorString().toStdString());
    }
    // The form is a child of parent, which deletes it; the reference must not be used after that.
    return *form;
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

}  // namespace ratedesk
