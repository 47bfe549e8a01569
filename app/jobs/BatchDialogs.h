#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/Dialogs.h"

namespace ratedesk {

// One sheet's dialogs in a batch: the file dialog answers with the sheet,
// once (then as cancelled); warning boxes are kept for the summary, with
// their details, instead of shown; other boxes, choices and progress lines
// are dropped (the completion box says nothing the summary does not, the
// error box's cause is the job's own, the batch tells its own progress).
class SheetDialogs : public Dialogs {
  public:
    SheetDialogs(std::string path, WorkProgress& progress)
        : path_(std::move(path)), progress_(progress) {}

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    void showProgress(std::string_view) override {}
    bool openInBrowser(std::string_view) override { return false; }
    WorkProgress& progress() override { return progress_; }

    // "Title: text (details)", in the order shown.
    const std::vector<std::string>& warnings() const { return warnings_; }

  private:
    class Owner;
    void keep(BoxKind kind, std::string_view title, std::string_view text,
              std::string_view details);

    std::string path_;
    WorkProgress& progress_;
    std::vector<std::string> warnings_;
};

}  // namespace ratedesk
