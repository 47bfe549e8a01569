/*
 * Lets work on a worker thread use dialogs and report progress through the GUI thread.
 * GuiThreadDialogs sends questions through GuiCalls, which queues them on the context object's
 * event loop and blocks the worker until they are answered or the calls are closed. WorkerProgress
 * only posts its counts and never waits for them to be shown. A stop reaches the worker as a
 * WorkStopped exception, thrown from a progress step or from a call given up on.
 */
#include "app/gui/WorkOffThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <string>
#include <utility>

namespace ratedesk {

void GuiCalls::post(std::function<void()> action) {
    // Holding the lock across both the check and the queueing means that nothing new is queued
    // once close has returned.
    const std::lock_guard lock(mutex_);
    if (closed_ || !context_) return;
    QMetaObject::invokeMethod(context_, std::move(action), Qt::QueuedConnection);
}

void GuiCalls::waitFor(Waiting& state) {
    std::unique_lock lock(mutex_);
    // A call the GUI thread has begun is waited out even when closing: it
    // holds references into this thread's stack.
    answered_.wait(lock, [&] { return state.done || (closed_ && !state.started); });
    if (state.done) return;
    // Set under the same mutex as started, so either runOnGui sees the call abandoned and leaves f
    // alone, or this thread sees it started and waits.
    state.abandoned = true;
    throw WorkStopped();
}

void GuiCalls::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    answered_.notify_all();
}

bool GuiCalls::onGuiThread() const {
    const QCoreApplication* application = QCoreApplication::instance();
    // Without an application there is no event loop to answer, so call runs its function directly.
    return application == nullptr || QThread::currentThread() == application->thread();
}

// If 500 steps arrive while the GUI thread is busy, the first queues a showing and the rest only
// replace latest_; step 500 is then shown once.
void WorkerProgress::advance(long long done, long long total, std::string_view unit) {
    Count count{done, total, std::string(unit)};
    {
        const std::lock_guard lock(mutex_);
        latest_ = count;
    }
    if (!showing_.exchange(true))
        calls_.post([this] {
            // Cleared before latest_ is read: a step told after the read then queues another
            // showing. Cleared afterwards, the last count could go unshown.
            showing_ = false;
            Count shown;
            {
                const std::lock_guard lock(mutex_);
                shown = latest_;
            }
            show_(shown);
        });
    if (watch_) watch_(count);
    checkStop();
}

// Stopping is cooperative: stop only sets the flag, and the work runs on until it next comes
// through here.
void WorkerProgress::checkStop() {
    if (stopped_) throw WorkStopped();
}

namespace {

// A Qt window must go on the GUI thread; without waiting for it.
void dropOnGuiThread(std::unique_ptr<OwnerWindow> owner, const GuiCalls& calls) {
    if (!owner) return;
    if (calls.onGuiThread()) return;
    std::shared_ptr<OwnerWindow> shared(std::move(owner));
    // Queued on the application object and not through post, which would drop the action once the
    // calls are closed.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [shared]() mutable { shared.reset(); }, Qt::QueuedConnection);
}

}  // namespace

class GuiThreadDialogs::Owner : public OwnerWindow {
  public:
    Owner(GuiThreadDialogs& dialogs, std::unique_ptr<OwnerWindow> inner)
        : dialogs_(dialogs), inner_(std::move(inner)) {}
    ~Owner() override { dropOnGuiThread(std::move(inner_), dialogs_.calls_); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    std::string askOpenFile(const FileRequest& request) override {
        // An empty path stands for a cancelled dialog. Quiet is looked at before the call is
        // queued, so it does not withdraw a question already sent.
        if (dialogs_.quiet()) return {};
        // Capturing by reference works because call does not return while the function is running,
        // and an abandoned one is never begun.
        return dialogs_.calls_.call([&] { return inner_->askOpenFile(request); });
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        if (dialogs_.quiet()) return;
        dialogs_.calls_.call([&] { inner_->showBox(kind, title, text); });
    }
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        if (dialogs_.quiet()) return;
        dialogs_.calls_.call([&] { inner_->showDetailedBox(kind, title, text, details); });
    }
    bool offerChoice(std::string_view title, std::string_view text,
                     std::string_view choice) override {
        if (dialogs_.quiet()) return false;
        return dialogs_.calls_.call([&] { return inner_->offerChoice(title, text, choice); });
    }

  private:
    GuiThreadDialogs& dialogs_;
    std::unique_ptr<OwnerWindow> inner_;
};

// The inner window is created on the GUI thread, as Qt widgets must be. Quiet is not consulted
// here, but closed calls still end this in WorkStopped.
std::unique_ptr<OwnerWindow> GuiThreadDialogs::makeOwnerWindow(OwnerPlacement placement) {
    std::unique_ptr<OwnerWindow> inner =
        calls_.call([&] { return inner_.makeOwnerWindow(placement); });
    return std::make_unique<Owner>(*this, std::move(inner));
}

void GuiThreadDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    if (quiet()) return;
    calls_.call([&] { inner_.showBox(kind, title, text); });
}

void GuiThreadDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                       std::string_view details) {
    if (quiet()) return;
    calls_.call([&] { inner_.showDetailedBox(kind, title, text, details); });
}

void GuiThreadDialogs::showProgress(std::string_view text) {
    if (calls_.onGuiThread()) {
        inner_.showProgress(text);
        return;
    }
    // The text is copied because nobody waits here, and the caller's buffer may be gone when the
    // action runs.
    calls_.post([this, shown = std::string(text)] { inner_.showProgress(shown); });
}

bool GuiThreadDialogs::openInBrowser(std::string_view path) {
    if (quiet()) return false;
    return calls_.call([&] { return inner_.openInBrowser(path); });
}

}  // namespace ratedesk
