#pragma once

#include <QMainWindow>
#include <QMetaObject>
#include <QString>
#include <QWidget>
#include <string>

#include "app/forms/FormFile.h"

namespace ratedesk {

// A form built into widgets, with what its file said of them.
class Form {
  public:
    Form(QWidget& root, std::string where, FormOutline outline)
        : root_(&root), where_(std::move(where)), outline_(std::move(outline)) {}

    QWidget& root() const { return *root_; }
    // The form's file for messages: its path, or its name and the folder
    // it was looked for in.
    const std::string& where() const { return where_; }

    // The widget named name, of kind T. Throws FormError naming the file
    // and the widget, and the line and class where the form holds it as
    // another kind.
    template <class T>
    T& widget(const char* name) const {
        return static_cast<T&>(*find(name, T::staticMetaObject, true));
    }
    // The same, or null when the form has no widget of that name.
    template <class T>
    T* optionalWidget(const char* name) const {
        return static_cast<T*>(find(name, T::staticMetaObject, false));
    }

  private:
    QWidget* find(const char* name, const QMetaObject& kind, bool required) const;

    QWidget* root_;
    std::string where_;
    FormOutline outline_;
};

// Loads the Qt Designer form fileName from the working directory (or the
// installed folder, see programFile) with Qt's form loader, as a child of
// parent (which owns its root widget). The file is read and checked first
// (readFormFile, outlineForm); the root must be a widget to place inside a
// window, not a window of its own. Throws FormError naming the file, with
// the line where known and Qt's loader's own words where it refused.
Form loadForm(const QString& fileName, QWidget& parent);

// Both windows of the program are of one make: the form as the central
// widget of a frameless, translucent window at the desk's place, titled as
// the form.
Form loadWindowForm(const QString& fileName, QMainWindow& window);

}  // namespace ratedesk
