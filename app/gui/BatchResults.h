#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <span>
#include <vector>

#include "app/jobs/BatchRun.h"

namespace ratedesk {

// A batch's results as a table the user can read: one line per sheet (file,
// carrier, lines, unresolved, outcome or cause, outputs), sorted by any
// column, resizable; "Open folder" opens the selected sheet's folder, and
// "Show problems" the warnings (the import check's among them) of the
// selected sheet, on demand. Not modal: the window goes on meanwhile.
class BatchResults : public QDialog {
    Q_OBJECT

  public:
    enum Column { File, Carrier, Lines, Unresolved, Outcome, Outputs, ColumnCount };

    explicit BatchResults(std::span<const SheetOutcome> outcomes, QWidget* parent = nullptr);

    const QTableWidget& table() const { return table_; }
    const QLabel& summary() const { return summary_; }
    const QPlainTextEdit& problems() const { return problems_; }
    // The buttons, for the tests.
    QPushButton& showProblemsButton() { return showProblems_; }
    QPushButton& openFolderButton() { return openFolder_; }

  private:
    // The outcome of the table's selected row (it may be sorted).
    const SheetOutcome* selected() const;
    void selectionChanged();

    std::vector<SheetOutcome> outcomes_;
    QLabel summary_;
    QTableWidget table_;
    QPlainTextEdit problems_;
    QPushButton showProblems_;
    QPushButton openFolder_;
    QPushButton close_;
    // Last: taken apart before the widgets they hold.
    QVBoxLayout column_;
    QHBoxLayout buttons_;
};

}  // namespace ratedesk
