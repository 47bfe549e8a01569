#include "app/gui/Window.h"

#include <QAbstractButton>
#include <QFrame>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/forms/FormLoader.h"
#include "app/forms/WindowChrome.h"
#include "app/jobs/ToolTable.h"
#include "robot/RateFeedingRobot.h"

namespace ratedesk {

namespace {

const QString mainForm = QString::fromLatin1(Window::formFile);

// The buttons that are no tools.
struct ButtonWiring {
    const char* name;
    const char* tooltip;
    void (Window::*handler)();  // none: the button does nothing
};

const ToolEntry& entryOfHandler(std::string_view handler) {
    for (const ToolEntry& entry : toolTable())
        if (entry.handler == handler) return entry;
    throw std::logic_error("the tool table names no tool for " + std::string(handler));
}

}  // namespace

Window::Window(JobEnvironment& env, RobotEnvironment robot) : env_(env), robot_(std::move(robot)) {
    QWidget& form = loadForm(mainForm, *this);
    setCentralWidget(&form);
    setGeometry(1020, 100, 341, 501);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(form.windowTitle());

    frame_2 = &formWidget<QFrame>(form, mainForm, "frame_2");
    excelFrame = &formWidget<QFrame>(form, mainForm, "excelFrame");
    frame_2->hide();
    excelFrame->hide();
    val = true;
    initUI(form);
    workLine_.attach(form);
    enableHeaderDrag(*this);
}

void Window::initUI(QWidget& form) {
    const ButtonWiring panelButtons[] = {
        {"Bexcel", "Cargowise Excel Template RPA", &Window::Bshow},
        {"pushButton", "Home", &Window::Bhome_click},
        {"Bclose", "close", &Window::Bclose_click},
        {"Bmin", "minimize", &Window::Bmin_click},
        {"Balarm", "Notifications", nullptr},
    };
    // Every button is looked up before any is wired, so an incomplete form
    // fails as a whole.
    std::vector<QAbstractButton*> panel;
    for (const ButtonWiring& wiring : panelButtons)
        panel.push_back(&formWidget<QAbstractButton>(form, mainForm, wiring.name));
    std::vector<QAbstractButton*> tools;
    for (const ToolEntry& entry : toolTable())
        tools.push_back(
            &formWidget<QAbstractButton>(form, mainForm, std::string(entry.button).c_str()));

    for (std::size_t i = 0; i < panel.size(); ++i) {
        if (panelButtons[i].handler != nullptr)
            connect(panel[i], &QAbstractButton::clicked, this, panelButtons[i].handler);
    }
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const std::string slot = "1" + std::string(toolTable()[i].handler) + "()";  // SLOT()
        if (!connect(tools[i], SIGNAL(clicked()), this, slot.c_str()))
            throw std::logic_error("the main window has no handler " + slot.substr(1));
    }
    setStyleSheet(QString::fromLatin1(styleSheetText));
    // Qt reads a border shorthand only as width, style, colour: in the order
    // above it takes "green" for the colour and drops the rest, so no border
    // is drawn. The same border in Qt's order, on the form (nearer to the
    // buttons, so it wins), draws the tooltip as the window's sheet means it.
    form.setStyleSheet(form.styleSheet() + QStringLiteral("\nQToolTip{border: 4px solid green}"));
    for (std::size_t i = 0; i < panel.size(); ++i)
        panel[i]->setToolTip(QString::fromLatin1(panelButtons[i].tooltip));
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const std::string_view tip = toolTable()[i].tooltip;
        tools[i]->setToolTip(QString::fromUtf8(tip.data(), static_cast<int>(tip.size())));
    }
}

void Window::Bshow() { excelFrame->show(); }

void Window::Bhome_click() {
    if (val) {
        frame_2->show();
        val = false;
    } else {
        frame_2->hide();
        val = true;
    }
}

void Window::Bclose_click() { close(); }

void Window::Bmin_click() { showMinimized(); }

void Window::runToolOf(std::string_view handler) {
    WorkLineDialogs dialogs(env_.dialogs, workLine_);
    JobEnvironment env{env_.log, dialogs, env_.machineId, env_.now};
    // The robot types blind: how far it is and how to stop it go to the
    // window's line, never to a window that could lie over its points.
    robot_.setProgress([&dialogs](long long typed, long long total) {
        dialogs.showProgress(robotProgressText(typed, total));
    });
    ToolServices services{.dialogs = dialogs, .robot = robot_, .options = {}};
    runTool(entryOfHandler(handler), env, services);
    robot_.setProgress({});
    workLine_.end();
}

void Window::Bxcel_click() { runToolOf(__func__); }
void Window::Bxcel_oocl() { runToolOf(__func__); }
void Window::Bexcel_hsud() { runToolOf(__func__); }
void Window::Bexcel_hapag() { runToolOf(__func__); }
void Window::Bexcel_msc() { runToolOf(__func__); }
void Window::notify_click() { runToolOf(__func__); }
void Window::cargoWise() { runToolOf(__func__); }
void Window::xyz_click() { runToolOf(__func__); }

void Window::execute(JobEnvironment& env, int& argc, char** argv) {
    runWindow(argc, argv, [&] { return std::make_unique<Window>(env); });
}

}  // namespace ratedesk
