/*
 * Shows a working tool's progress text in the header and clears it when the user has to act. Boxes
 * and file questions, whether asked of WorkLineDialogs or of an owner window it makes, first pause
 * the line and then go on to the wrapped dialogs. Progress texts go to the line first, so the next
 * one after a pause brings text and busy cursor back.
 */
#include "app/gui/WorkLine.h"

#include <QApplication>
#include <QCursor>
#include <utility>

namespace ratedesk {

void WorkLine::attach(QWidget& form) {
    label_.setObjectName(QString::fromLatin1(objectNameText));
    // Light on the dark panel, beyond the 4.5:1 of WCAG AA.
    label_.setStyleSheet(
        QStringLiteral("color: #dfe6ec; font-size: 9pt; background: transparent;"));
    subtitle_ = form.findChild<QWidget*>(QStringLiteral("subtitle"));
    QWidget& host = subtitle_ ? *subtitle_->parentWidget() : form;
    label_.setParent(&host);
    // The subtitle's left margin is repeated on the right: at x = 20 in a host 300 wide, the label
    // gets 300 - 2 * 20 = 260.
    if (subtitle_)
        label_.setGeometry(subtitle_->x(), subtitle_->y(), host.width() - 2 * subtitle_->x(),
                           subtitle_->height());
    else
        label_.setGeometry(0, 0, host.width(), 18);
    label_.hide();
}

void WorkLine::show(std::string_view text) {
    label_.setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    if (subtitle_) subtitle_->hide();
    label_.show();
    label_.raise();
    // Override cursors stack in Qt, so a second text must not push another one: pause() restores
    // just once and the wait cursor would stay.
    if (!busyCursor_) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        busyCursor_ = true;
    }
    label_.repaint();
}

void WorkLine::pause() {
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    if (!label_.isVisible()) return;
    label_.hide();
    if (subtitle_) subtitle_->show();
}

class WorkLineDialogs::Owner : public OwnerWindow {
  public:
    Owner(std::unique_ptr<OwnerWindow> owner, WorkLine& line, std::string& chosenFile)
        : owner_(std::move(owner)), line_(line), chosenFile_(chosenFile) {}

    std::string askOpenFile(const FileRequest& request) override {
        line_.pause();
        // The exchange empties the string held by WorkLineDialogs, so a second question, even from
        // another owner window, reaches the user. Being a reference, it also means an Owner must
        // not outlive its WorkLineDialogs.
        if (!chosenFile_.empty()) return std::exchange(chosenFile_, std::string());
        return owner_->askOpenFile(request);
    }
    void showBox(BoxKind kind, std::string_view title, std::string_view text) override {
        line_.pause();
        owner_->showBox(kind, title, text);
    }
    void showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                         std::string_view details) override {
        line_.pause();
        owner_->showDetailedBox(kind, title, text, details);
    }
    bool offerChoice(std::string_view title, std::string_view text,
                     std::string_view choice) override {
        line_.pause();
        return owner_->offerChoice(title, text, choice);
    }

  private:
    std::unique_ptr<OwnerWindow> owner_;
    WorkLine& line_;
    std::string& chosenFile_;
};

std::unique_ptr<OwnerWindow> WorkLineDialogs::makeOwnerWindow(OwnerPlacement placement) {
    return std::make_unique<Owner>(dialogs_.makeOwnerWindow(placement), line_, chosenFile_);
}

void WorkLineDialogs::showBox(BoxKind kind, std::string_view title, std::string_view text) {
    line_.pause();
    dialogs_.showBox(kind, title, text);
}

void WorkLineDialogs::showDetailedBox(BoxKind kind, std::string_view title, std::string_view text,
                                      std::string_view details) {
    line_.pause();
    dialogs_.showDetailedBox(kind, title, text, details);
}

void WorkLineDialogs::showProgress(std::string_view text) {
    line_.show(text);
    dialogs_.showProgress(text);
}

bool WorkLineDialogs::openInBrowser(std::string_view path) { return dialogs_.openInBrowser(path); }

}  // namespace ratedesk
