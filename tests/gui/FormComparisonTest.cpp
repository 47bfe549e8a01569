// Our form builder held to Qt's own loader (QUiLoader): for the real forms
// and small forms of every construct we take, both give the same objects,
// the same property values and the same geometry once laid out.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QGridLayout>
#include <QLayout>
#include <QMetaProperty>
#include <QTest>
#include <QUiLoader>
#include <QWidget>
#include <string>
#include <vector>

#include "app/forms/FormBuilder.h"
#include "tests/support/WindowWait.h"

namespace ratedesk {
namespace {

// Formats a value through QDebug, which prints rectangles, fonts and sizes as well as numbers and
// text, so one function serves properties of different types. Two values count as equal in these
// tests when their printed forms are equal.
std::string shown(const QVariant& value) {
    QString text;
    // The temporary QDebug ends with this statement, so its output is complete in text before the
    // return reads it. nospace keeps it from adding blanks between items.
    QDebug(&text).nospace() << value;
    return text.toStdString();
}

std::string rect(const QRect& r) { return shown(QVariant(r)); }

// One line per fact: each object's place in the tree, its class and name,
// every property its class declares, and for a layout its margins,
// spacing, stretch and the place of each item.
void describe(const QObject& object, const std::string& path, std::vector<std::string>& out);

// Adds what a layout's properties do not show, such as stretch and the place of each item. It
// names the items but does not descend into them, since nested layouts and widgets are child
// objects that describe reaches by itself.
void describeLayout(const QLayout& layout, const std::string& path, std::vector<std::string>& out) {
    const QMargins m = layout.contentsMargins();
    out.push_back(path + " margins " + std::to_string(m.left()) + "," + std::to_string(m.top()) +
                  "," + std::to_string(m.right()) + "," + std::to_string(m.bottom()) + " spacing " +
                  std::to_string(layout.spacing()));
    // A grid has two spacings, and the single spacing above is -1 when they differ, as with 11 and
    // 2 in the small grid form, so both are written out.
    if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
        std::string line = path + " grid spacing " + std::to_string(grid->horizontalSpacing()) +
                           "," + std::to_string(grid->verticalSpacing()) + " rows";
        // The counts include rows and columns that hold only a spacer. The grid form with
        // rowstretch 0,1,0 and columnstretch 2,1 has a spacer in column 2, so its line ends "rows
        // 0 1 0 columns 2 1 0".
        for (int r = 0; r < grid->rowCount(); ++r)
            line += " " + std::to_string(grid->rowStretch(r));
        line += " columns";
        for (int c = 0; c < grid->columnCount(); ++c)
            line += " " + std::to_string(grid->columnStretch(c));
        out.push_back(line);
    } else if (const auto* box = qobject_cast<const QBoxLayout*>(&layout)) {
        // A box has one stretch per item, spacers included: the horizontal form gives "stretch 1 0
        // 3 0" for its button, spacer, label and tool button.
        std::string line = path + " stretch";
        for (int i = 0; i < box->count(); ++i) line += " " + std::to_string(box->stretch(i));
        out.push_back(line);
    }
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        std::string what;
        if (item->widget() != nullptr) {
            what = "widget " + item->widget()->objectName().toStdString();
        } else if (item->layout() != nullptr) {
            what = "layout " + item->layout()->objectName().toStdString();
        } else if (const QSpacerItem* spacer = item->spacerItem()) {
            // A spacer is no QObject, so describe never meets it among the children, and its name
            // in the form is not compared. Its hint and policy are recorded here instead.
            what = "spacer hint " + shown(spacer->sizeHint()) + " policy " +
                   shown(QVariant::fromValue(spacer->sizePolicy()));
        }
        if (const auto* grid = qobject_cast<const QGridLayout*>(&layout)) {
            // getItemPosition fills these from the item's index. The frame named wide, in row 1
            // with colspan 2, reads "at 1,0 span 1,2".
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            what += " at " + std::to_string(row) + "," + std::to_string(column) + " span " +
                    std::to_string(rowSpan) + "," + std::to_string(columnSpan);
        }
        // The geometry is the result of the layout pass, so it is settled only once the window has
        // been shown, which shownAndDescribed does first. The alignment is written as the number
        // its flags make.
        out.push_back(path + " item " + std::to_string(i) + ": " + what + " geometry " +
                      rect(item->geometry()) + " alignment " +
                      std::to_string(int(item->alignment())));
    }
}

// Walks the tree depth first and writes its lines in a fixed order: the object, its properties,
// its layout facts, then its children. expectSameTrees compares by position, so a change in this
// order has to apply to both trees alike.
void describe(const QObject& object, const std::string& path, std::vector<std::string>& out) {
    const QMetaObject& meta = *object.metaObject();
    // The root's parent is the holder, which has no name in either build, so that part stays empty
    // for both; "-" stands for no parent at all.
    out.push_back(path + " class " + meta.className() + " name " +
                  object.objectName().toStdString() + " parent " +
                  (object.parent() ? object.parent()->objectName().toStdString() : "-"));
    // propertyCount includes inherited properties, so for a QPushButton this runs through those of
    // QAbstractButton, QWidget and QObject too.
    for (int i = 0; i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (!property.isReadable()) continue;
        out.push_back(path + " ." + property.name() + " = " + shown(property.read(&object)));
    }
    // A layout's margins are no properties of its class; QUiLoader leaves
    // them on it as properties of its own besides, and we do not.
    if (object.isWidgetType())
        for (const QByteArray& name : object.dynamicPropertyNames())
            out.push_back(path + " own ." + name.toStdString() + " = " +
                          shown(object.property(name.constData())));
    // A layout is itself a child object of its widget or of the layout around it, so it arrives
    // here through the same recursion as the widgets.
    if (const auto* layout = qobject_cast<const QLayout*>(&object))
        describeLayout(*layout, path, out);
    // Counts only the children that are described. Counting the skipped watcher too would shift
    // the paths after it, and the lines of equal objects would differ.
    int index = 0;
    // Children normally come in the order they were added to their parent, so a builder that makes
    // the same objects in another order shows up as a difference.
    for (const QObject* child : object.children()) {
        // QUiLoader's own watcher of language changes, no part of the form.
        if (qstrcmp(child->metaObject()->className(), "QFormInternal::TranslationWatcher") == 0)
            continue;
        describe(*child, path + "/" + std::to_string(index++), out);
    }
}

// Both trees, each on a window of its own, shown and laid out.
struct BothBuilt {
    std::vector<std::string> ours;
    // The lines of QUiLoader's tree, which serve as the expected result.
    std::vector<std::string> qts;
};

// Shows the window, describes the tree under root and hides the window again. Both builds come
// through here and so get the same steps. The caller owns both widgets; only text is returned.
std::vector<std::string> shownAndDescribed(QWidget& holder, QWidget& root) {
    // The holder has no layout, so root keeps the size from its form; for a form of 200 x 100 the
    // holder is asked to be 220 x 120.
    holder.resize(root.size() + QSize(20, 20));
    // Showing the holder also shows the children it already has and lets their layouts run; before
    // that the geometry would be unsettled.
    holder.show();
    // This is EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A
    // window not exposed in time is recorded as a failure, and the description still follows.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&holder, test::windowWaitMs));
    // Lets layout requests and other events still in the queue take effect before the geometry is
    // read.
    QApplication::processEvents();
    std::vector<std::string> out;
    describe(root, "root", out);
    holder.hide();
    return out;
}

// Builds the form twice, first with QUiLoader and then with buildForm, each in a block of its own.
// The end of a block destroys the holder and the widgets under it, so the first window is gone
// before the second is made, and only the text lines outlive them.
BothBuilt buildBoth(const QByteArray& form) {
    BothBuilt both;
    {
        QWidget holder;
        QBuffer buffer;
        buffer.setData(form);
        buffer.open(QIODevice::ReadOnly);
        QUiLoader loader;
        QWidget* root = loader.load(&buffer, &holder);
        // When QUiLoader rejects a form, both lists stay empty: the loader's message is recorded
        // as a failure, and the empty qts then stops expectSameTrees.
        if (root == nullptr) {
            ADD_FAILURE() << "QUiLoader: " << loader.errorString().toStdString();
            return both;
        }
        both.qts = shownAndDescribed(holder, *root);
    }
    {
        QWidget holder;
        both.ours = shownAndDescribed(holder, buildForm(form, holder));
    }
    return both;
}

// Returns nothing, as the ASSERT below requires. That ASSERT leaves only this function, so the
// loops in the tests go on with the next form.
void expectSameTrees(const QByteArray& form) {
    const BothBuilt both = buildBoth(form);
    // Two empty lists would compare as equal, so a failed load has to stop here.
    ASSERT_FALSE(both.qts.empty());
    std::size_t differences = 0;
    // Runs to the end of the longer list so that missing and surplus facts count too. One extra
    // line moves the later ones by a place, so the first difference reported is the one to look
    // at.
    for (std::size_t i = 0; i < std::max(both.ours.size(), both.qts.size()); ++i) {
        const std::string ours = i < both.ours.size() ? both.ours[i] : "(nothing)";
        const std::string qts = i < both.qts.size() ? both.qts[i] : "(nothing)";
        // The count goes up only for lines that differ, because && skips the increment when they
        // are equal, and it keeps growing past 10. With 25 differences ten are printed and the
        // last check reports 25.
        if (ours != qts && ++differences <= 10)
            ADD_FAILURE() << "ours:      " << ours << "\nQUiLoader: " << qts;
    }
    EXPECT_EQ(differences, 0u) << "of " << both.qts.size() << " facts";
}

// The folder comes from a macro set at build time, so the forms are read from the source tree.
QByteArray fileContent(const char* name) {
    QFile file(QStringLiteral(RATEDESK_SOURCE_DIR "/forms/") + QLatin1String(name));
    // GoogleTest reports the exception as a failure of the running test, and the forms after this
    // one in the loop are then not tried.
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("no form ") + name);
    return file.readAll();
}

TEST(FormComparison, OurFormsAsQtsLoaderBuildsThem) {
    for (const char* name : {"loginWindow.ui", "UserInterface.ui"}) {
        SCOPED_TRACE(name);
        expectSameTrees(fileContent(name));
    }
}

// Wraps the markup of one root widget into a whole .ui document. The class element says Probe, and
// the bodies below give their root widget the same name.
QByteArray form(const char* body) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>Probe</class>
)") + body +
           "\n <resources/>\n <connections/>\n</ui>\n";
}

struct SmallForm {
    // Names the case in the trace of a failure.
    const char* what;
    const char* body;
};

// No expected values stand here: QUiLoader's result is the expectation, so a new case needs only a
// name and a body. Several cases leave something for the builder to settle: the button named first
// carries a geometry of 3 x 4 although a layout places it, and one grid sets its left margin to 8
// and leaves the other three to their defaults. The outcome of both is compared through the
// geometry and margin lines.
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

TEST(FormComparison, SmallFormsAsQtsLoaderBuildsThem) {
    for (const SmallForm& small : smallForms) {
        // The trace ends with this pass of the loop, so a failure names only the form it came
        // from.
        SCOPED_TRACE(small.what);
        expectSameTrees(form(small.body));
    }
}

}  // namespace
}  // namespace ratedesk
