/*
 * Lays a status strip over the form's subtitle while work runs, and wraps the dialogs so that the
 * strip makes way for them. attach comes first, since it builds the layout and finds the host that
 * fit measures. After that show brings the strip up, count and note fill its second row, and pause
 * or end takes it down and gives the subtitle back. The flags stopping_ and busyCursor_ carry
 * state between these calls. WorkLineDialogs and its Owner call pause before they pass a question
 * or box on.
 */
#include "app/gui/WorkLine.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <limits>
#include <utility>

namespace ratedesk {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// 150000 as "150,000".
QString grouped(long long number) {
    // The sign is taken off first so that no comma can follow it. For 1234567 the commas go in at
    // 4 and then at 1, giving 1,234,567; working from the right keeps the remaining positions
    // valid.
    QString digits = QString::number(number < 0 ? -number : number);
    for (int at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char(','));
    return number < 0 ? QStringLiteral("-") + digits : digits;
}

}  // namespace

// The widgets are members but get Qt parents here, and a Qt parent deletes its children. This
// object must therefore be destroyed before the host.
void WorkLine::attach(QWidget& form) {
    area_.setObjectName(QStringLiteral("workArea"));
    label_.setObjectName(QString::fromLatin1(objectNameText));
    count_.setObjectName(QString::fromLatin1(countNameText));
    bar_.setObjectName(QString::fromLatin1(barNameText));
    cancel_.setObjectName(QString::fromLatin1(cancelNameText));
    // Opaque on the panel's own colour: the line may grow over the buttons
    // below the header, which wait meanwhile. Light text beyond WCAG AA.
    area_.setAttribute(Qt::WA_StyledBackground);
    // The #workArea rule matches by the object name set above, so the two must change together.
    area_.setStyleSheet(QStringLiteral(
        "#workArea { background-color: #1e252e; }"
        "QLabel { color: #dfe6ec; font-size: 9pt; background: transparent; }"
        "QProgressBar { border: 1px solid #2f3a47; border-radius: 3px; background: #252e39;"
        " max-height: 8px; }"
        "QProgressBar::chunk { background-color: #1abc9c; }"
        "QPushButton { color: #ecf0f1; background-color: #2f3a47; border: 1px solid #8a97a6;"
        " border-radius: 5px; padding: 2px 10px; font-size: 9pt; }"
        "QPushButton:hover { background-color: #3b4959; }"));
    // Wrapping makes the label's height depend on its width, which fit relies on when it asks for
    // heightForWidth.
    label_.setWordWrap(true);
    count_.setWordWrap(true);
    bar_.setTextVisible(false);
    cancel_.setText(QStringLiteral("Cancel"));
    cancel_.setToolTip(QStringLiteral("Stop the work (Esc): nothing is written"));
    cancel_.setFocusPolicy(Qt::NoFocus);
    // Connected once; stop_ is looked up at each click, so every job can bring its own. It is
    // empty between jobs, and calling an empty std::function would throw.
    QObject::connect(&cancel_, &QPushButton::clicked, [this] {
        if (stop_) stop_();
    });

    area_.setLayout(&column_);
    column_.setContentsMargins(0, 0, 0, 4);
    column_.setSpacing(3);
    column_.addWidget(&label_);
    row_.setSpacing(8);
    row_.addWidget(&count_, 1);
    row_.addWidget(&bar_, 1);
    row_.addWidget(&cancel_);
    column_.addLayout(&row_);

    // Null when the form has no such label; fit then places the strip at the host's top left
    // corner.
    subtitle_ = form.findChild<QWidget*>(QStringLiteral("subtitle"));
    QWidget& host = subtitle_ ? *subtitle_->parentWidget() : form;
    area_.setParent(&host);
    count_.hide();
    bar_.hide();
    cancel_.hide();
    area_.hide();
}

// The left offset is repeated on the right: with x 20 in a host 400 wide, the strip is 360 wide.
// With y 30 and a host 500 high, text needing 54 gets 54, and at most 470. In a very short host
// the strip still keeps the subtitle's height.
void WorkLine::fit() {
    QWidget* host = area_.parentWidget();
    if (host == nullptr) return;
    const int x = subtitle_ ? subtitle_->x() : 0;
    const int y = subtitle_ ? subtitle_->y() : 0;
    const int width = host->width() - 2 * x;
    const int least = subtitle_ ? subtitle_->height() : 18;
    // As tall as the wrapped text needs, never past the host.
    const int height =
        std::min(std::max(least, area_.heightForWidth(width)), std::max(least, host->height() - y));
    area_.setGeometry(x, y, width, height);
}

void WorkLine::show(std::string_view text) {
    label_.setText(qt(text));
    // A stop already asked for stays announced, even when the work names a further step before it
    // ends.
    if (!stopping_) {
        count_.clear();
        count_.hide();
    }
    bar_.hide();
    if (subtitle_) subtitle_->hide();
    area_.show();
    area_.raise();
    fit();
    // Qt stacks override cursors, so a second show without this flag would push one that pause
    // never pops.
    if (!busyCursor_) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        busyCursor_ = true;
    }
    // Paints now instead of at the next pass of the event loop, so the text is seen even if the
    // caller goes on to occupy this thread.
    area_.repaint();
}

void WorkLine::count(long long done, long long total, std::string_view unit) {
    // A late count must not overwrite the stopping message.
    if (stopping_) return;
    const QString what = qt(unit);
    count_.setText(total > 0 ? grouped(done) + QStringLiteral(" of ") + grouped(total) +
                                   QLatin1Char(' ') + what
                             : grouped(done) + QLatin1Char(' ') + what);
    count_.show();
    if (total > 0) {
        // QProgressBar counts in int.
        const long long scale = total > std::numeric_limits<int>::max()
                                    ? total / std::numeric_limits<int>::max() + 1
                                    : 1;
        // The scale is rounded up so that the range fits. A total of 5,000,000,000 gives scale 3
        // and a range up to 1,666,666,666; done at 2,500,000,000 then shows as 833,333,333.
        // Capping done at total keeps the value inside the range, as QProgressBar ignores values
        // beyond it.
        bar_.setRange(0, static_cast<int>(total / scale));
        bar_.setValue(static_cast<int>(std::min(done, total) / scale));
    } else {
        bar_.setRange(0, 0);  // busy, no total
    }
    bar_.show();
    fit();
}

void WorkLine::offerStop(std::function<void()> stop) {
    stop_ = std::move(stop);
    // Undoes the disabling that stopping left behind from an earlier job.
    cancel_.setEnabled(true);
    cancel_.setVisible(static_cast<bool>(stop_));
    fit();
}

// The flag holds until end, and meanwhile count returns early and show leaves this text alone.
void WorkLine::stopping() {
    stopping_ = true;
    cancel_.setEnabled(false);
    count_.setText(QStringLiteral("Stopping\u2026 nothing more is written"));
    count_.show();
    fit();
}

// The text lasts only until the next count or show replaces it.
void WorkLine::note(std::string_view text) {
    count_.setText(qt(text));
    count_.show();
    fit();
}

void WorkLine::pause() {
    // The cursor belongs to the whole application, so it is given back before the visibility check
    // can return.
    if (busyCursor_) {
        QApplication::restoreOverrideCursor();
        busyCursor_ = false;
    }
    if (!area_.isVisible()) return;
    // Only the area is hidden; the text, stop_ and Cancel's state stay, so the next show resumes
    // the same job's strip.
    area_.hide();
    if (subtitle_) subtitle_->show();
}

void WorkLine::end() {
    stop_ = {};
    stopping_ = false;
    cancel_.hide();
    count_.hide();
    bar_.hide();
    pause();
}

// Holds references to the line and to the chosen file of the WorkLineDialogs that made it, so it
// must not outlive either.
class WorkLineDialogs::Owner : public OwnerWindow {
  public:
    Owner(std::unique_ptr<OwnerWindow> owner, WorkLine& line, std::string& chosenFile)
        : owner_(std::move(owner)), line_(line), chosenFile_(chosenFile) {}

    std::string askOpenFile(const FileRequest& request) override {
        line_.pause();
        // The exchange empties the shared string, so one file answers one question: the first call
        // returns it and the next, from whichever owner window, asks the user.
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
