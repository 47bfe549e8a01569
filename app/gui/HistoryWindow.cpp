/*
 * Shows the job history as a filtered table and runs actions on one of its rows. reload reads the
 * journal on a worker thread and queues the finished rows to the GUI thread, where HistoryModel
 * takes them whole; HistoryFilter sits between model and table and asks for the model's own roles,
 * not the cell texts. The controls feed the filter through applyFilter, and a change of filter or
 * selection ends in updateActions. The actions map the table's selection back to the model, so
 * their row pointers hold only until the next setRows.
 */
#include "app/gui/HistoryWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>
#include <set>

#include "app/forms/ProgramIcon.h"
#include "app/joblog/JobLog.h"
#include "app/jobs/ToolTable.h"
#include "changes/ChangeFiles.h"
#include "changes/ChangeTexts.h"
#include "changes/ChangesReport.h"
#include "template/OutputNames.h"
#include "workbook/Files.h"
#include "workbook/writer/ReplacingFile.h"

namespace ratedesk {

namespace {

// The size is passed along because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QString joined(const std::vector<std::string>& items, const QString& separator) {
    QStringList list;
    for (const std::string& item : items) list << qt(item);
    return list.join(separator);
}

// Last path components only, to keep the cell short; the tooltip of the same column gives the
// whole paths.
QString names(const std::vector<std::string>& paths) {
    QStringList list;
    for (const std::string& path : paths) list << qt(lastPathComponent(path));
    return list.join(QStringLiteral(", "));
}

// The main window's and the gate's colours: a dark slate panel, light text,
// the green of their accents.
constexpr const char* kStyle = R"(
QWidget#history { background-color: #1e252e; color: #ecf0f1; }
QTableView { background-color: #252e39; alternate-background-color: #22303a; color: #ecf0f1;
             gridline-color: #3b4959; selection-background-color: #1f4a45;
             selection-color: #ecf0f1; }
QHeaderView::section { background-color: #2f3a47; color: #ecf0f1; border: none;
                       padding: 0.2em 0.5em; }
QLineEdit, QComboBox { background-color: #2f3a47; color: #ecf0f1; border: 1px solid #3b4959;
                       padding: 0.2em 0.4em; }
QComboBox QAbstractItemView { background-color: #2f3a47; color: #ecf0f1;
                              selection-background-color: #1f4a45; }
QPushButton { background-color: #3b4959; color: #ecf0f1; border: none; padding: 0.35em 0.9em; }
QPushButton:hover { background-color: #1abc9c; color: #1e252e; }
QPushButton:disabled { background-color: #2f3a47; color: #8a97a6; }
QScrollBar { background-color: #252e39; }
QScrollBar::handle { background-color: #3b4959; min-width: 2em; min-height: 2em; }
QScrollBar::add-line, QScrollBar::sub-line { background: none; border: none; }
QLabel#status { color: #1abc9c; }
QLabel#count { color: #8a97a6; }
)";

}  // namespace

// Replaces every row at once. fileNames_ is built in step with rows_, so one row number serves
// both, and the work stays between the begin and end of the reset so that views drop their old
// indexes. Pointers into the former rows_ are invalid afterwards.
void HistoryModel::setRows(std::vector<HistoryRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    fileNames_.clear();
    fileNames_.reserve(rows_.size());
    for (const HistoryRow& row : rows_) {
        QString text = qt(row.sourceName);
        // The line break keeps names apart: source A.xlsx with output /out/B.xlsx becomes
        // "a.xlsx", a break, "b.xlsx", and a search typed in a one-line field cannot match across
        // the two.
        for (const std::string& output : row.outputs)
            text += QLatin1Char('\n') + qt(lastPathComponent(output));
        fileNames_.push_back(text.toLower());
    }
    endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int HistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const HistoryRow& row = rows_[static_cast<std::size_t>(index.row())];
    // The three own roles answer for any column, which lets the filter ask through column 0.
    if (role == ToolKeyRole) return qt(row.toolKey);
    if (role == SucceededRole) return row.succeeded;
    if (role == FileNamesRole) return fileNames_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case When:
                return qt(row.when);
            case Tool:
                return qt(row.tool);
            case Source:
                return qt(row.sourceName);
            case Outcome:
                return qt(row.outcome);
            case Lines:
                // No line count gives a blank cell, which keeps it distinct from a count of 0.
                return row.lines ? QVariant(static_cast<qlonglong>(*row.lines)) : QVariant();
            case Unresolved:
                // A blank instead of 0 makes the rows that do have unresolved places stand out.
                return row.unresolved.empty() ? QVariant()
                                              : QVariant(static_cast<int>(row.unresolved.size()));
            case Outputs:
                return names(row.outputs);
            case Delivery:
                return qt(row.delivery);
            default:
                return {};
        }
    }
    // Tooltips carry what the cells shorten or may cut off: whole paths and the unresolved names
    // themselves, one a line.
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
            case Source:
                return joined(row.sources, QStringLiteral("\n"));
            case Outcome:
                return qt(row.outcome);
            case Unresolved:
                return joined(row.unresolved, QStringLiteral("\n"));
            case Outputs:
                return joined(row.outputs, QStringLiteral("\n"));
            case Delivery:
                return qt(row.delivery);
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Lines || index.column() == Unresolved))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // In the order of the Column enum, as the section number picks the text; a new column needs
    // its heading at the same position, and its case in data.
    static const char* const headings[ColumnCount] = {
        "When", "Tool", "Source file", "Outcome", "Lines", "Unresolved", "Outputs", "Delivery"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headings[section])
                                                 : QVariant();
}

void HistoryFilter::setTool(const QString& toolKey) {
    // Compared for equality with the model's ToolKeyRole, so it has to be the key and not the
    // title shown to the user.
    tool_ = toolKey;
    invalidateFilter();
}

void HistoryFilter::setOutcome(Outcome outcome) {
    outcome_ = outcome;
    invalidateFilter();
}

void HistoryFilter::setSearch(const QString& text) {
    // Lowered because the model's file names are lower case; blanks at the ends are dropped, so "
    // Rates " finds rates.xlsx, and a text of blanks alone filters nothing.
    search_ = text.trimmed().toLower();
    invalidateFilter();
}

bool HistoryFilter::filterAcceptsRow(int row, const QModelIndex& parent) const {
    const QModelIndex index = sourceModel()->index(row, 0, parent);
    if (!tool_.isEmpty() && index.data(HistoryModel::ToolKeyRole).toString() != tool_) return false;
    // With Fail chosen the right side is false, so a succeeded row (true) differs and is left out,
    // while a failed one (false) is kept. Any skips the test.
    if (outcome_ != Outcome::Any &&
        index.data(HistoryModel::SucceededRole).toBool() != (outcome_ == Outcome::Success))
        return false;
    return search_.isEmpty() ||
           index.data(HistoryModel::FileNamesRole).toString().contains(search_);
}

// Builds the controls, then the table over the filter, then the connections, and starts the first
// read last. An empty launch is replaced by the desktop's launcher, so launch_ can be called
// without a check.
HistoryWindow::HistoryWindow(JobLog& log, BrowserLauncher launch, QWidget* parent)
    : QWidget(parent, Qt::Window),
      log_(log),
      launch_(launch ? std::move(launch) : desktopBrowserLauncher()) {
    setObjectName(QStringLiteral("history"));
    setWindowTitle(QStringLiteral("Notifications: job history"));
    // A subclass of QWidget paints its style sheet's background only with this attribute; the
    // object name set above is what the QWidget#history rule matches.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(kStyle));
    try {
        setWindowIcon(loadProgramIcon());
    } catch (const std::exception&) {
        // The main window has told of a missing icon already.
    }

    tools_ = new QComboBox(this);
    // The empty key is what the filter takes as no restriction.
    tools_->addItem(QStringLiteral("All tools"), QString());
    // Only entries with a job are offered. The item's data is the command name, or the command
    // where that is empty, and must equal a row's toolKey for the filter to find that row.
    for (const ToolEntry& entry : toolTable())
        if (entry.job)
            tools_->addItem(qt(entry.title),
                            qt(entry.commandName.empty() ? entry.command : entry.commandName));
    outcomes_ = new QComboBox(this);
    // The order must follow HistoryFilter::Outcome, since applyFilter casts the index straight to
    // it: 0 is Any, 1 Success, 2 Fail.
    outcomes_->addItems(
        {QStringLiteral("Success and Fail"), QStringLiteral("Success"), QStringLiteral("Fail")});
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search file names"));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));

    filter_.setSourceModel(&model_);
    table_ = new QTableView(this);
    table_->setModel(&filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Rows of one line: no row is measured, so 10,000 of them stay quick.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int em = fontMetrics().averageCharWidth();
    // Widths in average characters, in the order of the columns. They add up to 183, which fits in
    // the 190 the window is given below; at 7 pixels a character the first column gets 24 * 7 =
    // 168.
    const int widths[HistoryModel::ColumnCount] = {24, 20, 26, 34, 9, 12, 34, 24};
    for (int c = 0; c < HistoryModel::ColumnCount; ++c) table_->setColumnWidth(c, widths[c] * em);

    openFolder_ = new QPushButton(QStringLiteral("Open the outputs' folder"), this);
    unresolved_ = new QPushButton(QStringLiteral("Unresolved places"), this);
    sendAgain_ = new QPushButton(QStringLiteral("Send again"), this);
    changes_ = new QPushButton(QStringLiteral("What changed since the previous one"), this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* filters = new QHBoxLayout;
    filters->addWidget(tools_);
    filters->addWidget(outcomes_);
    filters->addWidget(search_, 1);
    filters->addWidget(count_);
    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {openFolder_, unresolved_, sendAgain_, changes_})
        actions->addWidget(button);
    actions->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addLayout(actions);
    layout->addWidget(status_);

    // Connected only now: filling a combo box changes its current index from none to 0, and
    // applyFilter uses the search field, the count and the buttons, which did not exist then.
    connect(tools_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { applyFilter(); });
    connect(outcomes_, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { applyFilter(); });
    connect(search_, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    // The selection model belongs to the model set on the table, so this has to come after
    // setModel; setting another model later would need a new connection.
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateActions(); });
    connect(openFolder_, &QPushButton::clicked, this, &HistoryWindow::openOutputsFolder);
    connect(unresolved_, &QPushButton::clicked, this, &HistoryWindow::showUnresolved);
    connect(sendAgain_, &QPushButton::clicked, this, &HistoryWindow::sendAgain);
    connect(changes_, &QPushButton::clicked, this, &HistoryWindow::showChangesSincePrevious);

    // About two hundred characters wide and thirty lines high, in the
    // display's own units.
    resize(190 * em, 30 * (fontMetrics().height() + 8));
    // No row is in yet, so this disables all four actions until the first read arrives.
    updateActions();
    reload();
}

// The thread is joined as loader_ is destroyed, so closing may wait for a read to finish. A result
// it has queued but not delivered is discarded with the window, as Qt drops the pending events of
// a destroyed object.
HistoryWindow::~HistoryWindow() = default;

// Returns at once unless an earlier read is still running. The thread uses only the log and its
// own locals; the model and the widgets are left to the queued call.
void HistoryWindow::reload() {
    say(QStringLiteral("Reading the history\u2026"));
    // Waiting for the earlier read here means that two never overlap, and that their results are
    // queued in the order they were asked for.
    if (loader_.joinable()) loader_.join();
    loader_ = std::jthread([this] {
        std::vector<HistoryRow> rows;
        QString problem;
        try {
            // If a record fails to convert, the rows made before it are kept and shown together
            // with the problem. An exception must not leave the thread's function, as that would
            // end the program.
            for (const JournalEntry& entry : log_.jobHistory(kMostRecords))
                rows.push_back(historyRow(entry));
        } catch (const std::exception& e) {
            problem = QStringLiteral("The history cannot be read: ") + qt(e.what());
        }
        // The rows are moved, not copied, into the queued call; it is mutable so that they can be
        // moved on into the model.
        QMetaObject::invokeMethod(
            this,
            [this, rows = std::move(rows), problem]() mutable {
                model_.setRows(std::move(rows));
                // On success problem is empty, which clears the text about reading.
                say(problem);
                applyFilter();
                emit loaded();
            },
            Qt::QueuedConnection);
    });
}

// Passes the state of all three controls on, whichever of them changed, so the filter cannot fall
// out of step with them.
void HistoryWindow::applyFilter() {
    filter_.setTool(tools_->currentData().toString());
    filter_.setOutcome(static_cast<HistoryFilter::Outcome>(outcomes_->currentIndex()));
    filter_.setSearch(search_->text());
    // Rows shown against rows read, for example "3 of 120 jobs"; it has to follow the three
    // setters to count the new result.
    count_->setText(QStringLiteral("%1 of %2 jobs").arg(filter_.rowCount()).arg(model_.rowCount()));
    updateActions();
}

// Gives a position in the model's rows, not in the table. If the filter shows only model rows 4
// and 9 and nothing is selected, the first shown row counts and the result is 4. With no row shown
// the index is invalid, and the number of rows is returned to mean none.
std::size_t HistoryWindow::selectedIndex() const {
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    const QModelIndex shown = selected.isEmpty() ? filter_.index(0, 0) : selected.front();
    const QModelIndex source = filter_.mapToSource(shown);
    return source.isValid() ? static_cast<std::size_t>(source.row()) : model_.rows().size();
}

// The pointer goes straight into the model's rows: use it before control returns to the event
// loop, where a finished read may replace them.
const HistoryRow* HistoryWindow::selectedRow() const {
    const std::size_t index = selectedIndex();
    return index < model_.rows().size() ? &model_.rows()[index] : nullptr;
}

// Each action tests its main conditions again itself, since it is public and can be called without
// its button.
void HistoryWindow::updateActions() {
    const HistoryRow* row = selectedRow();
    openFolder_->setEnabled(row != nullptr && !row->outputs.empty());
    unresolved_->setEnabled(row != nullptr && !row->unresolved.empty());
    sendAgain_->setEnabled(row != nullptr && row->refused);
    changes_->setEnabled(row != nullptr && row->converter && row->succeeded &&
                         !filledOutput(*row).empty());
}

void HistoryWindow::say(const QString& text) {
    // Kept beside the label so that message() can return it by reference.
    message_ = text;
    status_->setText(text);
}

void HistoryWindow::openOutputsFolder() {
    const HistoryRow* row = selectedRow();
    if (row == nullptr || row->outputs.empty()) return;
    // The first output decides the folder: /data/out/a.xlsx opens /data/out, even if other outputs
    // lie elsewhere. It is checked first, so that a folder since removed gets a message of its
    // own.
    const QString folder = QFileInfo(qt(row->outputs.front())).absolutePath();
    if (!QDir(folder).exists())
        say(QStringLiteral("The folder %1 is no longer there.")
                .arg(QDir::toNativeSeparators(folder)));
    else if (!launch_(QUrl::fromLocalFile(folder)))
        say(QStringLiteral("Nothing could open %1.").arg(QDir::toNativeSeparators(folder)));
    else
        say({});
}

QString HistoryWindow::unresolvedTable() {
    const HistoryRow* row = selectedRow();
    QString text;
    if (row == nullptr) return text;
    // The tab ends the name's cell and leaves an empty one for the code, so two names paste as two
    // rows of two columns.
    for (const std::string& name : row->unresolved) text += qt(name) + QStringLiteral("\t\n");
    return text;
}

void HistoryWindow::showUnresolved() {
    const HistoryRow* row = selectedRow();
    if (row == nullptr || row->unresolved.empty()) return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("unresolved"));
    dialog.setWindowTitle(QStringLiteral("Unresolved places of %1").arg(qt(row->sourceName)));
    // The window's rule for its background names the object "history" and does not match this
    // dialog, so the dialog brings its own.
    dialog.setStyleSheet(styleSheet() + QStringLiteral("QDialog { background-color: #1e252e; }"));
    auto* table = new QTableWidget(static_cast<int>(row->unresolved.size()), 2, &dialog);
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Code")});
    for (int i = 0; i < table->rowCount(); ++i) {
        table->setItem(i, 0,
                       new QTableWidgetItem(qt(row->unresolved[static_cast<std::size_t>(i)])));
        table->setItem(i, 1, new QTableWidgetItem(QString()));
    }
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeColumnToContents(0);
    auto* note = new QLabel(
        QStringLiteral("Copy the table and paste it into port_codes.xlsx; fill in each code."),
        &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
    // Copied before exec: the dialog runs its own event loop, in which a finished read can replace
    // the rows, so neither row nor the model is consulted after this.
    const QString text = unresolvedTable();
    connect(copy, &QPushButton::clicked, &dialog,
            [text] { QApplication::clipboard()->setText(text); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(note);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    dialog.exec();
}

void HistoryWindow::sendAgain() {
    const HistoryRow* row = selectedRow();
    if (row == nullptr || !row->refused) return;
    try {
        // False means that the record was no longer refused, so the table was out of date. Both
        // answers lead to the reload below.
        if (log_.retry(row->id))
            say(QStringLiteral("The record is queued again."));
        else
            say(QStringLiteral("The record is no longer refused."));
    } catch (const std::exception& e) {
        say(QStringLiteral("The record cannot be queued again: ") + qt(e.what()));
        // A failure skips the reload, which would write over the cause just shown.
        return;
    }
    reload();
}

// Compares the filled output of this conversion with that of an earlier one, saves the result as a
// page and opens it. A row that is no converter's, or has no filled output, is left without a
// message, as its button is disabled.
void HistoryWindow::showChangesSincePrevious() {
    const std::size_t index = selectedIndex();
    if (index >= model_.rows().size()) return;
    const HistoryRow& row = model_.rows()[index];
    const std::string filled = filledOutput(row);
    if (!row.converter || filled.empty()) return;
    // Searches all the rows read, not just those the filter shows, which is why the position in
    // the model is needed here and not only the row.
    const HistoryRow* previous = previousConversion(model_.rows(), index);
    if (previous == nullptr) {
        say(QStringLiteral(
                "No earlier conversion of %1 in the history has its outputs still there.")
                .arg(qt(row.tool)));
        return;
    }
    // The path is derived from the newer filled file, so comparing the same conversion again
    // writes to the same page.
    const std::string page = changesPagePath(filled);
    try {
        // The older file goes first, as the before side, and the newer second; swapping them would
        // turn the changes round.
        const changes::ComparedFiles compared =
            changes::compareFiles(filledOutput(*previous), filled);
        workbook::replaceFile(workbook::fileSystemPath(page),
                              changes::changesReport(lastPathComponent(compared.before.filledPath),
                                                     lastPathComponent(filled), compared.changes));
        const QString where = QDir::toNativeSeparators(qt(page));
        // The page is already saved, so a launcher that fails is no error: the message then tells
        // where to find it.
        if (launch_(QUrl::fromLocalFile(qt(page))))
            say(QStringLiteral("Since %1: %2.")
                    .arg(qt(previous->sourceName), qt(changes::countsText(compared.changes))));
        else
            say(QStringLiteral("No browser could be started; the page is saved as %1.").arg(where));
    } catch (const std::exception& e) {
        // Reached when comparing, building the report or writing the page throws.
        say(QStringLiteral("What changed cannot be shown: ") + qt(e.what()));
    }
}

}  // namespace ratedesk
