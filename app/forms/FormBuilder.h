#pragma once

#include <QByteArray>
#include <QWidget>
#include <stdexcept>

namespace ratedesk {

// A form that is missing, unreadable or lacks a widget the window needs.
class FormError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Builds the widget tree of a Qt Designer form (.ui) as a child of parent
// and returns its root widget (owned by parent). It takes the part of the
// format that hand-kept forms need: widgets of the classes in
// formWidgetClasses(), their object names and properties (set through the
// meta-object system, the root's geometry giving only its size), box and
// grid layouts with margins, spacing, stretch and item alignment, spacers.
// Anything else is refused with a FormError naming the element and its
// line, before any widget is made.
QWidget& buildForm(const QByteArray& content, QWidget& parent);

// The widget classes a form may use.
QStringList formWidgetClasses();

}  // namespace ratedesk
