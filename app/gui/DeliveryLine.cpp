#include "app/gui/DeliveryLine.h"

#include "app/joblog/JobLog.h"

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
    const QString whole = QString::fromStdString(line);
    // A long cause is cut at the window's edge; the tooltip has it whole.
    const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, width());
    if (shown != text()) setText(shown);
    if (whole != toolTip()) setToolTip(whole);
    setVisible(!line.empty());
}

}  // namespace ratedesk
