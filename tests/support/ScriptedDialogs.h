#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Dialogs.h"

namespace ratedesk::test {

struct RecordedBox {
    BoxKind kind = BoxKind::Information;
    std::string title;
    std::string text;
    bool fromOwnerWindow = false;  // false: a box of the job run itself
    std::string details;           // the unfoldable text of a detailed box
};

// Dialogs for tests: file dialogs answer from a queue (empty text, or an
// empty queue, is a cancelled dialog), and everything asked or shown is
// recorded in order.
class ScriptedDialogs : public Dialogs {
  public:
    ScriptedDialogs() = default;
    explicit ScriptedDialogs(std::vector<std::string> fileAnswers);

    // The next file dialog returns path; "" cancels it.
    ScriptedDialogs& answerFile(std::string path);
    // makeOwnerWindow throws, as it does when Ondrel.ico cannot be loaded.
    ScriptedDialogs& iconMissing(bool missing = true);
    // The next choice box is answered: taken or closed. Unanswered choices
    // are closed.
    ScriptedDialogs& answerChoice(bool taken);
    // What openInBrowser answers (true: a browser opened the page).
    ScriptedDialogs& browserOpens(bool opens);
    // Called while a box is open, e.g. to look at the disk at that moment.
    ScriptedDialogs& onBox(std::function<void(const RecordedBox&)> callback);

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    bool openInBrowser(std::string_view path) override;
    // Recorded apart from the transcript; callback is called with each.
    void showProgress(std::string_view text) override;
    ScriptedDialogs& onProgress(std::function<void(const std::string&)> callback);
    const std::vector<std::string>& progress() const { return progress_; }

    const std::vector<FileRequest>& requests() const { return requests_; }
    const std::vector<std::string>& openedPages() const { return openedPages_; }
    const std::vector<RecordedBox>& boxes() const { return boxes_; }
    const std::vector<OwnerPlacement>& ownerWindows() const { return ownerWindows_; }
    std::size_t unusedAnswers() const { return answers_.size(); }

    // One line per event, in order:
    //   "owner centred" / "owner not centred" / "owner failed"
    //   "ask <title>"
    //   "box <information|warning|error> <title>: <text>"  ("job box ..." for job-run boxes)
    //   "choice <title>: <text> [<choice>] taken" (or "closed")
    //   "open <path>"
    const std::vector<std::string>& transcript() const { return transcript_; }

  private:
    class Owner;
    std::string nextAnswer(const FileRequest& request);
    bool nextChoice(std::string_view title, std::string_view text, std::string_view choice);
    void record(RecordedBox box);

    std::deque<std::string> answers_;
    std::deque<bool> choices_;
    bool iconMissing_ = false;
    bool browserOpens_ = true;
    std::function<void(const RecordedBox&)> onBox_;
    std::function<void(const std::string&)> onProgress_;
    std::vector<std::string> progress_;
    std::vector<FileRequest> requests_;
    std::vector<RecordedBox> boxes_;
    std::vector<OwnerPlacement> ownerWindows_;
    std::vector<std::string> openedPages_;
    std::vector<std::string> transcript_;
};

std::string_view boxKindName(BoxKind kind);

// A file dialog's start folder and filters in one line, to compare whole:
// "/ | excel files *.xls | all files *.*".
std::string requestText(const FileRequest& request);

}  // namespace ratedesk::test
