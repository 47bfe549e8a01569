#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "template/WorkProgress.h"

namespace ratedesk {

struct FileFilter {
    std::string label;    // "excel files"
    std::string pattern;  // "*.xls"
};

// A single-file open dialog; the first filter is selected when it opens.
struct FileRequest {
    std::string title;
    std::vector<FileFilter> filters;
    std::string startFolder;
};

enum class BoxKind { Information, Warning, Error };

// The hidden top-level window that owns one tool run's dialog and boxes.
class OwnerWindow {
  public:
    virtual ~OwnerWindow() = default;
    // The chosen path, or empty text when the dialog is cancelled.
    virtual std::string askOpenFile(const FileRequest& request) = 0;
    // A modal box with an OK button; returns when it is closed.
    virtual void showBox(BoxKind kind, std::string_view title, std::string_view text) = 0;
    // The same with a longer text the user can unfold ("Show Details...").
    virtual void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                 std::string_view details) = 0;
    // A modal question offering one choice beside Close; true when the
    // choice is taken.
    virtual bool offerChoice(std::string_view title, std::string_view text,
                             std::string_view choice) = 0;
};

enum class OwnerPlacement { Centred, NotCentred };

// How tools reach the user. The Qt GUI, the command line and the tests each
// implement it; conversions never see which one they talk to.
class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Makes the owner window with its icon; throws when the icon cannot be loaded.
    virtual std::unique_ptr<OwnerWindow> makeOwnerWindow(OwnerPlacement placement) = 0;
    // A box of the job run itself, not owned by a tool's window.
    virtual void showBox(BoxKind kind, std::string_view title, std::string_view text) = 0;
    // The same with what went wrong for the user to unfold ("Show Details...").
    virtual void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                 std::string_view details) = 0;
    // Work under way that may take a while ("Converting HSUD.xlsx…"),
    // told while the tool runs on; the next dialog or box, or the tool's
    // end, ends it.
    virtual void showProgress(std::string_view text) = 0;
    // Where the tool's work tells how far it is and learns of a stop; the
    // next showProgress starts a step of its own. Nobody listens unless the
    // implementation does.
    virtual WorkProgress& progress() { return WorkProgress::none(); }
    // Opens a local file (UTF-8 path) in the user's browser; false when
    // nothing could open it.
    virtual bool openInBrowser(std::string_view path) = 0;
};

}  // namespace ratedesk
