/*
 * Checks a form's bytes before Qt's loader is given them, in two stages that each throw a
 * FormError at the first thing they refuse. readFormFile looks at what stands at the path, then
 * reads it with a bound of its own. outlineForm walks the bytes once as XML, keeping a stack of
 * the open elements that gives it the depth, the parent and the element whose text it is
 * gathering. Widget classes are judged after that walk, once the promotions are known. The outline
 * it returns keeps each widget's line, so that later messages can point to it.
 */
#include "app/forms/FormFile.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace ratedesk {

namespace {

std::string quoted(const QString& text) { return "\"" + text.toStdString() + "\""; }

// The shift by 20 divides by 1,048,576 and drops the rest: kLargestForm reads "1048576 bytes (1
// MiB)".
std::string sizeText(std::uintmax_t bytes) {
    return std::to_string(bytes) + " bytes (" + std::to_string(bytes >> 20) + " MiB)";
}

// What stands at path, when it is no regular file of at most limit bytes.
std::optional<std::string> unfitFile(const std::filesystem::path& path, std::uintmax_t limit) {
    // The error_code overloads hand a failure back instead of throwing, so that the caller can
    // word it as a FormError. status follows symbolic links: a link to a regular file counts as
    // one.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error) return error.message();
    if (std::filesystem::is_directory(status)) return "it is a folder, not a file";
    if (!std::filesystem::is_regular_file(status))
        return "it is not a regular file (a device, pipe or socket)";
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return error.message();
    if (size > limit)
        return "it holds " + std::to_string(size) + " bytes, more than " + sizeText(limit);
    return std::nullopt;
}

[[noreturn]] void refuse(std::int64_t line, const std::string& cause) {
    throw FormError("line " + std::to_string(line) + ": " + cause);
}

// The elements whose text names a picture file: a <pixmap>, the states of
// an <iconset> and an <iconset> of the older kind that names its file alone.
bool namesPicture(QStringView element) {
    static const char* const names[] = {"pixmap",      "iconset",    "normaloff", "normalon",
                                        "disabledoff", "disabledon", "activeoff", "activeon",
                                        "selectedoff", "selectedon"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return element == QLatin1String(name); });
}

// One customwidget entry, filled as its class and extends elements close. With extends left empty,
// the class passes only if the loader knows it by itself.
struct PromotedClass {
    QString name;
    QString extends;
};

// The class the loader makes for className: itself, or for a promoted
// widget the class it extends, followed through other promoted ones.
bool makeable(const QString& className, const QStringList& knownClasses,
              const std::vector<PromotedClass>& promoted) {
    QString current = className;
    // With n promotions a chain without a circle visits at most n + 1 names. If A extends B and B
    // extends QFrame, the three rounds look at A, B and QFrame, which is known. If B extends A
    // instead, they look at A, B and A, and the loop ends.
    for (std::size_t step = 0; step <= promoted.size(); ++step) {
        if (knownClasses.contains(current)) return true;
        const auto found = std::find_if(promoted.begin(), promoted.end(),
                                        [&](const PromotedClass& p) { return p.name == current; });
        if (found == promoted.end() || found->extends.isEmpty()) return false;
        current = found->extends;
    }
    return false;  // the promotions go round in a circle
}

}  // namespace

const FormWidget* FormOutline::find(const QString& name) const {
    // The pointer reaches into widgets, so it lasts only as long as the outline's vector is
    // neither changed nor destroyed.
    const auto found = std::find_if(widgets.begin(), widgets.end(),
                                    [&](const FormWidget& widget) { return widget.name == name; });
    return found == widgets.end() ? nullptr : &*found;
}

QByteArray readFormFile(const std::filesystem::path& path) {
    if (const auto unfit = unfitFile(path, kLargestForm)) throw FormError(*unfit);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormError(std::strerror(errno));
    // Never more than the limit, whatever the file has become since.
    QByteArray content(static_cast<int>(kLargestForm) + 1, '\0');
    in.read(content.data(), content.size());
    // A file shorter than the buffer sets eofbit and failbit, which is the usual case here, so
    // only badbit counts as a failure.
    if (in.bad()) throw FormError(std::strerror(errno));
    // The buffer's spare byte tells a file of exactly 1,048,576 bytes, which is taken, from a
    // longer one, where gcount gives 1,048,577.
    if (in.gcount() > static_cast<std::streamsize>(kLargestForm))
        throw FormError("it holds more than " + sizeText(kLargestForm));
    content.resize(static_cast<int>(in.gcount()));
    return content;
}

FormOutline outlineForm(const QByteArray& content, const QStringList& knownClasses,
                        const std::filesystem::path& folder) {
    QXmlStreamReader xml(content);
    FormOutline outline;
    std::vector<QString> open;  // the elements around the reader
    std::vector<PromotedClass> promoted;
    // The element whose text is being gathered, at its depth in open.
    QString text;
    // Zero means that no text is being gathered; inside an element open is never empty, so no
    // element has that depth.
    std::size_t textDepth = 0;
    std::int64_t rootElementLine = 0;
    // The last entry of open is the element itself, so its parent is the one before it; the
    // document's root has none.
    const auto parentIs = [&](const char* name) {
        return open.size() >= 2 && open[open.size() - 2] == QLatin1String(name);
    };

    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement: {
                const std::int64_t line = xml.lineNumber();
                open.push_back(xml.name().toString());
                const QString& name = open.back();
                // The element is already on the stack, so one at depth 64 passes and one at depth
                // 65 is refused.
                if (open.size() > std::size_t(kDeepestFormElement))
                    refuse(line,
                           "elements nest deeper than " + std::to_string(kDeepestFormElement));
                if (open.size() == 1) {
                    rootElementLine = line;
                    if (name != QLatin1String("ui"))
                        refuse(line, "the document is a <" + name.toStdString() +
                                         ">, not a Qt Designer form (<ui>)");
                }
                if (name == QLatin1String("widget")) {
                    // Checked before the widget is added: the 2,000th is taken and the next one
                    // refused.
                    if (outline.widgets.size() == std::size_t(kMostFormWidgets))
                        refuse(line, "the form has more than " + std::to_string(kMostFormWidgets) +
                                         " widgets");
                    // Depth 2 is directly under the ui element. The two checks below make the
                    // first entry of widgets the root, which FormOutline::root() relies on.
                    const bool root = open.size() == 2;
                    if (root && !outline.widgets.empty())
                        refuse(line, "a second root <widget>: a form has one");
                    if (!root && outline.widgets.empty())
                        refuse(line, "a <widget> outside the form's root widget");
                    outline.widgets.push_back(
                        {xml.attributes().value(QLatin1String("class")).toString(),
                         xml.attributes().value(QLatin1String("name")).toString(), line});
                } else if (name == QLatin1String("customwidget") && parentIs("customwidgets")) {
                    promoted.emplace_back();
                } else if (((name == QLatin1String("class") || name == QLatin1String("extends")) &&
                            parentIs("customwidget")) ||
                           namesPicture(name)) {
                    // A state element inside an iconset takes the gathering over, as its start tag
                    // clears the text and notes the deeper level. An iconset that holds text alone
                    // keeps it until its own end tag.
                    text.clear();
                    textDepth = open.size();
                }
                break;
            }
            case QXmlStreamReader::Characters:
                // The reader may deliver one text in several pieces, hence the appending. The
                // depth test leaves out text that belongs to nested elements.
                if (textDepth != 0 && open.size() == textDepth) text += xml.text();
                break;
            case QXmlStreamReader::EndElement: {
                const QString name = open.back();
                // The closing element is still on the stack, so its depth equals the one noted at
                // its start tag; the pop has to come after this.
                if (textDepth == open.size()) {
                    textDepth = 0;
                    const QString value = text.trimmed();
                    if (name == QLatin1String("class") && !promoted.empty()) {
                        promoted.back().name = value;
                    } else if (name == QLatin1String("extends") && !promoted.empty()) {
                        promoted.back().extends = value;
                    } else if (!value.isEmpty() && !value.startsWith(QLatin1Char(':'))) {
                        // A picture in a file, not among the program's resources.
                        const std::filesystem::path picture =
                            folder / std::filesystem::path(value.toStdU16String());
                        // An absolute name replaces folder when the two are joined. A picture that
                        // does not exist, or whose existence cannot be determined, is passed over
                        // and does not refuse the form.
                        std::error_code error;
                        if (std::filesystem::exists(picture, error))
                            if (const auto unfit = unfitFile(picture, kLargestFormPicture))
                                refuse(xml.lineNumber(),
                                       "the picture " + quoted(value) + ": " + *unfit);
                    }
                }
                open.pop_back();
                break;
            }
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                // The predefined entities, such as amp and lt, arrive as Characters and do not end
                // up here.
                refuse(xml.lineNumber(),
                       "document type declarations and entities are not accepted");
            default:
                break;  // the declaration, comments, processing instructions
        }
    }
    // atEnd() is also true after a parse error, so malformed or cut-off content leaves the loop
    // quietly and is reported only here.
    if (xml.hasError())
        throw FormError("line " + std::to_string(xml.lineNumber()) + ", column " +
                        std::to_string(xml.columnNumber()) +
                        ": not well-formed XML: " + xml.errorString().toStdString());
    if (outline.widgets.empty())
        refuse(rootElementLine, "the form has no <widget>: there is nothing to show");
    // The customwidgets section may stand after the root widget, so a class can be judged only
    // when the whole form has been read.
    for (const FormWidget& widget : outline.widgets) {
        if (!makeable(widget.className, knownClasses, promoted))
            refuse(widget.line, "the widget " + quoted(widget.name) + " is of the class " +
                                    quoted(widget.className) +
                                    ", which Qt's form loader does not know (nor is it a "
                                    "promoted widget under <customwidgets>)");
    }
    return outline;
}

}  // namespace ratedesk
