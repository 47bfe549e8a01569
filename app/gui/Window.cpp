#include "app/gui/Window.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/forms/FormLoader.h"
#include "app/forms/WindowChrome.h"
#include "app/forms/WindowLoop.h"
#include "app/gui/BatchResults.h"
#include "app/gui/DesktopTools.h"
#include "app/gui/HistoryWindow.h"
#include "app/jobs/BatchRun.h"
#include "app/jobs/ToolTable.h"
#include "carriers/CarrierRecognition.h"
#include "dialogs/Boxes.h"
#include "robot/feeding/RateFeedingRobot.h"
#include "template/ConversionError.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/Workbook.h"

namespace ratedesk {

namespace {

const QString mainForm = QString::fromLatin1(Window::formFile);

constexpr std::string_view kStopAndCloseTitle = "RateDesk";
constexpr std::string_view kStopAndCloseChoice = "Stop and close";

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

// One tool's or one batch's work off the GUI thread: the worker's dialogs
// reach the window's through the GUI thread's event loop.
struct Window::Work {
    Work(Window& window, std::string chosenFile, WorkWatch watch, bool stoppable)
        : calls(window),
          progress(
              calls,
              [&window](const WorkerProgress::Count& count) {
                  if (!window.batch_) window.workLine_.count(count.done, count.total, count.unit);
              },
              std::move(watch)),
          lineDialogs(window.env_.dialogs, window.workLine_, std::move(chosenFile)),
          dialogs(lineDialogs, calls, progress),
          stoppable(stoppable) {}
    ~Work() {
        // Only when the window goes while the work runs: whatever it still
        // asks is answered as stopped, and it is waited for.
        dialogs.beQuiet();
        progress.stop();
        calls.close();
        if (worker.joinable()) worker.join();
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    GuiCalls calls;
    WorkerProgress progress;
    WorkLineDialogs lineDialogs;  // on the GUI thread
    GuiThreadDialogs dialogs;     // the worker's
    bool stoppable;
    std::jthread worker;  // last: ended first
};

Window::Window(JobEnvironment& env, RobotEnvironment robot, WorkWatch watch)
    : env_(env),
      tools_(desktopToolTable()),
      robot_(std::move(robot)),
      watch_(std::move(watch)),
      deliveryLine_(env.log) {
    const Form loaded = loadWindowForm(mainForm, *this);
    QWidget& form = loaded.root();

    frame_2 = &loaded.widget<QFrame>("frame_2");
    excelFrame = &loaded.widget<QFrame>("excelFrame");
    frame_2->hide();
    excelFrame->hide();
    val = true;
    initUI(loaded);
    workLine_.attach(form);
    robot_.setRunWatch(robotRun_.watch());
    enableHeaderDrag(*this);
    setAcceptDrops(true);
    placeDeliveryLine(form);
}

Window::~Window() = default;

// Below the tool frames, inside the panel; the form's own widgets stay as
// they are.
void Window::placeDeliveryLine(QWidget& form) {
    QWidget* panel = form.findChild<QWidget*>(QStringLiteral("panel"));
    QWidget& host = panel != nullptr ? *panel : form;
    deliveryLine_.setParent(&host);
    deliveryLine_.setGeometry(16, host.height() - 20, host.width() - 32, 16);
}

void Window::initUI(const Form& loaded) {
    QWidget& form = loaded.root();
    const ButtonWiring panelButtons[] = {
        {"Bexcel", "Cargowise Excel Template RPA", &Window::Bshow},
        {"pushButton", "Home", &Window::Bhome_click},
        {"Bclose", "close", &Window::Bclose_click},
        {"Bmin", "minimize", &Window::Bmin_click},
        {"Balarm", "Notifications", &Window::Balarm_click},
    };
    // Every button is looked up before any is wired, so a form without a
    // panel button fails as a whole. A tool's button may be missing (a form
    // older than the tool): the window goes without that tool, and says so.
    std::vector<QAbstractButton*> panel;
    for (const ButtonWiring& wiring : panelButtons)
        panel.push_back(&loaded.widget<QAbstractButton>(wiring.name));
    std::vector<QAbstractButton*> tools;  // null: no button for the tool
    for (const ToolEntry& entry : tools_)
        tools.push_back(loaded.optionalWidget<QAbstractButton>(std::string(entry.button).c_str()));

    for (std::size_t i = 0; i < panel.size(); ++i) {
        if (panelButtons[i].handler != nullptr)
            connect(panel[i], &QAbstractButton::clicked, this, panelButtons[i].handler);
    }
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const ToolEntry& entry = tools_[i];
        if (tools[i] != nullptr)
            connect(tools[i], &QAbstractButton::clicked, this, [this, &entry] { runEntry(entry); });
    }
    toolButtons_ = tools;
    setStyleSheet(QString::fromLatin1(styleSheetText));
    // Qt reads a border shorthand only as width, style, colour: in the order
    // above it takes "green" for the colour and drops the rest, so no border
    // is drawn. The same border in Qt's order, on the form (nearer to the
    // buttons, so it wins), draws the tooltip as the window's sheet means it.
    form.setStyleSheet(form.styleSheet() + QStringLiteral("\nQToolTip{border: 4px solid green}") +
                       // A tool that cannot start while another works looks so.
                       QStringLiteral("\nQPushButton:disabled, QFrame#excelFrame "
                                      "QPushButton:disabled { color: #6c7a89; border-color: "
                                      "#3b4959; background-color: #262d36; }"));
    for (std::size_t i = 0; i < panel.size(); ++i)
        panel[i]->setToolTip(QString::fromLatin1(panelButtons[i].tooltip));
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const std::string_view tip = tools_[i].tooltip;
        if (tools[i] != nullptr)
            tools[i]->setToolTip(QString::fromUtf8(tip.data(), static_cast<int>(tip.size())));
    }
    warnOfMissingTools(loaded, tools);
}

// Once, as the window is built: on stderr, a line per tool, and in one box.
void Window::warnOfMissingTools(const Form& loaded, const std::vector<QAbstractButton*>& tools) {
    std::string details;
    std::size_t missing = 0;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (tools[i] != nullptr) continue;
        ++missing;
        const std::string line = "The form " + loaded.where() + " has no button named \"" +
                                 std::string(tools_[i].button) + "\": the window is without \"" +
                                 std::string(tools_[i].tooltip) + "\".";
        std::cerr << "ratedesk: " << line << std::endl;
        details += line + "\n";
    }
    if (missing == 0) return;
    env_.dialogs.showDetailedBox(BoxKind::Warning, "RateDesk",
                                 std::string(Window::formFile) + " has no button for " +
                                     std::to_string(missing) + (missing == 1 ? " tool" : " tools") +
                                     "; the window opens without " +
                                     (missing == 1 ? "it." : "them."),
                                 details);
}

void Window::Bshow() { excelFrame->show(); }

// The history of this computer's jobs, read afresh each time it is opened.
void Window::Balarm_click() {
    if (!history_) {
        history_ = std::make_unique<HistoryWindow>(env_.log);
        // Closing the main window still ends the program.
        history_->setAttribute(Qt::WA_QuitOnClose, false);
    } else
        history_->reload();
    history_->show();
    history_->raise();
    history_->activateWindow();
}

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

void Window::runEntry(const ToolEntry& entry) {
    if (busy()) return;
    if (entry.run == ToolRunKind::OwnWindow) {
        // A window of its own, with its own event loop: on the GUI thread.
        ToolServices services{.dialogs = env_.dialogs, .robot = robot_, .options = {}};
        runTool(entry, env_, services);
        return;
    }
    const bool robot = entry.id == ToolId::RateFeeding;
    startWork(std::string(entry.title), !robot, {}, [this, &entry](Work& work) {
        JobEnvironment env{env_.log, work.dialogs, env_.machineId, env_.now};
        // The robot types blind: how far it is and how to stop it go to the
        // window's line, never to a window that could lie over its points.
        robot_.setProgress([&work](long long typed, long long total) {
            work.dialogs.showProgress(robotProgressText(typed, total));
        });
        ToolServices services{.dialogs = work.dialogs, .robot = robot_, .options = {}};
        runTool(entry, env, services);
        robot_.setProgress({});
    });
}

void Window::startWork(std::string title, bool stoppable, std::string chosenFile, WorkBody body) {
    work_ = std::make_unique<Work>(*this, std::move(chosenFile), watch_, stoppable);
    dropPending_ = false;
    setToolsBusy(title, stoppable);
    workTitle_ = std::move(title);
    if (stoppable)
        workLine_.offerStop([this] { stopWork(); });
    else
        workLine_.offerStop({});
    Work& work = *work_;
    try {
        work.worker = std::jthread([this, &work, body = std::move(body)] {
            try {
                body(work);
            } catch (...) {
                // The job run lets nothing escape; this is the window's own.
                std::cerr << "ratedesk: " << currentCause() << std::endl;
            }
            work.calls.post([this] { endWork(); });
        });
    } catch (const std::exception& e) {
        // No thread for the work: nothing ran, and the window says why.
        endWork();
        env_.dialogs.showDetailedBox(BoxKind::Error, kErrorBoxTitle, kErrorBoxText,
                                     std::string("cannot start the work: ") + e.what());
    }
}

void Window::endWork() {
    work_.reset();  // the worker has said its last: joined at once
    batch_ = false;
    workLine_.end();
    setToolsIdle();
    emit workEnded();
    if (closeWhenDone_) close();
}

bool Window::stopWork() {
    if (!work_ || !work_->stoppable || work_->progress.stopped()) return false;
    work_->progress.stop();
    workLine_.stopping();
    return true;
}

std::string Window::busyText() const {
    return "Busy: " + (workTitle_.empty() ? std::string("a tool") : workTitle_) +
           " is at work; wait for it to end" +
           (work_ && !work_->stoppable ? "" : ", or stop it (Cancel, Esc)");
}

void Window::setToolsBusy(const std::string& title, bool stoppable) {
    const std::string why =
        title + " is at work: " +
        (stoppable ? "wait for it to end, or stop it (Cancel, Esc)"
                   : "wait for it to end, or stop it by moving the pointer into the top-left "
                     "corner of the screen");
    for (QAbstractButton* button : toolButtons_) {
        if (button == nullptr) continue;
        button->setEnabled(false);
        button->setToolTip(QString::fromStdString(why));
    }
}

void Window::setToolsIdle() {
    for (std::size_t i = 0; i < toolButtons_.size(); ++i) {
        if (toolButtons_[i] == nullptr) continue;
        const std::string_view tip = tools_[i].tooltip;
        toolButtons_[i]->setEnabled(true);
        toolButtons_[i]->setToolTip(QString::fromUtf8(tip.data(), static_cast<int>(tip.size())));
    }
}

void Window::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && stopWork()) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Window::closeEvent(QCloseEvent* event) {
    if (!busy()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    if (closeWhenDone_) return;
    bool stop = false;
    try {
        const auto owner = env_.dialogs.makeOwnerWindow(OwnerPlacement::Centred);
        stop = owner->offerChoice(kStopAndCloseTitle,
                                  workTitle_ +
                                      " is at work. Stop it and close RateDesk? Sheets "
                                      "already converted keep their outputs.",
                                  kStopAndCloseChoice);
    } catch (...) {
        std::cerr << "ratedesk: " << currentCause() << std::endl;
    }
    if (!stop || !busy()) {
        if (stop) close();
        return;
    }
    closeWhenDone_ = true;
    if (work_) {
        work_->dialogs.beQuiet();
        work_->progress.stop();
        workLine_.stopping();
    }
}

void Window::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedPaths(event->mimeData()).empty()) return;
    if (busy()) {
        workLine_.note(busyText());
        return;
    }
    event->acceptProposedAction();
}

void Window::dropEvent(QDropEvent* event) {
    std::vector<std::string> paths = droppedPaths(event->mimeData());
    if (paths.empty()) return;
    if (busy()) {
        workLine_.note(busyText());
        return;
    }
    event->acceptProposedAction();
    // Answered now; the work begins once the drag source has its answer.
    dropPending_ = true;
    setToolsBusy("A drop", true);
    QTimer::singleShot(
        0, this, [this, paths = std::move(paths)]() mutable { startDropped(std::move(paths)); });
}

void Window::startDropped(std::vector<std::string> paths) {
    if (closeWhenDone_) {
        // Closed, and asked to stop, before the drop's work began: none begins.
        dropPending_ = false;
        setToolsIdle();
        close();
        return;
    }
    std::error_code error;
    const bool oneFile =
        paths.size() == 1 && workbook::isRegularFile(workbook::fileSystemPath(paths[0]), error);
    if (oneFile) {
        startWork("The converter of " + std::string(lastPathComponent(paths[0])), true, paths[0],
                  [this, path = paths[0]](Work& work) {
                      if (auto recognised = recognisedFile(path)) {
                          JobEnvironment env{env_.log, work.dialogs, env_.machineId, env_.now};
                          ToolServices services{
                              .dialogs = work.dialogs,
                              .robot = robot_,
                              .options = {},
                              .openChosen = handingOver(path, std::move(recognised->book))};
                          runTool(converterEntry(recognised->carrier), env, services);
                          return;
                      }
                      convertDropped(work, {path});
                  });
        return;
    }
    batch_ = true;
    startWork("A batch", true, {},
              [this, paths = std::move(paths)](Work& work) { convertDropped(work, paths); });
}

// On the worker: the sheets side by side, their boxes gathered into one
// summary at the end.
void Window::convertDropped(Work& work, const std::vector<std::string>& paths) {
    BatchSheets found;
    try {
        found = collectSheets(paths, false);
    } catch (...) {
        work.dialogs.showBox(BoxKind::Error, kStatusBoxTitle, currentCause());
        return;
    }
    work.calls.post([this] { batch_ = true; });
    work.dialogs.showProgress(
        batchProgressText({.done = 0, .total = found.sheets.size(), .running = {}}));
    JobEnvironment env{env_.log, work.dialogs, env_.machineId, env_.now};
    BatchOptions options;
    options.progress = [&work](const BatchProgress& progress) {
        work.dialogs.showProgress(batchProgressText(progress));
    };
    options.stops = &work.progress;
    std::vector<SheetOutcome> outcomes = runBatch(found, env, options);
    if (work.dialogs.quiet()) return;  // the window is closing
    work.calls.post([this, outcomes = std::move(outcomes)] {
        batchResults_ = std::make_unique<BatchResults>(outcomes, this);
        batchResults_->show();
    });
}

void Window::execute(JobEnvironment& env, int& argc, char** argv) {
    runWindow(argc, argv, [&] { return std::make_unique<Window>(env); });
}

}  // namespace ratedesk
