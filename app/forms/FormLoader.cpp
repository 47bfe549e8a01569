/*
 * Turns a form file into live widgets and hands them out by name and kind. loadForm reads the
 * bytes, has them outlined and only then passes the same bytes to QUiLoader, adding the file's
 * name to each FormError on the way. The Form it returns points to a root widget that the parent
 * owns, so it must not be used after the parent is gone.
 */
#include "app/forms/FormLoader.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QUiLoader>
#include <filesystem>

#include "app/forms/DisplayScaling.h"
#include "app/forms/ProgramFileNames.h"
#include "app/forms/WindowChrome.h"
#include "app/system/ProgramFileLookup.h"

namespace ratedesk {

namespace {

// The classes Qt's loader makes: its table, and the line Designer draws
// as a class of its own ("Line", made a QFrame).
QStringList loaderClasses(const QUiLoader& loader) {
    return loader.availableWidgets() << QStringLiteral("Line");
}

}  // namespace

QWidget* Form::find(const char* name, const QMetaObject& kind, bool required) const {
    const QString key = QString::fromLatin1(name);
    // findChild searches only below the widget it is called on, so the root's own name is compared
    // first.
    QWidget* found = root_->objectName() == key ? root_ : root_->findChild<QWidget*>(key);
    const std::string wanted = std::string(kind.className()) + " named \"" + name + "\"";
    if (found == nullptr) {
        if (!required) return nullptr;
        throw FormError("The form " + where_ + " has no " + wanted);
    }
    // widget() and optionalWidget() static_cast the result, which is valid only because of this
    // test. Subclasses pass; a widget of the wrong kind throws even when it is optional.
    if (!found->metaObject()->inherits(&kind)) {
        const FormWidget* declared = outline_.find(key);
        throw FormError("The form " + where_ + " has no " + wanted + ": " +
                        (declared != nullptr
                             ? "line " + std::to_string(declared->line) + " makes it"
                             : "it is") +
                        " a " + found->metaObject()->className());
    }
    return found;
}

Form loadForm(const QString& fileName, QWidget& parent) {
    const std::filesystem::path path = programFile(fileName.toStdString());
    const std::string where = programFileWhere(fileName.toStdString());
    QByteArray content;
    try {
        content = readFormFile(path);
    } catch (const FormError& e) {
        throw FormError("Cannot open the form " + where + ": " + e.what());
    }
    const auto cannotRead = [&](const std::string& cause) {
        return FormError("Cannot read the form " + where + ": " + cause);
    };

    std::error_code ignored;
    // A bare file name has an empty parent_path(), so the path is made absolute first. The
    // loader's working directory and the picture checks in outlineForm use this same folder, so
    // relative names mean the same files to both.
    const std::filesystem::path folder = std::filesystem::absolute(path, ignored).parent_path();
    QUiLoader loader;
    // Widgets of Qt's own alone: no plugin is loaded on a form's word.
    loader.clearPluginPaths();
    loader.setWorkingDirectory(QDir(QString::fromStdU16String(folder.u16string())));
    FormOutline outline;
    try {
        outline = outlineForm(content, loaderClasses(loader), folder);
    } catch (const FormError& e) {
        throw cannotRead(e.what());
    }

    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    // Owned here until the form is taken, then by parent.
    std::unique_ptr<QWidget> root(loader.load(&buffer, &parent));
    if (root == nullptr) {
        const QString said = loader.errorString();
        throw cannotRead("Qt's form loader refused it: " +
                         (said.isEmpty() ? std::string("it made no widget") : said.toStdString()));
    }
    // Throwing here deletes the root, which also takes itself out of parent's children.
    if (root->isWindow())
        throw cannotRead("line " + std::to_string(outline.root().line) + ": the root widget \"" +
                         outline.root().name.toStdString() + "\" is a " +
                         root->metaObject()->className() +
                         ", a window of its own; expected a widget to place in the window "
                         "(such as a QWidget or a QFrame)");
    return Form(*root.release(), where, std::move(outline));
}

Form loadWindowForm(const QString& fileName, QMainWindow& window) {
    Form form = loadForm(fileName, window);
    window.setCentralWidget(&form.root());
    // With a free area of 1280 by 720 at the origin, x becomes min(1020, 1280 - 341) = 939 and y
    // stays 100.
    placeOnScreen(window, QRect(1020, 100, 341, 501));
    // Changing the flags hides a window already shown, so this belongs before show().
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowTitle(form.root().windowTitle());
    return form;
}

}  // namespace ratedesk
