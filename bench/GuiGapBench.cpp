// How long the main window's GUI thread goes unanswered while a tool works:
// the longest gap between two ticks of a 10 ms timer on the GUI thread,
// from the button's press until the work has ended. The tool's dialogs
// answer at once (the chosen files, boxes passed over); the robot records
// its input instead of typing, but pauses as it does for real.
//   ratedesk_gui_bench convert SHEET
//   ratedesk_gui_bench compare OLD NEW
//   ratedesk_gui_bench feed SHEET
// Run in a folder holding UserInterface.ui and Ondrel.ico, on an X server.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/gui/Window.h"
#include "app/joblog/JobLog.h"
#include "robot/input/RecordingInput.h"

namespace ratedesk {
namespace {

// Dialogs that answer without a person: files from a queue, nothing shown.
class AnsweringDialogs : public Dialogs {
  public:
    explicit AnsweringDialogs(std::deque<std::string> files) : files_(std::move(files)) {}

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement) override {
        return std::make_unique<Owner>(files_);
    }
    void showBox(BoxKind, std::string_view, std::string_view) override {}
    // The job's own boxes: a failure's cause, told.
    void showDetailedBox(BoxKind, std::string_view, std::string_view text,
                         std::string_view details) override {
        std::cerr << text << ": " << details << "\n";
    }
    void showProgress(std::string_view) override {}
    bool openInBrowser(std::string_view) override { return false; }

  private:
    class Owner : public OwnerWindow {
      public:
        explicit Owner(std::deque<std::string>& files) : files_(files) {}
        std::string askOpenFile(const FileRequest&) override {
            if (files_.empty()) return {};
            std::string file = files_.front();
            files_.pop_front();
            return file;
        }
        void showBox(BoxKind, std::string_view, std::string_view) override {}
        void showDetailedBox(BoxKind, std::string_view, std::string_view,
                             std::string_view) override {}
        bool offerChoice(std::string_view, std::string_view, std::string_view) override {
            return false;
        }

      private:
        std::deque<std::string>& files_;
    };
    std::deque<std::string> files_;
};

int run(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: ratedesk_gui_bench convert SHEET | compare OLD NEW | feed SHEET\n";
        return 2;
    }
    const std::string what = argv[1];
    std::deque<std::string> files;
    for (int i = 2; i < argc; ++i) files.push_back(std::filesystem::absolute(argv[i]).string());
    const char* button = what == "convert"   ? "btnHyundai"
                         : what == "compare" ? "BNotify"
                         : what == "feed"    ? "Bcargo"
                                             : nullptr;
    if (button == nullptr) return 2;

    QApplication application(argc, argv);
    const auto folder =
        std::filesystem::temp_directory_path() /
        ("ratedesk-gui-bench-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(folder);
    {
        JobLog log(
            JobLog::Options{
                .journalFile = folder / "journal.sqlite", .databaseUrl = {}, .databaseAuth = {}},
            makeCurlTransport());
        AnsweringDialogs dialogs(std::move(files));
        JobEnvironment env{log, dialogs, [] { return std::string("0x1"); },
                           [] { return std::chrono::system_clock::now(); }};
        std::vector<RobotAction> plan;
        RobotEnvironment robot(
            [&plan] {
                return std::make_unique<RecordingInput>(ScreenSize{1920, 1080}, plan);
            },
            [](RobotEnvironment::Seconds pause) { std::this_thread::sleep_for(pause); });
        Window window(env, std::move(robot));
        window.show();

        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        qint64 longestAt = 0;
        long long ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (now - last > longest) {
                longest = now - last;
                longestAt = now;
            }
            last = now;
            ++ticks;
        });
        QEventLoop ended;
        QObject::connect(&window, &Window::workEnded, &ended, &QEventLoop::quit);
        // Once the window is shown and painted: its first showing is not the tool's.
        QTimer::singleShot(500, [&] {
            clock.start();
            last = 0;
            timer.start(10);
            window.findChild<QAbstractButton*>(button)->click();
        });
        ended.exec();
        const qint64 took = clock.elapsed();
        const auto records = log.latest(1, JournalFilter::All);
        const std::string status =
            records.empty() ? "no record" : records.front().record.dump().substr(0, 60);
        std::cout << what << ": longest gap " << longest << " ms (ending at " << longestAt
                  << " ms) between " << ticks << " ticks of a 10 ms timer over " << took
                  << " ms; record " << status << std::endl;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace
}  // namespace ratedesk

int main(int argc, char** argv) { return ratedesk::run(argc, argv); }
