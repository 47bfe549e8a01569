/*
 * Turns the XML of a Designer form into live Qt widgets below a given parent. Control runs in
 * three passes: the XML is read into a tree of Element values, that tree is checked and translated
 * into plans, and the plans are turned into widgets and layouts. The first two passes throw
 * FormError at the first thing they do not accept, naming its line, and touch no widget. The
 * passes share no mutable state, since each hands its finished result to the next, and a static
 * table of widget classes serves both planning and making. Keep any new check in the planning
 * pass, because the making pass reports no errors.
 */
#include "app/forms/FormBuilder.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSize>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace ratedesk {

namespace {

// ---- The form as read: elements with their attributes, text and line.

struct Element {
    // The element's name as the reader gives it, without a namespace prefix, whereas attribute
    // names keep theirs.
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    QString text;  // character data, for the value elements
    std::vector<Element> children;
    // Taken right after the start tag is read, so an error found long after parsing can still
    // point into the file.
    qint64 line = 0;

    // Returns a pointer so that a missing attribute (null) differs from an empty one. It points
    // into this element and is good only while the element lives unchanged.
    const QString* attribute(const char* key) const {
        for (const auto& [k, v] : attributes)
            if (k == QLatin1String(key)) return &v;
        return nullptr;
    }
};

[[noreturn]] void refuse(const Element& element, const QString& cause) {
    throw FormError("line " + std::to_string(element.line) + ", <" + element.name.toStdString() +
                    ">: " + cause.toStdString());
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Far deeper than any form nests; it keeps the reading off the stack's end.
constexpr int kDeepestElement = 64;

// A form is plain markup: what a declaration could pull in is not read.
[[noreturn]] void refuseDeclarations(const QXmlStreamReader& xml) {
    throw FormError("line " + std::to_string(xml.lineNumber()) +
                    ": document type declarations and entities are not accepted");
}

// Expects the reader to stand on a start tag and leaves it on the matching end tag, so the
// caller's next readNext sees the following sibling. Depth is 1 for the root, hence an element at
// depth 64 is read and one at 65 is refused.
Element readElement(QXmlStreamReader& xml, int depth) {
    Element element;
    element.name = xml.name().toString();
    element.line = xml.lineNumber();
    // Tested before any child is read, since each level of nesting costs one level of recursion.
    if (depth > kDeepestElement)
        refuse(element, QStringLiteral("elements nest deeper than %1").arg(kDeepestElement));
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        element.attributes.emplace_back(attribute.qualifiedName().toString(),
                                        attribute.value().toString());
    // Malformed input also makes atEnd true. The loop then stops and a partial element is
    // returned, which does no harm because readDocument looks at hasError before it uses the tree.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                element.children.push_back(readElement(xml, depth + 1));
                break;
            case QXmlStreamReader::EndElement:
                return element;
            case QXmlStreamReader::Characters:
                // Appended, not assigned, because a comment or a child element splits the text
                // into several pieces: a<!-- x -->b gives ab. The white space between child
                // elements lands here too, which is why checkShape trims before it judges.
                element.text += xml.text();
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                refuseDeclarations(xml);
            default:
                break;  // comments, processing instructions
        }
    }
    return element;
}

// Reads on to the end of the input after the root element has closed, so that trailing garbage is
// reported as well.
Element readDocument(const QByteArray& content) {
    QXmlStreamReader xml(content);
    std::optional<Element> root;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                root = readElement(xml, 1);
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                refuseDeclarations(xml);
            default:
                break;
        }
    }
    // Comes before the test for a root: empty or broken input should be reported with the reader's
    // own message and position, and a root cut short by an error must not get through.
    if (xml.hasError())
        throw FormError("line " + std::to_string(xml.lineNumber()) + ", column " +
                        std::to_string(xml.columnNumber()) +
                        ": not well-formed XML: " + xml.errorString().toStdString());
    if (!root) throw FormError("the file holds no XML element");
    return std::move(*root);
}

// Names the first attribute outside the list. Unknown attributes are refused instead of ignored so
// that a form cannot ask for something that silently does not happen.
void checkAttributes(const Element& element, std::initializer_list<QLatin1String> allowed) {
    for (const auto& [key, value] : element.attributes)
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            refuse(element, "the attribute " + key + " is not supported");
}

// Refuses attributes outside allowed and text in an element of elements.
void checkShape(const Element& element, std::initializer_list<QLatin1String> allowed) {
    checkAttributes(element, allowed);
    // Indentation and line breaks between child elements are text as well, so only what is left
    // after trimming counts.
    if (!element.text.trimmed().isEmpty())
        refuse(element, "text " + quoted(element.text.trimmed()) + " is out of place here");
}

// The text of an element of text alone.
const QString& leafText(const Element& element, std::initializer_list<QLatin1String> allowed = {}) {
    // The text comes back untrimmed, as a reference into the element. Strings keep their outer
    // spaces that way, and the number and keyword readers trim for themselves.
    checkAttributes(element, allowed);
    if (!element.children.empty()) refuse(element.children.front(), "out of place in text");
    return element.text;
}

// Guards against absence only: an attribute that is present but empty passes, and the caller has
// to judge its value.
const QString& requiredAttribute(const Element& element, const char* key) {
    const QString* value = element.attribute(key);
    if (value == nullptr) refuse(element, QStringLiteral("the attribute %1 is missing").arg(key));
    return *value;
}

// The returned reference points into element, so the element must outlive its use.
const Element& onlyChild(const Element& element) {
    if (element.children.size() != 1)
        refuse(element, QStringLiteral("a property holds exactly one value element"));
    return element.children.front();
}

// ---- Plain values

int integerOf(const Element& element) {
    // Surrounding white space is allowed, but the rest must be a decimal number that fits an int:
    // " 12 " gives 12, while "1.5", an empty text and "3000000000" are refused.
    const QString text = leafText(element).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) refuse(element, "expected a whole number, not " + quoted(text));
    return value;
}

// Takes these two spellings exactly, so "True" and "1" are refused.
bool booleanOf(const Element& element) {
    const QString text = leafText(element).trimmed();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    refuse(element, "expected true or false, not " + quoted(text));
}

// The named whole-number children of element, each at most once, all of
// required present.
std::vector<int> integerFields(const Element& element, std::span<const char* const> names,
                               std::span<const char* const> required = {}) {
    // Attributes of the element are not looked at here. Each caller has to check them first, with
    // checkAttributes or checkShape.
    if (!element.text.trimmed().isEmpty())
        refuse(element, "text " + quoted(element.text.trimmed()) + " is out of place here");
    // Slot i belongs to names[i]. The optional keeps "not given" apart from a given 0, which both
    // the duplicate test and the required test depend on.
    std::vector<std::optional<int>> found(names.size());
    for (const Element& child : element.children) {
        const auto at = std::find_if(names.begin(), names.end(),
                                     [&](const char* n) { return child.name == QLatin1String(n); });
        if (at == names.end()) refuse(child, "not a part of <" + element.name + ">");
        auto& slot = found[std::size_t(at - names.begin())];
        if (slot) refuse(child, "given twice");
        // Reading through integerOf also refuses attributes and nested elements in the child.
        slot = integerOf(child);
    }
    std::vector<int> values;
    // The result follows the order of names, not that of the file: with names width, height, a
    // file giving height 20 and then width 40 yields {40, 20}. Callers index it by position.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool needed = std::find_if(required.begin(), required.end(), [&](const char* n) {
                                return qstrcmp(n, names[i]) == 0;
                            }) != required.end();
        if (!found[i] && needed) refuse(element, QStringLiteral("<%1> is missing").arg(names[i]));
        // An optional part that was left out counts as 0. A required one cannot get this far
        // without a value.
        values.push_back(found[i].value_or(0));
    }
    return values;
}

// Designer may write keys with their scope, while the lookup here goes by the bare key:
// "Qt::AlignRight" becomes "AlignRight", and "Box" stays as it is. Cutting at the last "::" also
// covers keys with several scopes.
QString withoutScope(const QString& key) {
    const int at = key.lastIndexOf(QLatin1String("::"));
    return at < 0 ? key : key.mid(at + 2);
}

// Looks the key up in the enum's own meta-data, so the accepted names are those Qt declares for
// it. The message quotes the text as written, scope included.
int enumValue(const Element& element, const QMetaEnum& meta) {
    const QString key = withoutScope(leafText(element).trimmed());
    bool ok = false;
    const int value = meta.keyToValue(key.toLatin1().constData(), &ok);
    if (!ok) refuse(element, quoted(element.text.trimmed()) + " is not a value of " + meta.name());
    return value;
}

// Combines flags written as "Qt::AlignRight|Qt::AlignVCenter": 0x02 | 0x80 gives 0x82. An empty
// text still splits into one empty part, which is no key, so it is refused and does not stand for
// "no flags".
int setValue(const Element& element, const QMetaEnum& meta) {
    int value = 0;
    for (const QString& part : leafText(element).split(QLatin1Char('|'))) {
        const QString key = withoutScope(part.trimmed());
        bool ok = false;
        const int bits = meta.keyToValue(key.toLatin1().constData(), &ok);
        if (!ok) refuse(element, quoted(part.trimmed()) + " is not a value of " + meta.name());
        value |= bits;
    }
    return value;
}

QMetaEnum enumOf(const QMetaObject& meta, const char* name) {
    return meta.enumerator(meta.indexOfEnumerator(name));
}

// The element serves only to place the error. The key comes separately because it may be an
// attribute, as in a size policy, or an element's text, as in a spacer.
QSizePolicy::Policy sizePolicyOf(const Element& element, const QString& key) {
    const QMetaEnum policies = enumOf(QSizePolicy::staticMetaObject, "Policy");
    bool ok = false;
    const int value = policies.keyToValue(withoutScope(key).toLatin1().constData(), &ok);
    if (!ok) refuse(element, quoted(key) + " is not a size policy");
    return static_cast<QSizePolicy::Policy>(value);
}

QSize sizeOf(const Element& element) {
    checkAttributes(element, {});
    static constexpr const char* names[] = {"width", "height"};
    // Passing names twice makes both numbers required.
    const std::vector<int> v = integerFields(element, names, names);
    return {v[0], v[1]};
}

QVariant sizePolicyValue(const Element& element) {
    checkShape(element, {QLatin1String("hsizetype"), QLatin1String("vsizetype")});
    QSizePolicy policy(sizePolicyOf(element, requiredAttribute(element, "hsizetype")),
                       sizePolicyOf(element, requiredAttribute(element, "vsizetype")));
    // Both stretches are optional here, and one left out becomes 0. The two policies, by contrast,
    // must be given as attributes.
    static constexpr const char* names[] = {"horstretch", "verstretch"};
    const std::vector<int> stretch = integerFields(element, names);
    policy.setHorizontalStretch(stretch[0]);
    policy.setVerticalStretch(stretch[1]);
    return QVariant::fromValue(policy);
}

QVariant fontValue(const Element& element) {
    checkShape(element, {});
    using Number = void (QFont::*)(int);
    using Truth = void (QFont::*)(bool);
    // Tables of setters keyed by element name: to support another number or truth value of a font,
    // add an entry here. The member pointer types select the int and bool overloads.
    static constexpr std::pair<const char*, Number> numbers[] = {
        {"pointsize", &QFont::setPointSize}, {"weight", &QFont::setWeight}};
    static constexpr std::pair<const char*, Truth> truths[] = {{"bold", &QFont::setBold},
                                                               {"italic", &QFont::setItalic},
                                                               {"underline", &QFont::setUnderline},
                                                               {"strikeout", &QFont::setStrikeOut},
                                                               {"kerning", &QFont::setKerning}};
    // Starts from the default font, so the parts a form leaves out keep their default values.
    // Parts are applied in file order, and where two touch the same trait the later one wins.
    QFont font;
    for (const Element& part : element.children) {
        const auto named = [&](const auto& entry) {
            return part.name == QLatin1String(entry.first);
        };
        if (part.name == QLatin1String("family")) {
            font.setFamily(leafText(part));
        } else if (const auto* n = std::find_if(std::begin(numbers), std::end(numbers), named);
                   n != std::end(numbers)) {
            (font.*(n->second))(integerOf(part));
        } else if (const auto* t = std::find_if(std::begin(truths), std::end(truths), named);
                   t != std::end(truths)) {
            (font.*(t->second))(booleanOf(part));
        } else {
            refuse(part, QStringLiteral("this part of a font is not supported"));
        }
    }
    return font;
}

// The value of a <property> for the meta-property target of a widget or
// layout of class owner; without target, for a property of its own.
QVariant propertyValue(const Element& value, const QMetaProperty* target, const QString& owner) {
    const QString kind = value.name;
    QVariant result;
    if (kind == QLatin1String("string")) {
        // The translation notes are accepted as attributes but dropped: the text is used as it
        // stands in the form.
        result = leafText(value, {QLatin1String("notr"), QLatin1String("comment"),
                                  QLatin1String("extracomment")});
    } else if (kind == QLatin1String("cstring")) {
        // Becomes a QByteArray, not a QString, which is the type that tells byte string properties
        // from text ones.
        result = leafText(value).toUtf8();
    } else if (kind == QLatin1String("bool")) {
        result = booleanOf(value);
    } else if (kind == QLatin1String("number")) {
        result = integerOf(value);
    } else if (kind == QLatin1String("double")) {
        const QString text = leafText(value).trimmed();
        bool ok = false;
        result = text.toDouble(&ok);
        if (!ok) refuse(value, "expected a number, not " + quoted(text));
    } else if (kind == QLatin1String("enum") || kind == QLatin1String("set")) {
        // Without a declared property there is no enumerator in which to look up the key, so it
        // could not be turned into a number.
        if (target == nullptr)
            refuse(value, QStringLiteral("a property of its own (not one %1 declares) takes no "
                                         "<%2>")
                              .arg(owner, kind));
        // Has to precede the lookup below, because only an enum or flag property has a usable
        // enumerator.
        if (!target->isEnumType())
            refuse(value, QStringLiteral("the property %1 of %2 takes no <%3>")
                              .arg(QLatin1String(target->name()), owner, kind));
        // Either way the result is held as a plain int. An <enum> takes a single key and a <set>
        // takes keys joined by "|".
        result = kind == QLatin1String("enum") ? enumValue(value, target->enumerator())
                                               : setValue(value, target->enumerator());
    } else if (kind == QLatin1String("rect")) {
        checkAttributes(value, {});
        static constexpr const char* names[] = {"x", "y", "width", "height"};
        // All four numbers are required, so a rectangle with a missing side is refused and not
        // filled up with 0.
        const std::vector<int> v = integerFields(value, names, names);
        result = QRect(v[0], v[1], v[2], v[3]);
    } else if (kind == QLatin1String("size")) {
        result = sizeOf(value);
    } else if (kind == QLatin1String("point")) {
        checkAttributes(value, {});
        static constexpr const char* names[] = {"x", "y"};
        const std::vector<int> v = integerFields(value, names, names);
        result = QPoint(v[0], v[1]);
    } else if (kind == QLatin1String("sizepolicy")) {
        result = sizePolicyValue(value);
    } else if (kind == QLatin1String("font")) {
        result = fontValue(value);
    } else {
        refuse(value, QStringLiteral("values of this kind are not supported"));
    }
    // Compares kinds of value while the line is still known, so a <rect> given for a text property
    // is reported here. Enum properties are left out, as their values are held as ints and not in
    // the enum's own type.
    if (target != nullptr && !target->isEnumType() && !result.canConvert(target->userType()))
        refuse(value, QStringLiteral("the property %1 of %2 is a %3, not a <%4>")
                          .arg(QLatin1String(target->name()), owner,
                               QLatin1String(target->typeName()), kind));
    return result;
}

// ---- What the form asks for, checked in full before anything is made.

struct PropertySetting {
    QByteArray name;
    QVariant value;
};

// A property of a widget or layout class, through its meta-object. A name
// the class does not declare becomes a property of the object's own, as
// Designer's dynamic properties (stdset="0") are.
PropertySetting metaProperty(const Element& property, const QMetaObject& meta) {
    checkShape(property, {QLatin1String("name"), QLatin1String("stdset")});
    const QString& name = requiredAttribute(property, "name");
    const QString owner = QLatin1String(meta.className());
    // The lookup covers inherited properties too, so a QLabel form may set "geometry" or
    // "enabled", which QWidget declares.
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    // With no target there is no type to compare with, so the value keeps the type its element
    // name gives it.
    if (index < 0) return {name.toLatin1(), propertyValue(onlyChild(property), nullptr, owner)};
    const QMetaProperty target = meta.property(index);
    // Caught here because setProperty reports a read-only property merely by returning false, and
    // applyProperties does not look at that result.
    if (!target.isWritable())
        refuse(property, "the property " + name + " of " + owner + " cannot be set");
    return {name.toLatin1(), propertyValue(onlyChild(property), &target, owner)};
}

// One row of the table of supported classes: the name matched against the form, the meta-object
// for checking properties before any widget exists, and the function that makes one.
struct WidgetClass {
    const char* name;
    const QMetaObject* meta;
    QWidget* (*make)(QWidget& parent);
};

template <class T>
QWidget* makeWidget(QWidget& parent) {
    return new T(&parent);  // owned by parent
}

template <class T>
constexpr WidgetClass widgetClass(const char* name) {
    return {name, &T::staticMetaObject, &makeWidget<T>};
}

// The single list of accepted widget classes: planning looks them up here and formWidgetClasses
// reports them in this order. A new class takes one row and its include. Plans keep pointers to
// the rows, which stay valid because the array is static.
const WidgetClass widgetClasses[] = {
    widgetClass<QWidget>("QWidget"),
    widgetClass<QFrame>("QFrame"),
    widgetClass<QLabel>("QLabel"),
    widgetClass<QPushButton>("QPushButton"),
    widgetClass<QToolButton>("QToolButton"),
    widgetClass<QCheckBox>("QCheckBox"),
    widgetClass<QRadioButton>("QRadioButton"),
    widgetClass<QLineEdit>("QLineEdit"),
    widgetClass<QGroupBox>("QGroupBox"),
};

enum class LayoutKind { Vertical, Horizontal, Grid };

// Widgets hold layouts, layouts hold items, and items hold widgets or layouts again. The forward
// declarations and the unique_ptrs are what make this cycle of types possible.
struct LayoutPlan;
struct WidgetPlan;

// The two policies are already sorted by axis here. The form itself gives one size type and an
// orientation, which planSpacer resolves.
struct SpacerPlan {
    QSize size;
    QSizePolicy::Policy horizontal;
    QSizePolicy::Policy vertical;
};

// The cell and the spans matter only in a grid. In a box the items' order decides their place and
// these defaults go unused.
struct ItemPlan {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment alignment;
    std::variant<std::unique_ptr<WidgetPlan>, std::unique_ptr<LayoutPlan>, SpacerPlan> content;
};

struct LayoutPlan {
    LayoutKind kind = LayoutKind::Vertical;
    QString name;
    // Unset means "as the layout would have it" and differs from a given 0. The index order must
    // match marginNames in planLayout and the argument order of setContentsMargins.
    std::optional<int> margins[4];  // left, top, right, bottom
    std::optional<int> spacing;
    std::optional<int> horizontalSpacing;
    std::optional<int> verticalSpacing;
    std::vector<PropertySetting> properties;
    // One field can serve both uses because a layout is either a box or a grid, and planLayout
    // accepts only the matching attribute for each.
    std::vector<int> stretch;  // of a box's items, or a grid's rows
    std::vector<int> columnStretch;
    std::vector<ItemPlan> items;
};

struct WidgetPlan {
    const WidgetClass* type = nullptr;
    QString name;
    std::vector<PropertySetting> properties;
    // Widgets placed directly in this one, without a layout item. Those inside a layout are found
    // in the layout's items.
    std::vector<WidgetPlan> children;
    std::unique_ptr<LayoutPlan> layout;
};

WidgetPlan planWidget(const Element& element);

// "1,0" gives {1, 0}. Since every part must be a number from 0, an empty text, a trailing comma
// and "-1" are all refused.
std::vector<int> stretchList(const Element& layout, const QString& text) {
    std::vector<int> values;
    for (const QString& part : text.split(QLatin1Char(','))) {
        bool ok = false;
        values.push_back(part.trimmed().toInt(&ok));
        if (!ok || values.back() < 0)
            refuse(layout, "expected stretch factors such as \"1,0\", not " + quoted(text));
    }
    return values;
}

SpacerPlan planSpacer(const Element& element) {
    checkShape(element, {QLatin1String("name")});
    // A spacer that states nothing is horizontal, expanding and of size 0 by 0.
    QSize size(0, 0);
    QSizePolicy::Policy sizeType = QSizePolicy::Expanding;
    bool vertical = false;
    for (const Element& property : element.children) {
        if (property.name != QLatin1String("property"))
            refuse(property, QStringLiteral("a spacer holds only properties"));
        checkShape(property, {QLatin1String("name"), QLatin1String("stdset")});
        const QString& name = requiredAttribute(property, "name");
        const Element& value = onlyChild(property);
        if (name == QLatin1String("orientation") && value.name == QLatin1String("enum")) {
            // Only noted here, because sizeType and sizeHint may follow in any order. The axes are
            // settled after the loop.
            vertical = enumValue(value, QMetaEnum::fromType<Qt::Orientation>()) == Qt::Vertical;
        } else if (name == QLatin1String("sizeType") && value.name == QLatin1String("enum")) {
            sizeType = sizePolicyOf(value, leafText(value).trimmed());
        } else if (name == QLatin1String("sizeHint") && value.name == QLatin1String("size")) {
            size = sizeOf(value);
        } else {
            refuse(property,
                   "a spacer has no property " + quoted(name) + " of kind <" + value.name + ">");
        }
    }
    // The size type applies along the spacer's direction and the other axis gets Minimum. A
    // vertical spacer of type Fixed therefore ends up as Minimum across and Fixed down.
    return vertical ? SpacerPlan{size, QSizePolicy::Minimum, sizeType}
                    : SpacerPlan{size, sizeType, QSizePolicy::Minimum};
}

std::unique_ptr<LayoutPlan> planLayout(const Element& element) {
    auto plan = std::make_unique<LayoutPlan>();
    const QString& type = requiredAttribute(element, "class");
    // The class's meta-object lets ordinary properties be checked without making a layout. Each
    // branch below sets it or refuses the element.
    const QMetaObject* meta = nullptr;
    if (type == QLatin1String("QVBoxLayout")) {
        plan->kind = LayoutKind::Vertical;
        meta = &QVBoxLayout::staticMetaObject;
        checkShape(element,
                   {QLatin1String("class"), QLatin1String("name"), QLatin1String("stretch")});
    } else if (type == QLatin1String("QHBoxLayout")) {
        plan->kind = LayoutKind::Horizontal;
        meta = &QHBoxLayout::staticMetaObject;
        checkShape(element,
                   {QLatin1String("class"), QLatin1String("name"), QLatin1String("stretch")});
    } else if (type == QLatin1String("QGridLayout")) {
        plan->kind = LayoutKind::Grid;
        meta = &QGridLayout::staticMetaObject;
        checkShape(element, {QLatin1String("class"), QLatin1String("name"),
                             QLatin1String("rowstretch"), QLatin1String("columnstretch")});
    } else {
        refuse(element, "the layout class " + quoted(type) +
                            " is not supported (QVBoxLayout, QHBoxLayout, QGridLayout are)");
    }
    if (const QString* name = element.attribute("name")) plan->name = *name;
    // At most one of stretch and rowstretch can be present, as the shape check for the class has
    // refused the other, so neither overwrites the other's list.
    if (const QString* s = element.attribute("stretch")) plan->stretch = stretchList(element, *s);
    if (const QString* s = element.attribute("rowstretch"))
        plan->stretch = stretchList(element, *s);
    if (const QString* s = element.attribute("columnstretch"))
        plan->columnStretch = stretchList(element, *s);

    static constexpr const char* marginNames[] = {"leftMargin", "topMargin", "rightMargin",
                                                  "bottomMargin"};
    const bool grid = plan->kind == LayoutKind::Grid;
    for (const Element& child : element.children) {
        if (child.name == QLatin1String("property")) {
            // A property without a name gets an empty one here. It matches none of the special
            // names and is then refused by metaProperty.
            const QString name = child.attribute("name") ? *child.attribute("name") : QString();
            const auto margin =
                std::find_if(std::begin(marginNames), std::end(marginNames),
                             [&](const char* n) { return name == QLatin1String(n); });
            // Margins come as four separate names that the layout classes do not declare as
            // properties. Sent through metaProperty they would become properties of the object's
            // own and move nothing.
            if (margin != std::end(marginNames)) {
                checkShape(child, {QLatin1String("name")});
                const Element& value = onlyChild(child);
                if (value.name != QLatin1String("number")) refuse(value, "expected a <number>");
                // The distance in marginNames is the index: "rightMargin" is the third name and so
                // fills margins[2].
                plan->margins[margin - std::begin(marginNames)] = integerOf(value);
            } else if (grid && (name == QLatin1String("horizontalSpacing") ||
                                name == QLatin1String("verticalSpacing"))) {
                checkShape(child, {QLatin1String("name")});
                const Element& value = onlyChild(child);
                if (value.name != QLatin1String("number")) refuse(value, "expected a <number>");
                (name.startsWith(QLatin1Char('h')) ? plan->horizontalSpacing
                                                   : plan->verticalSpacing) = integerOf(value);
            } else {
                PropertySetting setting = metaProperty(child, *meta);
                // Kept in a field as well, so that makeLayout can tell whether the form gave a
                // common spacing without searching the properties.
                if (setting.name == "spacing") plan->spacing = setting.value.toInt();
                plan->properties.push_back(std::move(setting));
            }
        } else if (child.name == QLatin1String("item")) {
            ItemPlan item;
            if (grid) {
                checkShape(child,
                           {QLatin1String("row"), QLatin1String("column"), QLatin1String("rowspan"),
                            QLatin1String("colspan"), QLatin1String("alignment")});
                // A missing attribute gives the fallback, and a given one must be a whole number
                // from 0. Negative input is refused, so -1 as a result can mean only "missing",
                // which the test on row and column relies on.
                const auto number = [&](const char* key, int fallback) {
                    const QString* text = child.attribute(key);
                    if (text == nullptr) return fallback;
                    bool ok = false;
                    const int value = text->toInt(&ok);
                    if (!ok || value < 0)
                        refuse(child, QStringLiteral("the attribute %1 must be a whole number "
                                                     "from 0, not %2")
                                          .arg(key, quoted(*text)));
                    return value;
                };
                item.row = number("row", -1);
                item.column = number("column", -1);
                if (item.row < 0 || item.column < 0)
                    refuse(child, QStringLiteral("a grid item needs its row and column"));
                item.rowSpan = number("rowspan", 1);
                item.columnSpan = number("colspan", 1);
            } else {
                checkShape(child, {QLatin1String("alignment")});
            }
            if (const QString* alignment = child.attribute("alignment")) {
                // Borrows setValue for an attribute: a copy of the item carries the alignment as
                // its text and keeps the name and line for errors. Attributes and children are
                // cleared because leafText would refuse them.
                Element asSet = child;
                asSet.text = *alignment;
                asSet.attributes.clear();
                asSet.children.clear();
                item.alignment =
                    Qt::Alignment(setValue(asSet, QMetaEnum::fromType<Qt::Alignment>()));
            }
            if (child.children.size() != 1)
                refuse(child, QStringLiteral("an item holds one widget, layout or spacer"));
            const Element& content = child.children.front();
            if (content.name == QLatin1String("widget")) {
                // Recurses back into planWidget, so layouts and widgets may alternate to any depth
                // the reader let through.
                item.content = std::make_unique<WidgetPlan>(planWidget(content));
            } else if (content.name == QLatin1String("layout")) {
                item.content = planLayout(content);
            } else if (content.name == QLatin1String("spacer")) {
                item.content = planSpacer(content);
            } else {
                refuse(content, QStringLiteral("an item holds a widget, a layout or a spacer"));
            }
            plan->items.push_back(std::move(item));
        } else {
            refuse(child, QStringLiteral("a layout holds only properties and items"));
        }
    }
    return plan;
}

WidgetPlan planWidget(const Element& element) {
    if (element.name != QLatin1String("widget")) refuse(element, "expected a <widget>");
    checkShape(element, {QLatin1String("class"), QLatin1String("name"), QLatin1String("native")});
    WidgetPlan plan;
    const QString& type = requiredAttribute(element, "class");
    // The row must be found before the children are read, because the properties are checked
    // against its meta-object.
    for (const WidgetClass& candidate : widgetClasses)
        if (type == QLatin1String(candidate.name)) plan.type = &candidate;
    if (plan.type == nullptr)
        refuse(element, "the widget class " + quoted(type) + " is not supported (" +
                            formWidgetClasses().join(QStringLiteral(", ")) + " are)");
    plan.name = requiredAttribute(element, "name");
    for (const Element& child : element.children) {
        if (child.name == QLatin1String("property")) {
            // Settings stay in file order and are applied in that order later, which matters where
            // one property influences another.
            plan.properties.push_back(metaProperty(child, *plan.type->meta));
        } else if (child.name == QLatin1String("widget")) {
            // Siblings also keep their file order, which Qt uses for stacking: a later one lies
            // above an earlier one where they overlap.
            plan.children.push_back(planWidget(child));
        } else if (child.name == QLatin1String("layout")) {
            if (plan.layout) refuse(child, QStringLiteral("a widget has at most one layout"));
            plan.layout = planLayout(child);
        } else {
            refuse(child, QStringLiteral("this element is not supported in a widget"));
        }
    }
    return plan;
}

// The form's one widget; the other parts of <ui> may be there only empty.
WidgetPlan planForm(const Element& ui) {
    if (ui.name != QLatin1String("ui")) refuse(ui, "expected <ui>, the root of a Designer form");
    checkShape(ui,
               {QLatin1String("version"), QLatin1String("language"), QLatin1String("displayname")});
    std::optional<WidgetPlan> root;
    // The parts may come in any order, so whether a widget was there at all is known only after
    // the loop.
    for (const Element& child : ui.children) {
        if (child.name == QLatin1String("widget")) {
            if (root) refuse(child, QStringLiteral("a form has one root widget"));
            root = planWidget(child);
        } else if (child.name == QLatin1String("class") || child.name == QLatin1String("author") ||
                   child.name == QLatin1String("comment") ||
                   child.name == QLatin1String("exportmacro")) {
            // the form's name and notes for Designer
        } else if (child.name == QLatin1String("resources") ||
                   child.name == QLatin1String("connections")) {
            // An empty element asks for nothing and may stay. Any content would call for resources
            // or connections that are not made here, so it is refused.
            checkShape(child, {});
            if (!child.children.empty())
                refuse(child.children.front(),
                       "not supported: <" + child.name + "> must stay empty");
        } else {
            refuse(child, QStringLiteral("this part of a form is not supported"));
        }
    }
    if (!root) refuse(ui, QStringLiteral("the form has no <widget>"));
    return std::move(*root);
}

// ---- Making the widgets; nothing here can fail.

void applyProperties(QObject& object, const std::vector<PropertySetting>& properties, bool isRoot) {
    // For layouts and inner widgets isRoot must be false: the cast below is valid only because the
    // root is a widget. A root geometry of x 10, y 10, width 400, height 300 therefore becomes
    // resize(400, 300).
    for (const PropertySetting& setting : properties) {
        if (isRoot && setting.name == "geometry") {
            // The root sits where its parent puts it; the form gives its size.
            static_cast<QWidget&>(object).resize(setting.value.toRect().size());
        } else {
            // Sets a declared property, or adds one of the object's own if the class has none by
            // that name. The return value is false for the latter even on success, so it tells
            // nothing here.
            object.setProperty(setting.name.constData(), setting.value);
        }
    }
}

QWidget& makeWidget(const WidgetPlan& plan, QWidget& parent, bool isRoot);

// The widget is the one that holds the outermost layout. It is passed down unchanged through
// nested layouts, because a widget's parent must be a widget and cannot be a layout.
QLayout& makeLayout(const LayoutPlan& plan, QWidget& widget, bool nested) {
    // The same object is kept under its base type and its exact type. Exactly one of grid and box
    // is set below, so the tests on grid further down choose between the two.
    QLayout* layout = nullptr;
    QGridLayout* grid = nullptr;
    QBoxLayout* box = nullptr;
    // A nested layout is made on its own and added to its parent once filled.
    QWidget* owner = nested ? nullptr : &widget;
    switch (plan.kind) {
        case LayoutKind::Vertical:
            layout = box = new QVBoxLayout(owner);  // owned by its widget or layout
            break;
        case LayoutKind::Horizontal:
            layout = box = new QHBoxLayout(owner);
            break;
        case LayoutKind::Grid:
            layout = grid = new QGridLayout(owner);
            break;
    }
    layout->setObjectName(plan.name);
    // The zeros stand for a plain QWidget's own layout. With only leftMargin 9 in the form, such a
    // layout gets 9, 0, 0, 0. The comparison below is by exact class, so a QFrame, although
    // derived from QWidget, does not count as plain.
    int margins[4] = {0, 0, 0, 0};
    // Designer keeps a plain QWidget with a layout as a mere holder of that
    // layout: flush with its edges unless the form says otherwise. Other
    // widgets keep the style's margins.
    if (widget.metaObject() != &QWidget::staticMetaObject || nested)
        layout->getContentsMargins(&margins[0], &margins[1], &margins[2], &margins[3]);
    // What the form gives wins margin by margin, and the rest keep the starting value chosen
    // above.
    for (int i = 0; i < 4; ++i) margins[i] = plan.margins[i].value_or(margins[i]);
    layout->setContentsMargins(margins[0], margins[1], margins[2], margins[3]);
    // A common spacing takes precedence, and a grid's separate spacings are used only when there
    // is none. Unset spacings are left to the style.
    if (plan.spacing) {
        layout->setSpacing(*plan.spacing);
    } else if (grid != nullptr) {
        if (plan.horizontalSpacing) grid->setHorizontalSpacing(*plan.horizontalSpacing);
        if (plan.verticalSpacing) grid->setVerticalSpacing(*plan.verticalSpacing);
    }
    applyProperties(*layout, plan.properties, false);

    // Adding in plan order gives a box its order on screen and makes the item indices match those
    // of the stretch list.
    for (const ItemPlan& item : plan.items) {
        if (const auto* inner = std::get_if<std::unique_ptr<LayoutPlan>>(&item.content)) {
            // Added as a layout, so that it becomes this one's child.
            QLayout& child = makeLayout(**inner, widget, true);
            if (grid != nullptr) {
                grid->addLayout(&child, item.row, item.column, item.rowSpan, item.columnSpan,
                                item.alignment);
            } else {
                // A box takes no alignment along with the item, so it has to be set on the item
                // itself, here and for widgets and spacers below.
                child.setAlignment(item.alignment);
                box->addLayout(&child);
            }
            continue;
        }
        QLayoutItem* made = nullptr;  // owned by the layout once added
        if (const auto* child = std::get_if<std::unique_ptr<WidgetPlan>>(&item.content)) {
            // The widget already has its parent from makeWidget, which matters because addItem
            // takes over the item and does not parent the widget inside it.
            made = new QWidgetItemV2(&makeWidget(**child, widget, false));
        } else {
            const auto& spacer = std::get<SpacerPlan>(item.content);
            made = new QSpacerItem(spacer.size.width(), spacer.size.height(), spacer.horizontal,
                                   spacer.vertical);
        }
        if (grid != nullptr) {
            grid->addItem(made, item.row, item.column, item.rowSpan, item.columnSpan,
                          item.alignment);
        } else {
            made->setAlignment(item.alignment);
            box->addItem(made);
        }
    }
    // Done after the items are in, because a box sets stretch on items it already holds: set
    // earlier, the factors would have nothing to apply to. Entry i goes to row, column or item i.
    if (grid != nullptr) {
        for (std::size_t i = 0; i < plan.stretch.size(); ++i)
            grid->setRowStretch(int(i), plan.stretch[i]);
        for (std::size_t i = 0; i < plan.columnStretch.size(); ++i)
            grid->setColumnStretch(int(i), plan.columnStretch[i]);
    } else {
        for (std::size_t i = 0; i < plan.stretch.size(); ++i)
            box->setStretch(int(i), plan.stretch[i]);
    }
    return *layout;
}

// Makes the widget, then its direct children, then its layout, each below the one before. The
// parent owns the result, so the returned reference must not be deleted as if the caller owned it.
QWidget& makeWidget(const WidgetPlan& plan, QWidget& parent, bool isRoot) {
    QWidget& widget = *plan.type->make(parent);
    widget.setObjectName(plan.name);
    applyProperties(widget, plan.properties, isRoot);
    for (const WidgetPlan& child : plan.children) makeWidget(child, widget, false);
    // The result is not needed: a layout that is not nested is constructed on the widget and
    // installs itself there.
    if (plan.layout) makeLayout(*plan.layout, widget, false);
    return widget;
}

}  // namespace

// Reads the same table that planWidget searches, so the list cannot drift from what is accepted.
// The refusal of an unknown class prints it.
QStringList formWidgetClasses() {
    QStringList names;
    for (const WidgetClass& type : widgetClasses) names << QLatin1String(type.name);
    return names;
}

// Throws FormError if the content cannot be read or asks for something unsupported. On success the
// new root widget belongs to parent.
QWidget& buildForm(const QByteArray& content, QWidget& parent) {
    // The whole plan stands before the first widget is made, so a refused form leaves parent as it
    // was, without half a form in it.
    const WidgetPlan plan = planForm(readDocument(content));
    return makeWidget(plan, parent, true);
}

}  // namespace ratedesk
