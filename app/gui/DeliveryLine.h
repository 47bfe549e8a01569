#pragma once

#include <QLabel>
#include <QTimer>

namespace ratedesk {

class JobLog;

// One quiet line at the foot of the main window: the job records still
// waiting for the database, and those it refused; hidden when none wait.
// It looks again every second, so it follows the worker and other
// processes sharing the journal.
class DeliveryLine : public QLabel {
    Q_OBJECT

  public:
    static constexpr const char* objectNameText = "deliveryLine";

    explicit DeliveryLine(JobLog& log);
    void refresh();

  private:
    JobLog& log_;
    QTimer timer_;
};

}  // namespace ratedesk
