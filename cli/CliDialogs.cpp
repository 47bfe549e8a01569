/*
 * Answers a job's file dialogs from a queue of names and writes its boxes as text lines. Each
 * Owner refers back to the CliDialogs that made it, so all owner windows share one queue and one
 * stream: a second window goes on with the file after the last one taken. The CliDialogs must
 * therefore outlive its windows, and the stream must outlive both.
 */
#include "cli/CliDialogs.h"

#include "cli/Output.h"

namespace ratedesk::cli {

class CliDialogs::Owner : public OwnerWindow {
  public:
    explicit Owner(CliDialogs& dialogs) : dialogs_(dialogs) {}
    std::string askOpenFile(const FileRequest&) override {
        if (dialogs_.files_.empty()) return {};
        // Moved out before pop_front destroys the element.
        std::string file = std::move(dialogs_.files_.front());
        dialogs_.files_.pop_front();
        return file;
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        dialogs_.showBox(kind, title, text);
    }
    // The details reach the command line in the printed JSON instead.
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view) override {
        dialogs_.showBox(kind, title, text);
    }
    bool offerChoice(std::string_view, std::string_view, std::string_view) override {
        return false;
    }

  private:
    CliDialogs& dialogs_;
};

CliDialogs::CliDialogs(std::vector<std::string> files, std::ostream& boxes)
    : files_(files.begin(), files.end()), boxes_(boxes) {}

std::unique_ptr<OwnerWindow> CliDialogs::makeOwnerWindow(OwnerPlacement) {
    return std::make_unique<Owner>(*this);
}

void CliDialogs::showBox(BoxKind, std::string_view title, std::string_view text) {
    // Flushed at once, so that a box is seen while the job is still running.
    boxes_ << oneLine(title) << ": " << oneLine(text) << '\n' << std::flush;
}

void CliDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                 std::string_view) {
    showBox(kind, title, text);
}

bool CliDialogs::openInBrowser(std::string_view) { return false; }

}  // namespace ratedesk::cli
