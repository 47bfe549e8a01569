#include "app/gui/Window.h"

#include <QAbstractButton>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/forms/FormLoader.h"
#include "app/forms/WindowChrome.h"
#include "app/gui/DesktopTools.h"
#include "app/jobs/BatchRun.h"
#include "app/jobs/ToolTable.h"
#include "carriers/CarrierRecognition.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "template/Boxes.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "workbook/Workbook.h"
#include "workbook/platform/NativeFiles.h"

namespace ratedesk {

namespace {

const QString mainForm = QString::fromLatin1(Window::formFile);

// The buttons that are no tools.
struct ButtonWiring {
    const char* name;
    const char* tooltip;
    void (Window::*handler)();  // none: the button does nothing
};

std::vector<std::string> droppedPaths(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (mime == nullptr || !mime->hasUrls()) return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
    return paths;
}

// A lone dropped file whose carrier it is, and the workbook read to tell.
struct RecognisedFile {
    Carrier carrier;
    workbook::Workbook book;
};

// The carrier of a lone dropped file, when it has exactly one.
std::optional<RecognisedFile> recognisedFile(const std::string& path) {
    try {
        workbook::Workbook book = workbook::openWorkbook(workbook::fileSystemPath(path));
        const auto carrier = recognise(book, lastPathComponent(path)).carrier();
        if (!carrier) return std::nullopt;
        return RecognisedFile{*carrier, std::move(book)};
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace

Window::Window(JobEnvironment& env, RobotEnvironment robot)
    : env_(env), tools_(desktopToolTable()), robot_(std::move(robot)), deliveryLine_(env.log) {
    QWidget& form = loadWindowForm(mainForm, *this);

    frame_2 = &formWidget<QFrame>(form, mainForm, "frame_2");
    excelFrame = &formWidget<QFrame>(form, mainForm, "excelFrame");
    frame_2->hide();
    excelFrame->hide();
    val = true;
    initUI(form);
    workLine_.attach(form);
    enableHeaderDrag(*this);
    setAcceptDrops(true);
    placeDeliveryLine(form);
}

// Below the tool frames, inside the panel; the form's own widgets stay as
// they are.
void Window::placeDeliveryLine(QWidget& form) {
    QWidget* panel = form.findChild<QWidget*>(QStringLiteral("panel"));
    QWidget& host = panel != nullptr ? *panel : form;
    deliveryLine_.setParent(&host);
    deliveryLine_.setGeometry(16, host.height() - 20, host.width() - 32, 16);
    deliveryLine_.refresh();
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
    for (const ToolEntry& entry : tools_)
        tools.push_back(
            &formWidget<QAbstractButton>(form, mainForm, std::string(entry.button).c_str()));

    for (std::size_t i = 0; i < panel.size(); ++i) {
        if (panelButtons[i].handler != nullptr)
            connect(panel[i], &QAbstractButton::clicked, this, panelButtons[i].handler);
    }
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const ToolEntry& entry = tools_[i];
        connect(tools[i], &QAbstractButton::clicked, this, [this, &entry] { runEntry(entry); });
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
        const std::string_view tip = tools_[i].tooltip;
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

void Window::runEntry(const ToolEntry& entry, std::string chosenFile, OpenChosen openChosen) {
    WorkLineDialogs dialogs(env_.dialogs, workLine_, std::move(chosenFile));
    JobEnvironment env{env_.log, dialogs, env_.machineId, env_.now};
    // The robot types blind: how far it is and how to stop it go to the
    // window's line, never to a window that could lie over its points.
    robot_.setProgress([&dialogs](long long typed, long long total) {
        dialogs.showProgress(robotProgressText(typed, total));
    });
    ToolServices services{
        .dialogs = dialogs, .robot = robot_, .options = {}, .openChosen = std::move(openChosen)};
    runTool(entry, env, services);
    robot_.setProgress({});
    workLine_.end();
}

void Window::dragEnterEvent(QDragEnterEvent* event) {
    if (!converting_ && !droppedPaths(event->mimeData()).empty()) event->acceptProposedAction();
}

void Window::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (converting_ || paths.empty()) return;
    event->acceptProposedAction();
    std::error_code error;
    if (paths.size() == 1 &&
        std::filesystem::is_regular_file(workbook::fileSystemPath(paths[0]), error)) {
        if (auto recognised = recognisedFile(paths[0])) {
            runEntry(converterEntry(recognised->carrier), paths[0],
                     handingOver(paths[0], std::move(recognised->book)));
            return;
        }
    }
    convertDropped(paths);
}

// Off the GUI thread: the window stays responsive and says how far the
// batch is; its boxes are gathered into one summary at the end.
void Window::convertDropped(const std::vector<std::string>& paths) {
    BatchSheets found;
    try {
        found = collectSheets(paths, false);
    } catch (...) {
        env_.dialogs.showBox(BoxKind::Error, kStatusBoxTitle, currentCause());
        return;
    }
    converting_ = true;
    workLine_.show(batchProgressText({.done = 0, .total = found.sheets.size(), .running = {}}));
    batch_ = std::jthread([this, found = std::move(found)] {
        JobEnvironment env{env_.log, env_.dialogs, env_.machineId, env_.now};
        BatchOptions options;
        options.progress = [this](const BatchProgress& progress) {
            QMetaObject::invokeMethod(
                this, [this, text = batchProgressText(progress)] { workLine_.show(text); },
                Qt::QueuedConnection);
        };
        std::vector<SheetOutcome> outcomes = runBatch(found, env, options);
        QMetaObject::invokeMethod(
            this,
            [this, outcomes = std::move(outcomes)] {
                batch_.join();
                workLine_.end();
                converting_ = false;
                env_.dialogs.showDetailedBox(BoxKind::Information, kStatusBoxTitle,
                                             batchSummaryText(batchTotals(outcomes)),
                                             batchSummaryDetails(outcomes));
            },
            Qt::QueuedConnection);
    });
}

void Window::execute(JobEnvironment& env, int& argc, char** argv) {
    runWindow(argc, argv, [&] { return std::make_unique<Window>(env); });
}

}  // namespace ratedesk
