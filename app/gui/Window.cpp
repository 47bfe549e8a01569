#include "app/gui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <memory>

#include "login/FormLoader.h"
#include "tools/HyundaiTool.h"

namespace ratedesk {

namespace {

const QString mainForm = QString::fromLatin1(Window::formFile);

struct ButtonWiring {
    const char* name;
    const char* tooltip;
    void (Window::*handler)();  // none: the button does nothing
};

}  // namespace

Window::Window(JobEnvironment& env) : env_(env) {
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
}

void Window::initUI(QWidget& form) {
    const ButtonWiring buttons[] = {
        {"Bexcel", "Cargowise Excel Template RPA", &Window::Bshow},
        {"pushButton", "Home", &Window::Bhome_click},
        {"Bclose", "close", &Window::Bclose_click},
        {"Bmin", "minimize", &Window::Bmin_click},
        {"btnHyundai", "Excel automation for Hyundai", &Window::Bxcel_click},
        {"btnOOCL", "Excel automation for OOCL", &Window::Bxcel_oocl},
        {"btnHSUD", "Excel automation for HSUD", &Window::Bexcel_hsud},
        {"btnHAPAG", "Excel automation for HAPAG", &Window::Bexcel_hapag},
        {"btnMSC", "Excel automation for MSC", &Window::Bexcel_msc},
        {"BNotify", "Rate Difference Finder RPA", &Window::notify_click},
        {"Bcargo", "Cargowise Rate Feeding RPA", &Window::cargoWise},
        {"xyz", "Cargowise coordinate checker", &Window::xyz_click},
        {"Balarm", "Notifications", nullptr},
    };
    // Every button is looked up before any is wired, so an incomplete form
    // fails as a whole.
    QAbstractButton* found[std::size(buttons)];
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        found[i] = &formWidget<QAbstractButton>(form, mainForm, buttons[i].name);
    }
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        if (buttons[i].handler != nullptr) {
            connect(found[i], &QAbstractButton::clicked, this, buttons[i].handler);
        }
    }
    setStyleSheet(QString::fromLatin1(styleSheetText));
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        found[i]->setToolTip(QString::fromLatin1(buttons[i].tooltip));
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

void Window::Bxcel_click() {
    runJob(Job::Hyundai, env_, [this] { return ToolResult{Excel_Hyunday(env_.dialogs)}; });
}

// The remaining tools arrive with their own converters.
void Window::Bxcel_oocl() {}
void Window::Bexcel_hsud() {}
void Window::Bexcel_hapag() {}
void Window::Bexcel_msc() {}
void Window::notify_click() {}
void Window::cargoWise() {}
void Window::xyz_click() {}

void Window::execute(JobEnvironment& env, int& argc, char** argv) {
    std::unique_ptr<QApplication> ownApplication;
    if (QApplication::instance() == nullptr) {
        ownApplication = std::make_unique<QApplication>(argc, argv);
    }
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(env);
    } catch (const std::exception& e) {
        reportStartupProblem(e.what());
        return;
    }
    window->show();
    QApplication::exec();
}

}  // namespace ratedesk
