#pragma once

#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/Dialogs.h"

namespace ratedesk::cli {

// Dialogs of the command line: file dialogs answer with the files named on
// the command line, in order (then as cancelled), and every box is one line
// "<Title>: <Text>" on the box stream. No icon is needed. Choices are not
// offered: whatever they lead to, the command line asks for with options.
class CliDialogs : public Dialogs {
  public:
    explicit CliDialogs(std::vector<std::string> files, std::ostream& boxes);

    std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) override;
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override;
    // The command prints the cause itself, after its JSON.
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override;
    // The command line prints what came out, not what is under way.
    void showProgress(std::string_view) override {}
    // Never asked: the command line names its pages (--report FILE).
    bool openInBrowser(std::string_view path) override;

  private:
    class Owner;
    std::deque<std::string> files_;
    std::ostream& boxes_;
};

}  // namespace ratedesk::cli
