#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace ratedesk {

// A form that is missing, unreadable, beyond the limits below or lacks a
// widget the window needs.
class FormError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What a form may be. Ours are a few KB with a few dozen widgets; a form
// far beyond these is a mistake or an attack (Qt's painting recurses per
// sibling: 30,000 of them overflow its stack).
inline constexpr std::uintmax_t kLargestForm = 1 << 20;          // bytes
inline constexpr std::uintmax_t kLargestFormPicture = 16 << 20;  // bytes
inline constexpr int kMostFormWidgets = 2000;
inline constexpr int kDeepestFormElement = 64;

// The bytes of the form at path: a regular file alone (a pipe would block
// the reading, a device never end it) of at most kLargestForm bytes.
// Throws FormError with the cause; the caller names the file.
QByteArray readFormFile(const std::filesystem::path& path);

// A widget as the form declares it.
struct FormWidget {
    QString className;
    QString name;
    std::int64_t line = 0;
};

// The widgets of a form, the root first, in the order of the file.
struct FormOutline {
    std::vector<FormWidget> widgets;

    const FormWidget& root() const { return widgets.front(); }
    // The first widget of that name; null when there is none.
    const FormWidget* find(const QString& name) const;
};

// Reads content as a Qt Designer form before Qt's loader is given it:
// well-formed XML without a document type or entities, <ui> holding one
// root <widget>, nesting at most kDeepestFormElement deep, at most
// kMostFormWidgets widgets, each of a class in knownClasses (or a promoted
// widget declared under <customwidgets> that extends one), and pictures
// named by the form (relative to folder) regular files of at most
// kLargestFormPicture bytes where they exist. Throws FormError with the line
// and the cause.
FormOutline outlineForm(const QByteArray& content, const QStringList& knownClasses,
                        const std::filesystem::path& folder);

}  // namespace ratedesk
