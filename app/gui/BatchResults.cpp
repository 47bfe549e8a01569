/*
 * Shows the outcomes of a batch in a sortable table, with a text pane for one sheet's problems.
 * The constructor copies the outcomes, fills one row for each and connects the buttons. From then
 * on the way back from a row to its outcome is the index stored in the cells, which selected()
 * reads for the buttons and for selectionChanged().
 */
#include "app/gui/BatchResults.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QUrl>
#include <memory>
#include <string>

#include "template/OutputNames.h"

namespace ratedesk {

namespace {

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

QString outcomeText(const SheetOutcome& o) {
    switch (o.state) {
        case SheetState::Converted:
            // One warning gives "converted, 1 warning", three give "converted, 3 warnings".
            return o.warnings.empty() ? QStringLiteral("converted")
                                      : QStringLiteral("converted, %1 warning%2")
                                            .arg(o.warnings.size())
                                            .arg(o.warnings.size() == 1 ? "" : "s");
        case SheetState::Failed:
            return QStringLiteral("failed: ") + qt(o.cause);
        case SheetState::Skipped:
            return QStringLiteral("skipped: ") + qt(o.cause);
    }
    return {};
}

// Numbers sort as numbers, and the row keeps the index of its outcome.
std::unique_ptr<QTableWidgetItem> item(const QVariant& value, int outcome) {
    auto cell = std::make_unique<QTableWidgetItem>();
    // The variant's type decides the sorting: as integers 9 comes before 10, as text "10" would
    // come before "9".
    cell->setData(Qt::DisplayRole, value);
    cell->setData(Qt::UserRole, outcome);
    cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (value.type() == QVariant::String) cell->setToolTip(value.toString());
    return cell;
}

}  // namespace

// The outcomes are copied, so the span need not outlive the constructor, and selected() can return
// pointers into the dialog's own vector.
BatchResults::BatchResults(std::span<const SheetOutcome> outcomes, QWidget* parent)
    : QDialog(parent), outcomes_(outcomes.begin(), outcomes.end()) {
    setWindowTitle(QStringLiteral("Batch results"));
    setSizeGripEnabled(true);
    summary_.setText(qt(batchSummaryText(batchTotals(outcomes_))));

    table_.setColumnCount(ColumnCount);
    table_.setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Carrier"),
                                      QStringLiteral("Lines"), QStringLiteral("Unresolved"),
                                      QStringLiteral("Outcome"), QStringLiteral("Outputs")});
    table_.setRowCount(static_cast<int>(outcomes_.size()));
    for (int row = 0; row < static_cast<int>(outcomes_.size()); ++row) {
        const SheetOutcome& o = outcomes_[static_cast<std::size_t>(row)];
        QStringList outputs;
        for (const std::string& output : o.outputs) outputs << qt(lastPathComponent(output));
        // Lines and Unresolved stay blank for a sheet that was not converted, so that it does not
        // look like one with a count of 0.
        const bool converted = o.state == SheetState::Converted;
        // Ownership passes to the table.
        table_.setItem(row, File, item(qt(lastPathComponent(o.path)), row).release());
        table_.setItem(row, Carrier, item(qt(o.carrier), row).release());
        table_.setItem(row, Lines,
                       item(converted ? QVariant(o.lines) : QVariant(QString()), row).release());
        table_.setItem(
            row, Unresolved,
            item(converted ? QVariant(o.unresolved) : QVariant(QString()), row).release());
        table_.setItem(row, Outcome, item(outcomeText(o), row).release());
        table_.setItem(row, Outputs, item(outputs.join(QStringLiteral(", ")), row).release());
    }
    // Switched on only after the filling: a sorted table moves a row as soon as its cell in the
    // sort column is set, and the later cells for that row number would land in another sheet's
    // row.
    table_.setSortingEnabled(true);
    table_.setSelectionBehavior(QAbstractItemView::SelectRows);
    table_.setSelectionMode(QAbstractItemView::SingleSelection);
    table_.horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_.horizontalHeader()->setStretchLastSection(true);
    table_.verticalHeader()->hide();
    table_.resizeColumnsToContents();
    connect(&table_, &QTableWidget::itemSelectionChanged, this, &BatchResults::selectionChanged);

    problems_.setReadOnly(true);
    problems_.hide();
    showProblems_.setText(QStringLiteral("Show problems"));
    showProblems_.setToolTip(
        QStringLiteral("The selected sheet's warnings and import-check problems"));
    openFolder_.setText(QStringLiteral("Open folder"));
    openFolder_.setToolTip(QStringLiteral("The folder of the selected sheet and its outputs"));
    close_.setText(QStringLiteral("Close"));
    connect(&showProblems_, &QPushButton::clicked, this, [this] {
        const SheetOutcome* o = selected();
        if (o == nullptr) return;
        QString text;
        for (const std::string& warning : o->warnings) text += qt(warning) + QLatin1Char('\n');
        // A failed sheet's cause comes after its warnings, so the pane has something to show even
        // when there are none.
        if (o->state == SheetState::Failed) text += qt(o->cause) + QLatin1Char('\n');
        problems_.setPlainText(text);
        problems_.show();
    });
    connect(&openFolder_, &QPushButton::clicked, this, [this] {
        const SheetOutcome* o = selected();
        // With nothing selected the first sheet's folder is opened; an empty batch opens nothing.
        if (o == nullptr && !outcomes_.empty()) o = &outcomes_.front();
        if (o == nullptr) return;
        QDesktopServices::openUrl(
            QUrl::fromLocalFile(QFileInfo(QString::fromStdString(o->path)).absolutePath()));
    });
    connect(&close_, &QPushButton::clicked, this, &QDialog::accept);

    buttons_.addWidget(&showProblems_);
    buttons_.addWidget(&openFolder_);
    buttons_.addStretch(1);
    buttons_.addWidget(&close_);
    // Installing the layout first makes the widgets added to it children of the dialog. They are
    // also members, destroyed before QDialog's destructor deletes the children it still has, so
    // none is deleted twice.
    setLayout(&column_);
    column_.addWidget(&summary_);
    // While the problems pane is shown, the table and the pane share the spare height 3 to 2;
    // hidden, the pane takes none.
    column_.addWidget(&table_, 3);
    column_.addWidget(&problems_, 2);
    column_.addLayout(&buttons_);
    resize(760, 380);
    // Nothing is selected yet, so this call starts "Show problems" off disabled.
    selectionChanged();
}

const SheetOutcome* BatchResults::selected() const {
    const QList<QTableWidgetItem*> items = table_.selectedItems();
    if (items.isEmpty()) return nullptr;
    // Every cell carries its outcome's index, so the first selected one will do. The row number
    // would not: after sorting, outcome 0 may stand in the last row.
    const int index = items.front()->data(Qt::UserRole).toInt();
    if (index < 0 || index >= static_cast<int>(outcomes_.size())) return nullptr;
    return &outcomes_[static_cast<std::size_t>(index)];
}

void BatchResults::selectionChanged() {
    const SheetOutcome* o = selected();
    showProblems_.setEnabled(o != nullptr &&
                             (!o->warnings.empty() || o->state == SheetState::Failed));
    // The pane still holds the text of the sheet selected before, so it stays hidden until the
    // button is clicked again.
    problems_.hide();
}

}  // namespace ratedesk
