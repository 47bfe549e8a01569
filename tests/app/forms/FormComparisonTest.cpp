// Our form loader held to Qt's own (QUiLoader), on every platform: the real
// forms give the tree written down beside this test, and they and small
// forms of every construct Designer writes give the objects, the property
// values and the geometry that QUiLoader gives for them alone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLayout>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QTest>
#include <QUiLoader>
#include <QWidget>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/forms/FormLoader.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/WindowWait.h"

namespace ratedesk {
namespace {

// Pictures are told by their size, not by the cache's key for them, which
// differs between two loads of one file.
std::string shown(const QVariant& value) {
    // QDebug prints a QVariant with its type name beside its value, so two values that look alike
    // but differ in type still give different texts. Printing also covers types that have no
    // equality of their own to rely on.
    QString text;
    // The temporary QDebug writes through to the string by the end of this statement, so the
    // replacements below see the complete text. nospace() keeps the separating blanks that QDebug
    // otherwise adds out of it.
    QDebug(&text).nospace() << value;
    // A pixmap's "cacheKey=0x1f00000002" becomes plain "cacheKey"; its size and depth stay in the
    // text and are still compared.
    text.replace(QRegularExpression(QStringLiteral("cacheKey=0x[0-9a-f]+")),
                 QStringLiteral("cacheKey"));
    // Nor are objects told by their address (a spin box's line edit).
    text.replace(QRegularExpression(QStringLiteral("\\(0x[0-9a-f]+,")), QStringLiteral("("));
    return text.toStdString();
}

// Goes through a QVariant so that a layout item's rectangle is printed the same way as the
// geometry property of a widget.
std::string rect(const QRect& r) { return shown(QVariant(r)); }

// One line per fact: each object's place in the tree, its class and name,
// every property its class declares, and for a layout its margins,
// spacing, stretch and the place of each item.
void describe(const QObject& object, const std::string& path, std::vector<std::string>& out);

// Reached from describe when the object at hand is a layout. It adds what a layout keeps outside
// its properties: margins, stretch factors and the items with their places. The geometries are
// meaningful only once the layout has been activated, which shownAndDescribed sees to by showing
// the window first.
void describeLayout(const QLayout& layout, const std::string& path, std::vector<std::string>& out) {
    const QMargins m = layout.contentsMargins();
    // These are the margins in force, whether the form set them or the style supplied them, so a
    // loader that wrongly resets a default shows up here. For a grid whose two spacings differ,
    // spacing() is -1: with 11 across and 2 down this line ends in "spacing -1", and the grid line
    // below gives the real pair.
    out.push_back(path + " margins " + std::to_string(m.left()) + "," + std::to_string(m.top()) +
                  "," + std::to_string(m.right()) + "," + std::to_string(m.bottom()) + " spacing " +
                  std::to_string(layout.spacing()));
    // Grids and boxes are separate branches of QLayout, so at most one of these two casts
    // succeeds. A QFormLayout matches neither and is told by its margins and its items alone.
    if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
        std::string line = path + " grid spacing " + std::to_string(grid->horizontalSpacing()) +
                           "," + std::to_string(grid->verticalSpacing()) + " rows";
        // Goes by the grid's real row count, not by the length of the form's rowstretch list. In
        // the small form with rowstretch "0,1,0" and columnstretch "2,1", the spacer in column 2
        // makes a third column, so the line ends "rows 0 1 0 columns 2 1 0".
        for (int r = 0; r < grid->rowCount(); ++r)
            line += " " + std::to_string(grid->rowStretch(r));
        line += " columns";
        for (int c = 0; c < grid->columnCount(); ++c)
            line += " " + std::to_string(grid->columnStretch(c));
        out.push_back(line);
    } else if (const auto* box = qobject_cast<const QBoxLayout*>(&layout)) {
        // A box has one factor per item, spacers included: stretch="1,0,3,0" over four items reads
        // "stretch 1 0 3 0".
        std::string line = path + " stretch";
        for (int i = 0; i < box->count(); ++i) line += " " + std::to_string(box->stretch(i));
        out.push_back(line);
    }
    // Items are told in the layout's own order, which may differ from the order of the parent's
    // child objects, so a wrong insertion order is noticed even when the object tree is the same.
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        std::string what;
        // An item is a widget, a nested layout or a spacer, and the accessors for the other kinds
        // return null, so the order of these checks does not matter. Widgets and layouts are named
        // only, as describe reaches them by themselves as child objects.
        if (item->widget() != nullptr) {
            what = "widget " + item->widget()->objectName().toStdString();
        } else if (item->layout() != nullptr) {
            what = "layout " + item->layout()->objectName().toStdString();
        } else if (const QSpacerItem* spacer = item->spacerItem()) {
            // A spacer is no QObject, so the walk over children in describe never meets it. Its
            // size hint and policy have to be told here or they would not be compared at all.
            what = "spacer hint " + shown(spacer->sizeHint()) + " policy " +
                   shown(QVariant::fromValue(spacer->sizePolicy()));
        }
        // The index of getItemPosition is the same one itemAt takes. The frame "wide" in row 1,
        // column 0 with colspan 2 gives " at 1,0 span 1,2".
        if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            what += " at " + std::to_string(row) + "," + std::to_string(column) + " span " +
                    std::to_string(rowSpan) + "," + std::to_string(columnSpan);
        }
        // The alignment is told as its number, which is enough for comparing: an item with
        // Qt::AlignTop shows 32, one with Qt::AlignRight|Qt::AlignBottom shows 2 + 64 = 66, and
        // one without alignment 0.
        out.push_back(path + " item " + std::to_string(i) + ": " + what + " geometry " +
                      rect(item->geometry()) + " alignment " +
                      std::to_string(int(item->alignment())));
    }
}

// Writes the object's own facts first and then goes down into its children, so the list is in
// depth-first order and two equal trees give equal lists line by line. The path, such as root/0/2,
// tells where a fact belongs. The walk takes in all child objects and not just widgets, so
// layouts, actions and button groups are covered too.
void describe(const QObject& object, const std::string& path, std::vector<std::string>& out) {
    const QMetaObject& meta = *object.metaObject();
    // The parent is told by name because its address differs between loads; "-" stands for no
    // parent at all. The root's parent is the holder window, which is given no name, so its line
    // ends with an empty name for both loaders.
    out.push_back(path + " class " + meta.className() + " name " +
                  object.objectName().toStdString() + " parent " +
                  (object.parent() ? object.parent()->objectName().toStdString() : "-"));
    // The count starts with the properties inherited from QObject and goes up to those of the
    // class itself, so geometry, font, size policy and the like come along without being listed
    // here.
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        // A property without a getter has no value to compare.
        if (!property.isReadable()) continue;
        out.push_back(path + " ." + property.name() + " = " + shown(property.read(&object)));
    }
    // A widget's own (dynamic) properties are the form's too; a layout's
    // margins, which QUiLoader also leaves on it as its own, are told below.
    if (object.isWidgetType())
        for (const QByteArray& name : object.dynamicPropertyNames())
            out.push_back(path + " own ." + name.toStdString() + " = " +
                          shown(object.property(name.constData())));
    // A layout is a child object of the widget it manages, or of the layout it is nested in, so
    // the walk below arrives here for layouts at every depth.
    if (const auto* layout = qobject_cast<const QLayout*>(&object))
        describeLayout(*layout, path, out);
    // Counts the children described, not the children present. The skipped watcher therefore
    // leaves no gap; were it counted, the paths of the siblings after it would shift and every one
    // of their facts would differ.
    int index = 0;
    // The order of this list is compared as well. For sibling widgets it is also the stacking
    // order, since raising or lowering a widget moves it within its parent's children; that is how
    // a form's zorder entries become visible in the facts.
    for (const QObject* child : object.children()) {
        // QUiLoader's own watcher of language changes, no part of the form.
        if (qstrcmp(child->metaObject()->className(), "QFormInternal::TranslationWatcher") == 0)
            continue;
        describe(*child, path + "/" + std::to_string(index++), out);
    }
}

// Shows the holder with the form inside and describes the form while it is on screen, since
// layouts set their items' geometry only when they are activated. The result holds plain strings
// and no pointers, so it may outlive both windows. Both loaders' trees go through here, which
// keeps size, waiting and event handling the same for them.
std::vector<std::string> shownAndDescribed(QWidget& holder, QWidget& root) {
    // The holder has no layout, so the root keeps the size its form gave it. A 200x100 form gets a
    // 220x120 window, which leaves the whole form inside.
    holder.resize(root.size() + QSize(20, 20));
    holder.show();
    // A window that is not exposed in time is reported as a failure, but the description goes on,
    // so the caller still gets a list to compare.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&holder, test::windowWaitMs));
    // Delivers what is still posted after the exposure, such as layout requests, before geometries
    // are read. Without it the facts could depend on timing.
    QApplication::processEvents();
    std::vector<std::string> out;
    describe(root, "root", out);
    holder.hide();
    return out;
}

// The form as loginWindow.ui in a working folder of its own, which holds
// what the form names beside it.
struct FormInFolder {
    // The member folder is constructed before this body runs although it is declared below it, so
    // its paths can be used here.
    explicit FormInFolder(const QByteArray& content) {
        // The picture that forms refer to as logo.png. It is filled because a new QImage starts
        // with uninitialised memory. Its size, 6x4, is what the facts tell about it.
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString(folder.file("logo.png").string()));
        // Binary mode keeps the bytes exactly as in the content, so both loaders get the same
        // input on every platform. The temporary stream closes at the end of the statement, and
        // the file is complete before anything loads it.
        std::ofstream(folder.file("loginWindow.ui"), std::ios::binary | std::ios::trunc)
            << content.toStdString();
    }
    // Lasts as long as the struct does, so whoever loads the form must keep the FormInFolder alive
    // until the loading is over.
    test::WorkingFolder folder;
};

// Loads the same bytes once with QUiLoader and once with loadForm, each into a holder of its own,
// and compares the two lists of facts by position. The holders live in separate blocks, so the
// first window and its widgets are gone before the second load. A fatal failure here returns from
// this function only, and the calling test goes on with its next form.
void expectSameTrees(const QByteArray& form) {
    // Must come before both loads: QUiLoader looks for pictures in the current folder, and
    // loadForm is given the bare file name.
    const FormInFolder file(form);
    std::vector<std::string> qts;
    {
        // Declared first and thus destroyed last in this block, after the loader and the buffer.
        // The loaded root is its child and is deleted with it, so no separate cleanup is needed.
        QWidget holder;
        QBuffer buffer;
        buffer.setData(form);
        buffer.open(QIODevice::ReadOnly);
        QUiLoader loader;
        // Relative names in the form, such as logo.png, are looked up from here; without it the
        // pixmap and icon of the designer form might not be found.
        loader.setWorkingDirectory(QDir::current());
        QWidget* root = loader.load(&buffer, &holder);
        // Stops before the null root would be dereferenced, and gives the loader's own reason, for
        // instance a mistake in a form's XML.
        ASSERT_NE(root, nullptr) << "QUiLoader: " << loader.errorString().toStdString();
        qts = shownAndDescribed(holder, *root);
    }
    std::vector<std::string> ours;
    {
        QWidget holder;
        // The temporary Form lives until the end of this whole statement, so the root it hands out
        // stays valid while it is being shown and described.
        ours = shownAndDescribed(holder, loadForm(QStringLiteral("loginWindow.ui"), holder).root());
    }
    // Runs to the end of the longer list, so surplus facts on either side count: with 120 facts of
    // ours against 118, the last two are compared with "(nothing)". As the comparison goes by
    // position, one extra object shifts all that follows, and the first difference reported is
    // usually the one to look at.
    std::size_t differences = 0;
    for (std::size_t i = 0; i < std::max(ours.size(), qts.size()); ++i) {
        const std::string mine = i < ours.size() ? ours[i] : "(nothing)";
        const std::string theirs = i < qts.size() ? qts[i] : "(nothing)";
        // The counter is raised only when the lines differ, and it goes on counting after the
        // tenth, so the output stays short while the total below remains right.
        if (mine != theirs && ++differences <= 10)
            ADD_FAILURE() << "ours:      " << mine << "\nQUiLoader: " << theirs;
    }
    // Gives the total, including the differences that were not printed, beside the number of facts
    // QUiLoader's tree has.
    EXPECT_EQ(differences, 0u) << "of " << qts.size() << " facts";
}

// Reads a form from the source tree's resources folder. A form that cannot be opened throws, which
// fails the test at once, instead of handing an empty form to both loaders.
QByteArray fileContent(const char* name) {
    QFile file(QStringLiteral(RATEDESK_SOURCE_DIR "/resources/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("no form ") + name);
    return file.readAll();
}

TEST(FormComparison, OurFormsAsQtsLoaderBuildsThem) {
    for (const char* name : {"loginWindow.ui", "UserInterface.ui"}) {
        // Adds the form's name to failures reported inside expectSameTrees, whose own line numbers
        // are the same for every form.
        SCOPED_TRACE(name);
        expectSameTrees(fileContent(name));
    }
}

// Each widget's place, class, name and geometry as loaded, and the values
// of the properties our forms set, where they differ from a new widget's.
void outline(const QWidget& widget, QUiLoader& loader, const std::string& path,
             std::vector<std::string>& out) {
    // The class as created at run time, which both names the widget in its line and decides which
    // properties can be looked up below.
    const QMetaObject& meta = *widget.metaObject();
    const QRect r = widget.geometry();
    out.push_back(path + " " + meta.className() + " " + widget.objectName().toStdString() + " at " +
                  std::to_string(r.x()) + "," + std::to_string(r.y()) + " " +
                  std::to_string(r.width()) + "x" + std::to_string(r.height()));
    // A bare widget of the same class to take the default values from. It has no parent, so the
    // unique_ptr is its sole owner, and one is made anew for each widget visited.
    const std::unique_ptr<QWidget> fresh(loader.createWidget(QLatin1String(meta.className())));
    for (const char* name :
         {"windowTitle", "styleSheet", "text", "placeholderText", "echoMode", "alignment"}) {
        const int index = meta.indexOfProperty(name);
        // Most classes have only some of these properties: a QFrame, for one, has no text.
        if (index < 0) continue;
        const QMetaProperty property = meta.property(index);
        const QVariant value = property.read(&widget);
        // Values equal to the new widget's are left out, which keeps the tree short: a line edit
        // with the normal echo mode gets no echoMode line. When no new widget could be made, every
        // value found is told.
        if (fresh != nullptr && property.read(fresh.get()) == value) continue;
        std::string text = shown(value);
        // A string is written without the QVariant wrapping, in quotes and with line breaks
        // escaped. That keeps a style sheet of several lines on one line, as the tree files are
        // compared line by line. trimmed() removes only the blank QDebug puts after the closing
        // quote; blanks inside the quotes stay.
        if (value.userType() == QMetaType::QString) {
            QString quoted;
            QDebug(&quoted) << value.toString();
            text = quoted.trimmed().toStdString();
        } else if (property.isEnumType()) {
            // Enum values are written by name so the tree files can be read. Flags may combine
            // several names, so they need valueToKeys; a plain enum value without a name gives an
            // empty text.
            const QMetaEnum type = property.enumerator();
            text = (type.isFlag() ? type.valueToKeys(value.toInt())
                                  : QByteArray(type.valueToKey(value.toInt())))
                       .toStdString();
        }
        out.push_back(path + " ." + name + " = " + text);
    }
    // Numbers the widget children only, so a layout among the children uses up no number. The
    // paths here are therefore not the same as those describe gives.
    int index = 0;
    for (const QObject* child : widget.children())
        if (child->isWidgetType())
            outline(static_cast<const QWidget&>(*child), loader,
                    path + "/" + std::to_string(index++), out);
}

// Splits a tree file into its facts and drops empty lines and lines starting with #, which leaves
// room for notes in the file. No fact is lost that way, as each starts with its path, "root".
// Lines are split at \n alone, so a tree file saved with \r\n would keep the \r and match nothing.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && !line.starts_with('#')) lines.push_back(line);
    return lines;
}

// Needs no QUiLoader form to compare with: the expected tree is a text file kept beside the test.
// A deliberate change to one of the real forms therefore has to be followed by an update of its
// .tree file. The holder is not shown here, so the geometries are those present right after
// loading.
TEST(FormComparison, OurFormsGiveTheTreeWrittenDownForThem) {
    for (const char* name : {"loginWindow.ui", "UserInterface.ui"}) {
        SCOPED_TRACE(name);
        test::WorkingFolder folder;
        QWidget holder;
        // Kept in a variable, as its root is used by the statement further down; in
        // shownAndDescribed's call a temporary is enough.
        const Form loaded = loadForm(QLatin1String(name), holder);
        QUiLoader loader;
        std::vector<std::string> tree;
        outline(loaded.root(), loader, "root", tree);

        // The form's full name stays in it, so loginWindow.ui is compared with
        // loginWindow.ui.tree.
        const std::string expectedFile =
            std::string(RATEDESK_SOURCE_DIR "/tests/app/forms/trees/") + name + ".tree";
        std::stringstream expected;
        // A tree file that does not exist adds nothing, so the expected text stays empty. The
        // comparison then fails, since a loaded form has at least its root line, and the tree is
        // written out below, ready to become the first version.
        expected << std::ifstream(expectedFile, std::ios::binary).rdbuf();
        std::string actual;
        for (const std::string& line : tree) actual += line + "\n";
        // Only the expected side is filtered; the loaded tree holds nothing but facts. Order
        // counts, so widgets that merely changed places also fail.
        if (linesOf(expected.str()) != tree) {
            // Beside the build, to compare or take over.
            const std::string written = std::string(RATEDESK_BINARY_DIR "/") + name + ".tree";
            // Binary, so line ends stay \n on every platform, as linesOf expects. The file holds
            // facts only: when it replaces a tree file, any # notes of the old one have to be
            // carried over by hand.
            std::ofstream(written, std::ios::binary | std::ios::trunc) << actual;
            ADD_FAILURE() << "the tree differs from " << expectedFile << "; as loaded: " << written;
        }
    }
}

// Puts the XML declaration and the ui element around one root widget element. The class written
// here is Probe, so the bodies name their root widget Probe too. The body goes in unescaped and
// must itself be valid XML in UTF-8.
QByteArray form(const char* body) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Probe</class>
)") + body +
           "\n <resources/>\n <connections/>\n</ui>\n";
}

// The first text names the case in failure messages. What the second holds depends on the table:
// in smallForms just the root widget element, to be wrapped by form(), and in designerForms a
// complete document that is used as it is.
struct SmallForm {
    const char* what;
    const char* body;
};

// A new entry is tested without further code. Root widgets carry a geometry because the holder is
// sized after them. Some values are there to be overridden: the button "first" asks for 1,2 3x4
// although it sits in a layout, so the comparison shows whether both loaders let the layout
// decide.
const SmallForm smallForms[] = {
    {"a frame at the root keeps the style's margins", R"(<widget class="QFrame" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
  <layout class="QVBoxLayout" name="a"><item><widget class="QPushButton" name="b"/></item></layout></widget>)"},
    {"plain widgets holding layouts sit flush with their edges, frames keep margins",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>300</height></rect></property>
  <widget class="QWidget" name="inner"><property name="geometry"><rect><x>0</x><y>0</y><width>100</width><height>100</height></rect></property>
  <layout class="QVBoxLayout" name="a"><item><widget class="QPushButton" name="b"/></item></layout></widget>
  <widget class="QFrame" name="innerf"><property name="geometry"><rect><x>0</x><y>100</y><width>100</width><height>100</height></rect></property>
  <layout class="QVBoxLayout" name="c"><item><widget class="QPushButton" name="d"/></item></layout></widget>
  <widget class="QWidget" name="layoutWidget"><property name="geometry"><rect><x>0</x><y>200</y><width>100</width><height>100</height></rect></property>
  <layout class="QVBoxLayout" name="e"><item><widget class="QPushButton" name="f"/></item></layout></widget>
  </widget>)"},
    {"every kind of value",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>30</x><y>40</y><width>300</width><height>200</height></rect></property>
  <property name="windowTitle"><string>Probe</string></property>
  <property name="toolTip"><string notr="true">a tip &amp; more</string></property>
  <property name="styleSheet"><string>QLabel { color: #1abc9c; }</string></property>
  <property name="windowOpacity"><double>0.5</double></property>
  <property name="role" stdset="0"><string>probe</string></property>
  <property name="weight" stdset="0"><number>3</number></property>
  <widget class="QLabel" name="label">
   <property name="geometry"><rect><x>5</x><y>6</y><width>120</width><height>30</height></rect></property>
   <property name="text"><string>  spaced  </string></property>
   <property name="alignment"><set>Qt::AlignRight|Qt::AlignVCenter</set></property>
   <property name="wordWrap"><bool>true</bool></property>
   <property name="placeholderText"><string>kept as the label's own</string></property>
   <property name="indent"><number>7</number></property>
   <property name="font"><font><family>DejaVu Serif</family><pointsize>13</pointsize><weight>75</weight><italic>true</italic><bold>true</bold><underline>true</underline><strikeout>false</strikeout><kerning>false</kerning></font></property>
   <property name="sizePolicy"><sizepolicy hsizetype="Expanding" vsizetype="Fixed"><horstretch>2</horstretch><verstretch>0</verstretch></sizepolicy></property>
  </widget>
  <widget class="QLineEdit" name="field">
   <property name="pos"><point><x>10</x><y>50</y></point></property>
   <property name="minimumSize"><size><width>90</width><height>24</height></size></property>
   <property name="maximumSize"><size><width>200</width><height>40</height></size></property>
   <property name="echoMode"><enum>QLineEdit::PasswordEchoOnEdit</enum></property>
   <property name="maxLength"><number>12</number></property>
   <property name="placeholderText"><string>you@example.com</string></property>
   <property name="enabled"><bool>false</bool></property>
  </widget>
  <widget class="QFrame" name="frame">
   <property name="geometry"><rect><x>10</x><y>100</y><width>200</width><height>80</height></rect></property>
   <property name="frameShape"><enum>QFrame::StyledPanel</enum></property>
   <property name="frameShadow"><enum>QFrame::Raised</enum></property>
   <widget class="QPushButton" name="button">
    <property name="geometry"><rect><x>4</x><y>4</y><width>90</width><height>30</height></rect></property>
    <property name="text"><string>Go</string></property>
    <property name="checkable"><bool>true</bool></property>
    <property name="checked"><bool>true</bool></property>
    <property name="flat"><bool>true</bool></property>
   </widget>
   <widget class="QToolButton" name="tool">
    <property name="geometry"><rect><x>100</x><y>4</y><width>30</width><height>30</height></rect></property>
    <property name="text"><string>…</string></property>
    <property name="autoRaise"><bool>true</bool></property>
   </widget>
   <widget class="QCheckBox" name="check">
    <property name="geometry"><rect><x>4</x><y>40</y><width>90</width><height>20</height></rect></property>
    <property name="text"><string>Keep</string></property>
    <property name="tristate"><bool>true</bool></property>
   </widget>
   <widget class="QRadioButton" name="radio">
    <property name="geometry"><rect><x>100</x><y>40</y><width>90</width><height>20</height></rect></property>
    <property name="text"><string>Once</string></property>
   </widget>
  </widget>
 </widget>)"},
    {"a vertical box with margins, spacing and spacers",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>240</width><height>320</height></rect></property>
  <layout class="QVBoxLayout" name="column">
   <property name="spacing"><number>9</number></property>
   <property name="leftMargin"><number>3</number></property>
   <property name="topMargin"><number>14</number></property>
   <property name="rightMargin"><number>0</number></property>
   <property name="bottomMargin"><number>21</number></property>
   <item>
    <widget class="QLabel" name="heading"><property name="text"><string>Heading</string></property></widget>
   </item>
   <item>
    <spacer name="gap">
     <property name="orientation"><enum>Qt::Vertical</enum></property>
     <property name="sizeType"><enum>QSizePolicy::Fixed</enum></property>
     <property name="sizeHint" stdset="0"><size><width>20</width><height>33</height></size></property>
    </spacer>
   </item>
   <item>
    <widget class="QPushButton" name="first">
     <property name="geometry"><rect><x>1</x><y>2</y><width>3</width><height>4</height></rect></property>
     <property name="text"><string>First</string></property>
     <property name="sizePolicy"><sizepolicy hsizetype="Preferred" vsizetype="Expanding"><horstretch>0</horstretch><verstretch>1</verstretch></sizepolicy></property>
    </widget>
   </item>
   <item>
    <spacer name="rest">
     <property name="orientation"><enum>Qt::Vertical</enum></property>
     <property name="sizeHint" stdset="0"><size><width>20</width><height>40</height></size></property>
    </spacer>
   </item>
   <item>
    <widget class="QLineEdit" name="last"/>
   </item>
  </layout>
 </widget>)"},
    {"a horizontal box with stretch factors, item alignment and the default margins",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>90</height></rect></property>
  <layout class="QHBoxLayout" name="row" stretch="1,0,3,0">
   <item>
    <widget class="QPushButton" name="left"><property name="text"><string>L</string></property></widget>
   </item>
   <item>
    <spacer name="between">
     <property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="sizeType"><enum>QSizePolicy::Minimum</enum></property>
     <property name="sizeHint" stdset="0"><size><width>15</width><height>10</height></size></property>
    </spacer>
   </item>
   <item alignment="Qt::AlignTop">
    <widget class="QLabel" name="middle"><property name="text"><string>middle</string></property></widget>
   </item>
   <item>
    <widget class="QToolButton" name="right"/>
   </item>
  </layout>
 </widget>)"},
    {"a grid with spans, its own spacings and stretch",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>360</width><height>240</height></rect></property>
  <layout class="QGridLayout" name="grid" rowstretch="0,1,0" columnstretch="2,1">
   <property name="horizontalSpacing"><number>11</number></property>
   <property name="verticalSpacing"><number>2</number></property>
   <property name="leftMargin"><number>8</number></property>
   <item row="0" column="0">
    <widget class="QLabel" name="nameLabel"><property name="text"><string>Name</string></property></widget>
   </item>
   <item row="0" column="1">
    <widget class="QLineEdit" name="name"/>
   </item>
   <item row="1" column="0" colspan="2">
    <widget class="QFrame" name="wide"><property name="frameShape"><enum>QFrame::Box</enum></property></widget>
   </item>
   <item row="2" column="1" alignment="Qt::AlignRight|Qt::AlignBottom">
    <widget class="QPushButton" name="ok"><property name="text"><string>OK</string></property></widget>
   </item>
   <item row="0" column="2" rowspan="3">
    <spacer name="side">
     <property name="orientation"><enum>Qt::Horizontal</enum></property>
     <property name="sizeHint" stdset="0"><size><width>40</width><height>20</height></size></property>
    </spacer>
   </item>
  </layout>
 </widget>)"},
    {"a grid with one spacing for both directions",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
  <layout class="QGridLayout" name="grid">
   <property name="spacing"><number>17</number></property>
   <item row="0" column="0"><widget class="QPushButton" name="a"/></item>
   <item row="1" column="1"><widget class="QPushButton" name="b"/></item>
  </layout>
 </widget>)"},
    {"layouts inside layouts and inside frames, with a size constraint",
     R"(<widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>260</height></rect></property>
  <property name="styleSheet"><string notr="true">QPushButton { padding: 6px 14px; font-size: 11pt; }</string></property>
  <layout class="QVBoxLayout" name="outer">
   <property name="sizeConstraint"><enum>QLayout::SetMinimumSize</enum></property>
   <item>
    <layout class="QHBoxLayout" name="buttons">
     <property name="spacing"><number>4</number></property>
     <item><widget class="QPushButton" name="one"><property name="text"><string>One</string></property></widget></item>
     <item><widget class="QPushButton" name="two"><property name="text"><string>Two</string></property></widget></item>
     <item>
      <layout class="QVBoxLayout" name="deeper">
       <property name="topMargin"><number>5</number></property>
       <item><widget class="QCheckBox" name="deep"/></item>
      </layout>
     </item>
    </layout>
   </item>
   <item>
    <widget class="QGroupBox" name="group">
     <property name="title"><string>Group</string></property>
     <layout class="QGridLayout" name="inGroup">
      <item row="0" column="0"><widget class="QRadioButton" name="r1"/></item>
      <item row="0" column="1"><widget class="QRadioButton" name="r2"/></item>
     </layout>
    </widget>
   </item>
   <item>
    <widget class="QFrame" name="panel">
     <property name="minimumSize"><size><width>0</width><height>50</height></size></property>
     <widget class="QLabel" name="free">
      <property name="geometry"><rect><x>3</x><y>3</y><width>60</width><height>20</height></rect></property>
      <property name="text"><string>free</string></property>
     </widget>
    </widget>
   </item>
  </layout>
 </widget>)"},
};

// Each body is wrapped by form() before loading, and a form that fails does not keep the later
// ones from being tried.
TEST(FormComparison, SmallFormsAsQtsLoaderBuildsThem) {
    for (const SmallForm& small : smallForms) {
        SCOPED_TRACE(small.what);
        expectSameTrees(form(small.body));
    }
}

// What Designer writes beyond the constructs above, which a form may hold
// as well (our own builder of old refused these).
const SmallForm designerForms[] = {
    {"other widget classes, a line, items and tab pages", R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Probe</class>
 <widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>300</width><height>300</height></rect></property>
  <widget class="QComboBox" name="carrier">
   <property name="geometry"><rect><x>10</x><y>10</y><width>120</width><height>24</height></rect></property>
   <item><property name="text"><string>Hyundai</string></property></item>
   <item><property name="text"><string>OOCL</string></property></item>
  </widget>
  <widget class="QSpinBox" name="count">
   <property name="geometry"><rect><x>140</x><y>10</y><width>60</width><height>24</height></rect></property>
   <property name="maximum"><number>40</number></property>
   <property name="value"><number>12</number></property>
  </widget>
  <widget class="Line" name="rule">
   <property name="geometry"><rect><x>10</x><y>40</y><width>280</width><height>3</height></rect></property>
   <property name="orientation"><enum>Qt::Horizontal</enum></property>
  </widget>
  <widget class="QTabWidget" name="tabs">
   <property name="geometry"><rect><x>10</x><y>50</y><width>280</width><height>120</height></rect></property>
   <property name="currentIndex"><number>1</number></property>
   <widget class="QWidget" name="first"><attribute name="title"><string>First</string></attribute></widget>
   <widget class="QWidget" name="second"><attribute name="title"><string>Second</string></attribute>
    <widget class="QTableView" name="table">
     <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>80</height></rect></property>
    </widget>
   </widget>
  </widget>
 </widget>
 <resources/>
 <connections/>
</ui>
)"},
    {"a picture, an icon, actions, a stacking order and tab stops",
     R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Probe</class>
 <widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>200</width><height>100</height></rect></property>
  <widget class="QLabel" name="logo">
   <property name="geometry"><rect><x>0</x><y>0</y><width>40</width><height>40</height></rect></property>
   <property name="pixmap"><pixmap>logo.png</pixmap></property>
   <property name="scaledContents"><bool>true</bool></property>
  </widget>
  <widget class="QToolButton" name="menu">
   <property name="geometry"><rect><x>50</x><y>0</y><width>40</width><height>40</height></rect></property>
   <property name="icon"><iconset><normaloff>logo.png</normaloff>logo.png</iconset></property>
   <property name="popupMode"><enum>QToolButton::InstantPopup</enum></property>
   <addaction name="quit"/>
  </widget>
  <widget class="QLineEdit" name="a"><property name="geometry"><rect><x>0</x><y>50</y><width>90</width><height>24</height></rect></property></widget>
  <widget class="QLineEdit" name="b"><property name="geometry"><rect><x>100</x><y>50</y><width>90</width><height>24</height></rect></property></widget>
  <action name="quit"><property name="text"><string>Quit</string></property><property name="shortcut"><string>Ctrl+Q</string></property></action>
  <zorder>menu</zorder>
  <zorder>logo</zorder>
 </widget>
 <tabstops><tabstop>b</tabstop><tabstop>a</tabstop></tabstops>
 <resources><include location="icons.qrc"/></resources>
 <connections/>
</ui>
)"},
    {"a promoted widget, a form layout, connections and button groups",
     R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Probe</class>
 <widget class="QWidget" name="Probe">
  <property name="geometry"><rect><x>0</x><y>0</y><width>260</width><height>160</height></rect></property>
  <layout class="QFormLayout" name="fields">
   <item row="0" column="0"><widget class="QLabel" name="nameLabel"><property name="text"><string>Name</string></property></widget></item>
   <item row="0" column="1"><widget class="PortEdit" name="port"/></item>
   <item row="1" column="0" colspan="2"><widget class="QCheckBox" name="keep"><property name="text"><string>Keep</string></property></widget></item>
   <item row="2" column="0"><widget class="QRadioButton" name="one"><property name="text"><string>One</string></property><attribute name="buttonGroup"><string notr="true">choice</string></attribute></widget></item>
   <item row="2" column="1"><widget class="QRadioButton" name="two"><property name="text"><string>Two</string></property><attribute name="buttonGroup"><string notr="true">choice</string></attribute></widget></item>
  </layout>
 </widget>
 <customwidgets>
  <customwidget><class>PortEdit</class><extends>QLineEdit</extends><header>portedit.h</header></customwidget>
 </customwidgets>
 <resources/>
 <connections>
  <connection><sender>keep</sender><signal>toggled(bool)</signal><receiver>port</receiver><slot>setEnabled(bool)</slot></connection>
 </connections>
 <buttongroups><buttongroup name="choice"/></buttongroups>
</ui>
)"},
};

// These bodies are whole documents with their own resources, connections and custom widgets, so
// they go in without form(), which would nest a second ui element. The pixmap and icon they name
// are the logo.png that FormInFolder writes.
TEST(FormComparison, WhatDesignerWritesLoadsAsQtsLoaderBuildsIt) {
    for (const SmallForm& designer : designerForms) {
        SCOPED_TRACE(designer.what);
        expectSameTrees(QByteArray(designer.body));
    }
}

}  // namespace
}  // namespace ratedesk
