#pragma once

// Helpers shared by the login and main-window tests: the fake sign-in
// service, a working folder holding the real forms, a watcher that
// answers modal boxes, and a hook on the window an event loop shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/joblog/JobLog.h"
#include "tests/support/LoopbackRequest.h"
#include "tests/support/LoopbackServer.h"

namespace ratedesk::test {

// tests/support/fake_auth.py on loopback.
class FakeAuth {
  public:
    explicit FakeAuth(std::vector<std::string> args = {})
        : server_("fake_auth.py", std::move(args)) {}

    std::string baseUrl() const { return server_.baseUrl(); }

    // The bodies of the sign-in requests received so far.
    std::vector<std::string> requests() const {
        return nlohmann::json::parse(loopbackRequest("GET", baseUrl() + "/__requests"))
            .get<std::vector<std::string>>();
    }

    void reply(int status, const std::string& body) {
        const std::string setting = nlohmann::json{{"status", status}, {"body", body}}.dump();
        loopbackRequest("POST", baseUrl() + "/__reply", setting);
    }

  private:
    LoopbackServer server_;
};

// A fresh temporary folder holding copies of the real forms and icon; the
// working directory while it lives.
class WorkingFolder {
  public:
    WorkingFolder() {
        namespace fs = std::filesystem;
        path_ = fs::temp_directory_path() /
                ("ratedesk-gui-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        for (const char* name : {"UserInterface.ui", "loginWindow.ui", "Ondrel.ico"}) {
            fs::copy_file(fs::path(RATEDESK_SOURCE_DIR) / "resources" / name, path_ / name);
        }
        previous_ = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(path_.string()));
    }
    ~WorkingFolder() {
        QDir::setCurrent(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

    // Replaces every occurrence of from by to in one of the copied files.
    void edit(const std::string& name, const std::string& from, const std::string& to) const {
        std::stringstream content;
        content << std::ifstream(file(name)).rdbuf();
        std::string text = content.str();
        if (text.find(from) == std::string::npos)
            throw std::runtime_error(from + " not in " + name);
        for (auto at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        std::ofstream(file(name), std::ios::trunc) << text;
    }

    // A job log that only journals, in this folder.
    std::unique_ptr<JobLog> journalOnlyLog(const std::string& databaseUrl = {}) const {
        return std::make_unique<JobLog>(JobLog::Options{.journalFile = path_ / "journal.sqlite",
                                                        .databaseUrl = databaseUrl,
                                                        .databaseAuth = {}},
                                        makeCurlTransport());
    }

  private:
    static int& counter() {
        static int value = 0;
        return value;
    }
    std::filesystem::path path_;
    QString previous_;
};

// WCAG's contrast ratio of two colours: 1 (same) to 21 (black on white).
inline double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast to ground among the pixels of area: that of the
// text's core where glyphs are drawn there.
inline double strongestContrast(const QImage& image, const QRect& area, const QColor& ground) {
    double strongest = 1;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), ground));
    return strongest;
}

// Calls answer on each modal widget that appears (a box, a file dialog)
// while it lives; answer must close it.
class ModalWatcher {
  public:
    explicit ModalWatcher(std::function<void(QWidget&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++seen_;
                answer_(*modal);
            }
        });
        timer_.start(20);
    }
    int seen() const { return seen_; }

  private:
    std::function<void(QWidget&)> answer_;
    QTimer timer_;
    int seen_ = 0;
};

// Runs the event loop until window (a main window) is no longer busy with
// work off the GUI thread; the guard only keeps a hung worker from hanging
// the test run.
template <typename W>
void untilIdle(W& window) {
    if (!window.busy()) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.busy(); }, 120000)) << "the work did not end";
}

// Once the event loop about to run is going, act is called on the shown T;
// when none is shown the test fails with missing and the loop ends.
template <typename T>
void whenShown(std::function<void(T&)> act, std::string missing) {
    QTimer::singleShot(0, [act = std::move(act), missing = std::move(missing)] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<T*>(top); shown != nullptr && shown->isVisible()) {
                act(*shown);
                return;
            }
        }
        ADD_FAILURE() << missing;
        QApplication::quit();
    });
}

}  // namespace ratedesk::test
