#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "dialogs/Dialogs.h"
#include "template/WorkProgress.h"

namespace ratedesk {

// Calls from a worker thread into the GUI thread, through the event loop of
// the object given (the main window). A call waits for its answer; once the
// calls are closed (the window goes), waiting calls and new ones end in
// WorkStopped instead of reaching a window that is no more.
class GuiCalls {
  public:
    explicit GuiCalls(QObject& context) : context_(&context) {}

    // Runs action on the GUI thread without waiting; nothing once closed.
    void post(std::function<void()> action);

    // Runs f on the GUI thread and returns its answer; what it throws is
    // thrown here. On the GUI thread itself f runs at once.
    template <typename F>
    auto call(F f) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (onGuiThread()) return f();
        auto state = std::make_shared<Answer<R>>();
        post([this, state, &f] { runOnGui(*state, f); });
        waitFor(*state);
        if (state->failure) std::rethrow_exception(state->failure);
        if constexpr (!std::is_void_v<R>) return std::move(*state->value);
    }

    // The window goes: wakes every waiting call, refuses new ones.
    void close();
    bool onGuiThread() const;

  private:
    struct Waiting {
        bool done = false;
        bool started = false;
        bool abandoned = false;
        std::exception_ptr failure;
    };
    template <typename R>
    struct Answer : Waiting {
        std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> value;
    };

    template <typename R, typename F>
    void runOnGui(Answer<R>& state, F& f) {
        {
            const std::lock_guard lock(mutex_);
            // The worker gave up on this call: f's references are gone.
            if (state.abandoned) return;
            state.started = true;
        }
        try {
            if constexpr (std::is_void_v<R>) {
                f();
                state.value = true;
            } else {
                state.value.emplace(f());
            }
        } catch (...) {
            state.failure = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        state.done = true;
        answered_.notify_all();
    }
    void waitFor(Waiting& state);

    std::mutex mutex_;
    std::condition_variable answered_;
    bool closed_ = false;
    QPointer<QObject> context_;
};

// How far the work off the GUI thread is, and its stop: counts are kept for
// the GUI thread to show, one showing queued at a time, so a loop that tells
// often floods nothing.
class WorkerProgress : public WorkProgress {
  public:
    struct Count {
        long long done = 0;
        long long total = 0;
        std::string unit;
    };
    // On the worker at every step, once the step is told and before the
    // stop is looked at: a seam for tests that hold the work at a known point.
    using Watch = std::function<void(const Count&)>;

    WorkerProgress(GuiCalls& calls, std::function<void(const Count&)> show, Watch watch = {})
        : calls_(calls), show_(std::move(show)), watch_(std::move(watch)) {}

    void advance(long long done, long long total, std::string_view unit) override;
    void checkStop() override;

    // From the GUI thread (Cancel, Esc, closing the window).
    void stop() { stopped_ = true; }
    bool stopped() const { return stopped_; }

  private:
    GuiCalls& calls_;
    std::function<void(const Count&)> show_;
    Watch watch_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> showing_{false};
    std::mutex mutex_;
    Count latest_;
};

// The dialogs a tool on a worker thread talks to: every question and box goes
// to inner on the GUI thread, in the order asked, and the tool waits for its
// answer there; progress texts go without waiting. Once quiet (the window is
// closing), nothing more is shown: file dialogs answer as cancelled, boxes
// are passed over, choices closed.
class GuiThreadDialogs : public Dialogs {
  public:
    GuiThreadDialogs(Dialogs& inner, GuiCalls& calls, WorkProgress& progress)
        : inner_(inner), calls_(calls), progress_(progress) {}

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    void showProgress(std::string_view text) override;
    bool openInBrowser(std::string_view path) override;
    WorkProgress& progress() override { return progress_; }

    void beQuiet() { quiet_ = true; }
    bool quiet() const { return quiet_; }

  private:
    class Owner;
    Dialogs& inner_;
    GuiCalls& calls_;
    WorkProgress& progress_;
    std::atomic<bool> quiet_{false};
};

}  // namespace ratedesk
