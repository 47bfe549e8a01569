#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QWidget>
#include <thread>
#include <vector>

#include "app/gui/QtDialogs.h"
#include "app/jobs/JobHistory.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace ratedesk {

class JobLog;

// The jobs of the history, newest first, one a row.
class HistoryModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { When, Tool, Source, Outcome, Lines, Unresolved, Outputs, Delivery, ColumnCount };
    // The row's tool key, its success and the file names searched, for the filter.
    static constexpr int ToolKeyRole = Qt::UserRole;
    static constexpr int SucceededRole = Qt::UserRole + 1;
    static constexpr int FileNamesRole = Qt::UserRole + 2;

    using QAbstractTableModel::QAbstractTableModel;
    void setRows(std::vector<HistoryRow> rows);
    const std::vector<HistoryRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<HistoryRow> rows_;
    std::vector<QString> fileNames_;  // lower case, for the search
};

// By tool, by outcome and by a text in the file names.
class HistoryFilter : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    enum class Outcome { Any, Success, Fail };
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setTool(const QString& toolKey);  // empty: every tool
    void setOutcome(Outcome outcome);
    void setSearch(const QString& text);

  protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

  private:
    QString tool_;
    Outcome outcome_ = Outcome::Any;
    QString search_;
};

// "Notifications": this computer's jobs from the local journal, newest
// first, read off the GUI thread. From a row: the outputs' folder, the
// unresolved places as a table to paste into port_codes.xlsx, a refused
// record sent again, and for a conversion what changed since the previous
// one of its carrier (the changes page, in the browser).
class HistoryWindow : public QWidget {
    Q_OBJECT

  public:
    // How many records are read at most: more than the kept history holds.
    static constexpr std::size_t kMostRecords = 200000;

    // Folders and pages open through launch (the desktop's way unless given).
    explicit HistoryWindow(JobLog& log, BrowserLauncher launch = {}, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Reads the history again, off the GUI thread; loaded() when it is in.
    void reload();

    HistoryModel& model() { return model_; }
    HistoryFilter& filter() { return filter_; }
    QTableView& table() { return *table_; }
    const QString& message() const { return message_; }

    // The actions on the selected row (the first one when none is).
    void openOutputsFolder();
    // The unresolved places' table; the text it copies ("name\t\n" a row).
    QString unresolvedTable();
    void showUnresolved();
    void sendAgain();
    void showChangesSincePrevious();

  signals:
    void loaded();

  private:
    const HistoryRow* selectedRow() const;
    std::size_t selectedIndex() const;
    void updateActions();
    void say(const QString& text);
    void applyFilter();

    JobLog& log_;
    BrowserLauncher launch_;
    HistoryModel model_;
    HistoryFilter filter_;
    QComboBox* tools_ = nullptr;
    QComboBox* outcomes_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* count_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* openFolder_ = nullptr;
    QPushButton* unresolved_ = nullptr;
    QPushButton* sendAgain_ = nullptr;
    QPushButton* changes_ = nullptr;
    QLabel* status_ = nullptr;
    QString message_;
    // Last: joined before the window it reports to is gone.
    std::jthread loader_;
};

}  // namespace ratedesk
