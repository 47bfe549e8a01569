#include "app/gui/DeliveryLine.h"

#include "app/jobs/JobLog.h"

namespace ratedesk {

DeliveryLine::DeliveryLine(JobLog& log) : log_(log) {
    setObjectName(QString::fromLatin1(objectNameText));
    setStyleSheet(QStringLiteral("color: #c8d0d8; font-size: 8pt; background: transparent;"));
    setWordWrap(false);
    hide();
    connect(&timer_, &QTimer::timeout, this, &DeliveryLine::refresh);
    timer_.start(1000);
}

void DeliveryLine::refresh() {
    const std::string line = deliveryStatusLine(log_.status());
    const QString text = QString::fromStdString(line);
    if (text != this->text()) {
        setText(text);
        setToolTip(text);  // the line may be cut at the window's edge
    }
    setVisible(!line.empty());
}

}  // namespace ratedesk
