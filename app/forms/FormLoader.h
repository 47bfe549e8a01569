#pragma once

#include <QMainWindow>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/forms/FormBuilder.h"

namespace ratedesk {

// Loads the Qt Designer form fileName from the working directory as a child
// of parent and returns its root widget (owned by parent).
QWidget& loadForm(const QString& fileName, QWidget& parent);

// Both windows of the program are of one make: the form as the central
// widget of a frameless, translucent window at the desk's place, titled as
// the form. Returns the form's root widget.
QWidget& loadWindowForm(const QString& fileName, QMainWindow& window);

// Throws FormError naming the form file and the missing widget.
[[noreturn]] void throwMissingWidget(const QString& fileName, const char* kind, const char* name);

// The widget of the form named name, of kind T.
template <class T>
T& formWidget(QWidget& root, const QString& fileName, const char* name) {
    T* widget = root.findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) throwMissingWidget(fileName, T::staticMetaObject.className(), name);
    return *widget;
}

// Tells the user why a window could not be built: on stderr and in a
// critical box.
void reportStartupProblem(const std::string& message);

// The shape of every window's execute: builds the window on the running
// application object (or on one made from argc/argv), shows it and runs the
// event loop until it ends, then hands the window to finished. A window that
// cannot be built is reported and finished is not called.
void runWindow(int& argc, char** argv, const std::function<std::unique_ptr<QWidget>()>& build,
               const std::function<void(QWidget&)>& finished = {});

}  // namespace ratedesk
