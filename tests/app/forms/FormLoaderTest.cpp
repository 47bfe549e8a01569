// What our form loader refuses, and how it says so: broken and hostile
// forms are refused before any widget is made, naming the file, the line
// where known and the cause.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/forms/FormLoader.h"
#include "tests/support/GuiTestSupport.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace ratedesk {
namespace {

namespace fs = std::filesystem;
using test::WorkingFolder;

// A form whose third line is body's first.
std::string form(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n" + body +
           "\n</ui>\n";
}

// Elements nested depth deep on the second line.
std::string nested(int depth) {
    // No element is closed, so the loader has to report the depth while it reads, before the end
    // of the document makes it not well-formed. At 100000 deep this is 800005 bytes, still under
    // the size limit, which would otherwise refuse it first.
    std::string document = "<ui>\n";
    for (int i = 0; i < depth; ++i) document += "<widget>";
    return document;
}

// A root widget holding count widgets side by side.
std::string siblings(int count) {
    std::string body = "<widget class=\"QWidget\" name=\"root\">\n";
    for (int i = 0; i < count; ++i)
        body += " <widget class=\"QLabel\" name=\"l" + std::to_string(i) + "\"/>\n";
    return form(body + "</widget>");
}

// Our form padded with a comment to size bytes.
std::string paddedTo(std::size_t size) {
    std::string document = form("<widget class=\"QWidget\" name=\"root\"/>");
    // The comment goes in front of <ui because nothing may precede the XML declaration. Its
    // delimiters and line break take the 8 bytes subtracted, and document.size() is read before
    // the insertion, so the result is exactly size bytes. A size below the bare form's plus 8
    // would wrap round, as the arithmetic is unsigned.
    document.insert(document.find("<ui"),
                    "<!--" + std::string(size - document.size() - 8, 'x') + "-->\n");
    return document;
}

// One row of the table: document is written to the file byte for byte, and what only labels the
// failure output.
struct Refusal {
    const char* what;
    std::string document;
    std::string cause;  // the message holds this
};

// Has to stay above refusals, whose last row uses it: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string kMiB = std::to_string(kLargestForm);

const Refusal refusals[] = {
    {"not XML", "RateDesk sign-in\n", "line 1, column 1: not well-formed XML: Start tag expected."},
    {"an empty file", "", "line 1, column 0: not well-formed XML"},
    {"XML cut short", form("<widget class=\"QLabel\" name=\"root\">").substr(0, 70),
     "line 3, column 12: not well-formed XML: Premature end of document."},
    {"an element left open", form("<widget class=\"QLabel\" name=\"root\">"),
     "line 4, column 5: not well-formed XML"},
    {"a document type with an entity",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE ui [<!ENTITY t \"RateDesk\">]>\n<ui "
     "version=\"4.0\"><widget class=\"QLabel\" name=\"root\"><property "
     "name=\"text\"><string>&t;</string></property></widget></ui>",
     "line 2: document type declarations and entities are not accepted"},
    {"an entity never declared",
     form("<widget class=\"QLabel\" name=\"root\"><property "
          "name=\"text\"><string>&t;</string></property></widget>"),
     "line 3, column 68: not well-formed XML: Entity 't' not declared."},
    {"a root element other than <ui>", "<html>\n<body/>\n</html>\n",
     "line 1: the document is a <html>, not a Qt Designer form (<ui>)"},
    {"a form without a widget", form("<class>Empty</class>"),
     "line 2: the form has no <widget>: there is nothing to show"},
    {"a second root widget",
     form(
         "<widget class=\"QWidget\" name=\"root\"/>\n<widget class=\"QWidget\" name=\"another\"/>"),
     "line 4: a second root <widget>: a form has one"},
    {"a root widget that is a window of its own",
     form("<widget class=\"QMainWindow\" name=\"root\"/>"),
     "line 3: the root widget \"root\" is a QMainWindow, a window of its own"},
    {"a dialog at the root", form("<widget class=\"QDialog\" name=\"root\"/>"),
     "line 3: the root widget \"root\" is a QDialog, a window of its own"},
    {"a widget class no one knows",
     form("<widget class=\"QWidget\" name=\"root\">\n <widget class=\"QFancyDial\" "
          "name=\"dial\"/>\n</widget>"),
     "line 4: the widget \"dial\" is of the class \"QFancyDial\", which Qt's form loader does "
     "not know"},
    {"a promoted widget whose base no one knows",
     form("<widget class=\"QWidget\" name=\"root\">\n <widget class=\"Dial\" name=\"dial\"/>\n"
          "</widget>\n<customwidgets><customwidget><class>Dial</class><extends>Knob</extends>"
          "</customwidget></customwidgets>"),
     "line 4: the widget \"dial\" is of the class \"Dial\""},
    {"promotions in a circle",
     form("<widget class=\"A\" name=\"root\"/>\n<customwidgets>"
          "<customwidget><class>A</class><extends>B</extends></customwidget>"
          "<customwidget><class>B</class><extends>A</extends></customwidget></customwidgets>"),
     "line 3: the widget \"root\" is of the class \"A\""},
    {"an element Qt's loader does not take",
     form("<widget class=\"QWidget\" name=\"root\">\n <gadget/>\n</widget>"),
     "Qt's form loader refused it: An error has occurred while reading the UI file at line 4, "
     "column 10: Unexpected element gadget"},
    {"a form of Designer's Qt 3",
     "<ui version=\"3.3\"><widget class=\"QWidget\" name=\"root\"/></ui>",
     "Qt's form loader refused it: This file was created using Designer from Qt-3.3 and cannot "
     "be read."},
    {"elements nested without end", nested(100000), "line 2: elements nest deeper than 64"},
    {"more widgets than a form holds", siblings(kMostFormWidgets),
     "line 2003: the form has more than 2000 widgets"},
    {"a file larger than a form", paddedTo(kLargestForm + 1),
     "it holds " + std::to_string(kLargestForm + 1) + " bytes, more than " + kMiB +
         " bytes (1 MiB)"},
};

// The cause with which the form file document is refused, as loginWindow.ui.
std::string refusalOf(const WorkingFolder& folder, QWidget& parent) {
    try {
        loadForm(QStringLiteral("loginWindow.ui"), parent);
    } catch (const FormError& e) {
        // Searched for, not compared from the start, because some refusals put "Cannot open"
        // before these words. A mismatch is recorded but the message is still returned, so the
        // caller checks its cause as well.
        EXPECT_NE(std::string(e.what()).find("the form loginWindow.ui (in " +
                                             folder.path().generic_string() + "): "),
                  std::string::npos)
            << e.what();
        return e.what();
    }
    // Reached only when loadForm returned normally. The empty string then fails the caller's
    // search for a cause too. Exceptions other than FormError pass through to the test.
    ADD_FAILURE() << "loaded";
    return {};
}

TEST(FormLoader, RefusesBrokenAndHostileFormsNamingTheFileTheLineAndTheCause) {
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        WorkingFolder folder;
        // The stream is a temporary, closed at the end of this statement, so the whole document is
        // on disk before loadForm opens it. Binary mode keeps line ends as they are, so the size
        // in the last row holds on Windows too.
        std::ofstream(folder.file("loginWindow.ui"), std::ios::binary | std::ios::trunc)
            << refusal.document;
        // A new parent for each row, so a widget found under it can only come from this load.
        QWidget parent;
        const std::string refused = refusalOf(folder, parent);
        EXPECT_NE(refused.find(refusal.cause), std::string::npos) << refused;
        // Refused before anything was kept.
        EXPECT_TRUE(parent.findChildren<QWidget*>().isEmpty());
    }
}

TEST(FormLoader, TakesFormsUpToItsLimits) {
    // The largest forms still accepted, each one step below a row of refusals: 1999 labels and the
    // root make 2000 widgets, and the padded form has exactly kLargestForm bytes.
    const std::pair<const char*, std::string> documents[] = {
        {"as many widgets as a form holds", siblings(kMostFormWidgets - 1)},
        {"as large as a form is", paddedTo(kLargestForm)},
    };
    for (const auto& [what, document] : documents) {
        SCOPED_TRACE(what);
        WorkingFolder folder;
        // In text mode Windows would write two bytes for each line break and push the padded form
        // over the limit.
        std::ofstream(folder.file("loginWindow.ui"), std::ios::binary | std::ios::trunc)
            << document;
        QWidget parent;
        const Form loaded = loadForm(QStringLiteral("loginWindow.ui"), parent);
        EXPECT_EQ(loaded.root().objectName(), "root");
    }
}

// A file of size bytes that holds nothing: read, it would take that much.
TEST(FormLoader, RefusesAHugeFormWithoutReadingIt) {
    WorkingFolder folder;
    // resize_file needs an existing file, so this relies on the form the working folder comes
    // with. The shift is done in uintmax_t because 4 << 30, or 4294967296, does not fit a 32-bit
    // int.
    fs::resize_file(folder.file("loginWindow.ui"), std::uintmax_t{4} << 30);
    QWidget parent;
    EXPECT_NE(refusalOf(folder, parent).find("it holds 4294967296 bytes, more than " + kMiB),
              std::string::npos);
}

TEST(FormLoader, RefusesWhatIsNoRegularFileWithoutOpeningIt) {
    WorkingFolder folder;
    // Each name is also the key into causes below, where at() throws for a case without an entry.
    std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
        {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
        {"nothing", [](const fs::path&) {}},
    };
#ifndef _WIN32
    // Opened for reading, a pipe without a writer waits for ever.
    cases.emplace_back("a pipe",
                       [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); });
    // The path itself is a link, so the loader has to judge the file it leads to.
    cases.emplace_back("a link to an endless device",
                       [](const fs::path& at) { fs::create_symlink("/dev/zero", at); });
#endif
    const std::map<std::string, std::string> causes = {
        {"a folder", "it is a folder, not a file"},
        {"nothing", "Cannot open the form loginWindow.ui"},
        {"a pipe", "it is not a regular file (a device, pipe or socket)"},
        {"a link to an endless device", "it is not a regular file (a device, pipe or socket)"},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // This folder serves every case, so the form it came with, or what the last case made, has
        // to go before the next can be made at the same path. For a link, remove takes the link
        // and leaves its target.
        fs::remove(folder.file("loginWindow.ui"));
        make(folder.file("loginWindow.ui"));
        QWidget parent;
        const std::string refused = refusalOf(folder, parent);
        EXPECT_NE(refused.find("Cannot open the form loginWindow.ui (in "), std::string::npos)
            << refused;
        EXPECT_NE(refused.find(causes.at(what)), std::string::npos) << refused;
    }
}

TEST(FormLoader, RefusesPicturesThatAreNoRegularFiles) {
    std::vector<std::pair<std::string, std::string>> pictures = {
        {"<pixmap>pictures</pixmap>",
         "line 5: the picture \"pictures\": it is a folder, not a file"},
    };
#ifndef _WIN32
    for (const char* endless : {"/dev/zero", "/dev/urandom"})
        pictures.emplace_back(
            std::string("<iconset><normaloff>") + endless + "</normaloff></iconset>",
            std::string("line 5: the picture \"") + endless +
                "\": it is not a regular file (a device, pipe or socket)");
#endif
    for (const auto& [picture, cause] : pictures) {
        SCOPED_TRACE(picture);
        WorkingFolder folder;
        fs::create_directory(folder.file("pictures"));
        // A <pixmap> goes into the label's pixmap, an <iconset> into windowIcon, which every
        // widget has, so that the property suits the kind of value.
        const char* property = picture.starts_with("<pixmap>") ? "pixmap" : "windowIcon";
        std::ofstream(folder.file("loginWindow.ui"), std::ios::trunc) << form(
            std::string("<widget class=\"QWidget\" name=\"root\">\n <widget class=\"QLabel\" "
                        "name=\"logo\">\n  <property name=\"") +
            property + "\">" + picture + "</property>\n </widget>\n</widget>");
        QWidget parent;
        const std::string refused = refusalOf(folder, parent);
        EXPECT_NE(refused.find(cause), std::string::npos) << refused;
    }
}

TEST(FormLoader, WidgetMissingOrOfAnotherClassIsNamedWithItsLine) {
    WorkingFolder folder;
    // Only the class changes and no line is added, so the element keeps its line, 62, which the
    // message has to name. The form itself still loads: the class is compared when a widget is
    // asked for.
    folder.edit("loginWindow.ui", "class=\"QLineEdit\" name=\"email\"",
                "class=\"QComboBox\" name=\"email\"");
    QWidget parent;
    const Form loaded = loadForm(QStringLiteral("loginWindow.ui"), parent);
    try {
        loaded.widget<QLineEdit>("email");
        ADD_FAILURE() << "taken as a line edit";
    } catch (const FormError& e) {
        EXPECT_NE(std::string(e.what()).find("The form loginWindow.ui (in " +
                                             folder.path().generic_string() +
                                             ") has no QLineEdit named \"email\": line 62 "
                                             "makes it a QComboBox"),
                  std::string::npos)
            << e.what();
    }
    try {
        loaded.widget<QLineEdit>("nowhere");
        ADD_FAILURE() << "found";
    } catch (const FormError& e) {
        // Compared whole, to show that no line follows when the form has no element of that name.
        EXPECT_EQ(std::string(e.what()), "The form loginWindow.ui (in " +
                                             folder.path().generic_string() +
                                             ") has no QLineEdit named \"nowhere\"");
    }
    // Optional covers only a missing widget: one of another class still throws.
    EXPECT_EQ(loaded.optionalWidget<QLineEdit>("nowhere"), nullptr);
    EXPECT_THROW(loaded.optionalWidget<QLineEdit>("email"), FormError);
    // The reference is to the live widget under parent, not to a copy.
    EXPECT_EQ(&loaded.widget<QLineEdit>("password"), parent.findChild<QLineEdit*>("password"));
}

}  // namespace
}  // namespace ratedesk
