#pragma once

#include <QLabel>
#include <string>

#include "app/joblog/JobLog.h"

namespace ratedesk {

// One quiet line at the foot of the main window: the job records still
// waiting for the database, and those it refused; hidden when none wait.
// It looks again every second, so it follows the worker and other
// processes sharing the journal. The journal is read off the GUI thread: a
// lock that another process holds on it is waited for there.
class DeliveryLine : public QLabel {
    Q_OBJECT

  public:
    static constexpr const char* objectNameText = "deliveryLine";

    explicit DeliveryLine(JobLog& log);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showLine(const std::string& line);

    std::string line_;
    // Last: no status is handed on once the line starts to go.
    JobLog::StatusWatch watch_;
};

}  // namespace ratedesk
