/*
 * Plays the user's side of the program's dialogs from answers queued beforehand and records what
 * was asked and shown. Owner windows made here forward their calls to the ScriptedDialogs that
 * made them, so their events and those of the job run share one transcript in the order they
 * happened. Progress texts are kept in a list of their own. Callbacks run after their event is
 * recorded, so they can already find it in the lists.
 */
#include "tests/support/ScriptedDialogs.h"

#include <stdexcept>

namespace ratedesk::test {

std::string_view boxKindName(BoxKind kind) {
    switch (kind) {
        case BoxKind::Information:
            return "information";
        case BoxKind::Warning:
            return "warning";
        case BoxKind::Error:
            return "error";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

std::string requestText(const FileRequest& request) {
    std::string text = request.startFolder;
    for (const FileFilter& filter : request.filters)
        text += " | " + filter.label + " " + filter.pattern;
    return text;
}

// Lives no longer than the ScriptedDialogs that made it.
class ScriptedDialogs::Owner : public OwnerWindow {
  public:
    explicit Owner(ScriptedDialogs& dialogs) : dialogs_(dialogs) {}
    std::string askOpenFile(const FileRequest& request) override {
        return dialogs_.nextAnswer(request);
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        // The true marks the box as the owner window's; the job run's own boxes pass false, and
        // record() words the two differently.
        dialogs_.record({kind, std::string(title), std::string(text), true, {}});
    }
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        dialogs_.record({kind, std::string(title), std::string(text), true, std::string(details)});
    }
    bool offerChoice(std::string_view title, std::string_view text,
                     std::string_view choice) override {
        return dialogs_.nextChoice(title, text, choice);
    }

  private:
    ScriptedDialogs& dialogs_;
};

ScriptedDialogs::ScriptedDialogs(std::vector<std::string> fileAnswers)
    : answers_(fileAnswers.begin(), fileAnswers.end()) {}

ScriptedDialogs& ScriptedDialogs::answerFile(std::string path) {
    // Goes behind the constructor's answers and earlier calls, so dialogs are answered in the
    // order the answers were given.
    answers_.push_back(std::move(path));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerChoice(bool taken) {
    choices_.push_back(taken);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::browserOpens(bool opens) {
    // A lasting setting, unlike the queued answers: it holds for each page until it is changed.
    browserOpens_ = opens;
    return *this;
}

ScriptedDialogs& ScriptedDialogs::iconMissing(bool missing) {
    iconMissing_ = missing;
    return *this;
}

ScriptedDialogs& ScriptedDialogs::onBox(std::function<void(const RecordedBox&)> callback) {
    onBox_ = std::move(callback);
    return *this;
}

std::unique_ptr<OwnerWindow> ScriptedDialogs::makeOwnerWindow(OwnerPlacement placement) {
    // Checked first, so a failed owner appears in the transcript but not in ownerWindows().
    if (iconMissing_) {
        transcript_.push_back("owner failed");
        throw std::runtime_error("cannot load the icon Ondrel.ico");
    }
    ownerWindows_.push_back(placement);
    transcript_.push_back(placement == OwnerPlacement::Centred ? "owner centred"
                                                               : "owner not centred");
    return std::make_unique<Owner>(*this);
}

void ScriptedDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    record({kind, std::string(title), std::string(text), false, {}});
}

void ScriptedDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                      std::string_view details) {
    record({kind, std::string(title), std::string(text), false, std::string(details)});
}

void ScriptedDialogs::showProgress(std::string_view text) {
    progress_.emplace_back(text);
    // The callback gets a reference into progress_, which another showProgress call may invalidate
    // by growing the vector.
    if (onProgress_) onProgress_(progress_.back());
}

ScriptedDialogs& ScriptedDialogs::onProgress(std::function<void(const std::string&)> callback) {
    onProgress_ = std::move(callback);
    return *this;
}

bool ScriptedDialogs::openInBrowser(std::string_view path) {
    openedPages_.emplace_back(path);
    transcript_.push_back("open " + std::string(path));
    return browserOpens_;
}

bool ScriptedDialogs::nextChoice(std::string_view title, std::string_view text,
                                 std::string_view choice) {
    // The empty check comes first because front() on an empty deque is undefined. With only true
    // queued, the first choice is taken and the second is closed.
    const bool taken = !choices_.empty() && choices_.front();
    if (!choices_.empty()) choices_.pop_front();
    transcript_.push_back("choice " + std::string(title) + ": " + std::string(text) + " [" +
                          std::string(choice) + "] " + (taken ? "taken" : "closed"));
    return taken;
}

std::string ScriptedDialogs::nextAnswer(const FileRequest& request) {
    // Recorded before the queue is looked at, so a dialog that finds no answer still shows up in
    // requests() and the transcript.
    requests_.push_back(request);
    transcript_.push_back("ask " + request.title);
    if (answers_.empty()) return {};
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void ScriptedDialogs::record(RecordedBox box) {
    // The line is built before box is moved from below. Details are left out of it and can be read
    // only through boxes().
    transcript_.push_back(std::string(box.fromOwnerWindow ? "box " : "job box ") +
                          std::string(boxKindName(box.kind)) + " " + box.title + ": " + box.text);
    boxes_.push_back(std::move(box));
    // Called last, with a reference into boxes_; a callback that causes another box must not use
    // its argument afterwards, as the vector may have moved.
    if (onBox_) onBox_(boxes_.back());
}

}  // namespace ratedesk::test
