// What our form builder refuses, and how it says so.

#include <gtest/gtest.h>

#include <QWidget>
#include <string>

#include "app/forms/FormBuilder.h"
#include "app/forms/FormLoader.h"
#include "tests/support/GuiTestSupport.h"

namespace ratedesk {
namespace {

// A form whose third line is body's first.
QByteArray form(const char* body) {
    // The prefix holds exactly two newlines, so line n of body is line n + 2 of the document. The
    // line numbers expected in the table below rest on this: one more line here would shift those
    // that point into a body.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n") + body +
           "\n</ui>\n";
}

// The cause with which building document is refused.
std::string refusalOf(const QByteArray& document, QWidget& parent) {
    // What buildForm returns is dropped, as only the refusal matters. An exception of another type
    // is not caught here, so it leaves the helper and GoogleTest fails the running test with it.
    try {
        buildForm(document, parent);
    } catch (const FormError& e) {
        // The text is copied into the returned string, so it outlives the exception that owns it.
        return e.what();
    }
    // Reached only when buildForm returned normally. ADD_FAILURE records the failure and goes on,
    // where FAIL would not compile in a function that returns a value. The empty string returned
    // next holds none of the causes, so the caller's check fails as well.
    ADD_FAILURE() << "built";
    return {};
}

// One rejected form. The pointers refer to string literals, which live as long as the program, so
// nothing here owns memory.
struct Refusal {
    // Serves only to name the case in a failure's trace; it is not compared with the message.
    const char* construct;
    // Goes through form(), so it leaves out the XML declaration and the <ui> element.
    const char* body;
    const char* cause;  // the message holds this
};

const Refusal refusals[] = {
    {"a widget class outside the supported ones",
     R"(<widget class="QWidget" name="root">
 <widget class="QTableView" name="table"/>
</widget>)",
     "line 4, <widget>: the widget class \"QTableView\" is not supported"},
    {"a property that cannot be set",
     R"(<widget class="QLabel" name="root">
 <property name="hasSelectedText"><bool>true</bool></property>
</widget>)",
     "line 4, <property>: the property hasSelectedText of QLabel cannot be set"},
    {"an enum for a property of the widget's own",
     R"(<widget class="QLabel" name="root">
 <property name="role" stdset="0"><enum>Qt::AlignLeft</enum></property>
</widget>)",
     "line 4, <enum>: a property of its own (not one QLabel declares) takes no <enum>"},
    {"a kind of value outside the supported ones",
     R"(<widget class="QLabel" name="root">
 <property name="pixmap"><pixmap>logo.png</pixmap></property>
</widget>)",
     "line 4, <pixmap>: values of this kind are not supported"},
    {"a value of the wrong kind for the property",
     R"(<widget class="QLabel" name="root">
 <property name="text"><rect><x>0</x><y>0</y><width>1</width><height>1</height></rect></property>
</widget>)",
     "line 4, <rect>: the property text of QLabel is a QString, not a <rect>"},
    {"an enum value the property does not know",
     R"(<widget class="QLineEdit" name="root">
 <property name="echoMode"><enum>QLineEdit::Hidden</enum></property>
</widget>)",
     "line 4, <enum>: \"QLineEdit::Hidden\" is not a value of EchoMode"},
    {"an enum for a property that is no enum",
     R"(<widget class="QLabel" name="root">
 <property name="text"><enum>Qt::AlignLeft</enum></property>
</widget>)",
     "line 4, <enum>: the property text of QLabel takes no <enum>"},
    {"a truth value that is neither true nor false",
     R"(<widget class="QLabel" name="root">
 <property name="wordWrap"><bool>yes</bool></property>
</widget>)",
     "line 4, <bool>: expected true or false, not \"yes\""},
    {"a number that is none",
     R"(<widget class="QLabel" name="root">
 <property name="indent"><number>7px</number></property>
</widget>)",
     "line 4, <number>: expected a whole number, not \"7px\""},
    {"a rectangle without its height",
     R"(<widget class="QWidget" name="root">
 <widget class="QLabel" name="label">
  <property name="geometry"><rect><x>0</x><y>0</y><width>1</width></rect></property>
 </widget>
</widget>)",
     "line 5, <rect>: <height> is missing"},
    {"a part of a font outside the supported ones",
     R"(<widget class="QLabel" name="root">
 <property name="font"><font><family>Sans</family><antialiasing>false</antialiasing></font></property>
</widget>)",
     "line 4, <antialiasing>: this part of a font is not supported"},
    {"a layout class outside the supported ones",
     R"(<widget class="QWidget" name="root">
 <layout class="QFormLayout" name="form"/>
</widget>)",
     "line 4, <layout>: the layout class \"QFormLayout\" is not supported"},
    {"a grid item without its column",
     R"(<widget class="QWidget" name="root">
 <layout class="QGridLayout" name="grid">
  <item row="0"><widget class="QLabel" name="label"/></item>
 </layout>
</widget>)",
     "line 5, <item>: a grid item needs its row and column"},
    {"stretch factors that are none",
     R"(<widget class="QWidget" name="root">
 <layout class="QVBoxLayout" name="column" stretch="1,wide"/>
</widget>)",
     "line 4, <layout>: expected stretch factors such as \"1,0\", not \"1,wide\""},
    {"a spacer property outside the supported ones",
     R"(<widget class="QWidget" name="root">
 <layout class="QVBoxLayout" name="column">
  <item><spacer name="gap"><property name="toolTip"><string>x</string></property></spacer></item>
 </layout>
</widget>)",
     "line 5, <property>: a spacer has no property \"toolTip\" of kind <string>"},
    {"an action",
     R"(<widget class="QWidget" name="root">
 <action name="quit"/>
</widget>)",
     "line 4, <action>: this element is not supported in a widget"},
    {"a stacking order",
     R"(<widget class="QWidget" name="root">
 <widget class="QLabel" name="label"/>
 <zorder>label</zorder>
</widget>)",
     "line 5, <zorder>: this element is not supported in a widget"},
    {"custom widgets",
     R"(<widget class="QWidget" name="root"/>
<customwidgets><customwidget><class>Dial</class></customwidget></customwidgets>)",
     "line 4, <customwidgets>: this part of a form is not supported"},
    {"a resource file",
     R"(<widget class="QWidget" name="root"/>
<resources>
 <include location="icons.qrc"/>
</resources>)",
     "line 5, <include>: not supported: <resources> must stay empty"},
    {"a connection",
     R"(<widget class="QWidget" name="root"/>
<connections><connection><sender>a</sender></connection></connections>)",
     "line 4, <connection>: not supported: <connections> must stay empty"},
    {"a second root widget",
     R"(<widget class="QWidget" name="root"/>
<widget class="QWidget" name="another"/>)",
     "line 4, <widget>: a form has one root widget"},
    {"a form without a widget", "<class>Empty</class>", "line 2, <ui>: the form has no <widget>"},
    {"a widget without a name", R"(<widget class="QWidget"/>)",
     "line 3, <widget>: the attribute name is missing"},
};

TEST(FormBuilder, RefusesWhatItDoesNotTakeNamingTheElementAndLine) {
    for (const Refusal& refusal : refusals) {
        // All cases fail at the same source lines, so without the trace a failure would not tell
        // which entry it belongs to.
        SCOPED_TRACE(refusal.construct);
        // A fresh parent for each case, so that the check for children below sees only what this
        // one form left behind.
        QWidget parent;
        const std::string refused = refusalOf(form(refusal.body), parent);
        // A substring is enough, so the message may carry more text around the cause; the whole
        // message is printed on a mismatch.
        EXPECT_NE(refused.find(refusal.cause), std::string::npos) << refused;
        // Refused before anything was made.
        EXPECT_TRUE(parent.children().isEmpty());
    }
}

// Elements nested depth deep on the second line.
std::string nested(int depth) {
    std::string document = "<ui>\n";
    for (int i = 0; i < depth; ++i) document += "<widget>";
    return document;
}

TEST(FormBuilder, RefusesDocumentTypesBrokenXmlAndEndlessNesting) {
    const std::pair<std::string, const char*> documents[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE ui [<!ENTITY t \"RateDesk\">]>\n<ui "
         "version=\"4.0\"><widget class=\"QLabel\" name=\"root\"/></ui>",
         "line 2: document type declarations and entities are not accepted"},
        {"<?xml version=\"1.0\"?>\n<ui version=\"4.0\">\n<widget class=\"QLabel\" "
         "name=\"root\">\n</ui>",
         "line 4, column 5: not well-formed XML"},
        {"", "line 1, column 0: not well-formed XML"},
        {nested(100000), "line 2, <widget>: elements nest deeper than 64"},
    };

    // Bound by reference, as the nested document alone is 5 + 100000 * 8 = 800005 characters long.
    for (const auto& [document, cause] : documents) {
        // Cut to 80 characters to keep that document out of the trace. For the empty document
        // substr(0, 80) is valid and gives an empty string.
        SCOPED_TRACE(document.substr(0, 80));
        QWidget parent;
        const std::string refused = refusalOf(QByteArray::fromStdString(document), parent);
        EXPECT_NE(refused.find(cause), std::string::npos) << refused;
    }
}

// Goes through loadForm instead of buildForm, to check that the builder's cause arrives with the
// file and its folder put in front.
TEST(FormBuilder, RefusedFormFileIsNamedWithTheCause) {
    test::WorkingFolder folder;
    // Neither text holds a line break, so the widget stays on its own line of the form. The 62
    // expected below is that line, and has to follow when lines are added or removed above it in
    // loginWindow.ui.
    folder.edit("loginWindow.ui", "class=\"QLineEdit\" name=\"email\"",
                "class=\"QComboBox\" name=\"email\"");
    QWidget parent;
    try {
        loadForm(QStringLiteral("loginWindow.ui"), parent);
        ADD_FAILURE() << "loaded";
    } catch (const FormError& e) {
        const std::string message = e.what();
        // File name, folder and cause are matched as one run of text, so their order and
        // punctuation count too. The folder is expected with forward slashes, as generic_string
        // gives it.
        EXPECT_NE(message.find("Cannot read the form loginWindow.ui (in " +
                               folder.path().generic_string() +
                               "): line 62, <widget>: the widget class \"QComboBox\""),
                  std::string::npos)
            << message;
    }
}

}  // namespace
}  // namespace ratedesk
