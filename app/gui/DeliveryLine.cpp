/*
 * Shows the latest delivery status as one line cut to the label's width. The log's watch hands
 * over a status, whose text is made in the callback and queued to the GUI thread, since widgets
 * may be touched only there; showLine then keeps and shows it.
 */
#include "app/gui/DeliveryLine.h"

#include <QResizeEvent>
#include <chrono>

namespace ratedesk {

DeliveryLine::DeliveryLine(JobLog& log)
    : watch_(log.watchStatus(
          [this](const DeliveryStatus& status) {
              QMetaObject::invokeMethod(
                  this, [this, line = deliveryStatusLine(status)] { showLine(line); },
                  Qt::QueuedConnection);
          },
          std::chrono::seconds(1))) {
    setObjectName(QString::fromLatin1(objectNameText));
    setStyleSheet(QStringLiteral("color: #c8d0d8; font-size: 8pt; background: transparent;"));
    setWordWrap(false);
    hide();
}

void DeliveryLine::showLine(const std::string& line) {
    line_ = line;
    const QString whole = QString::fromStdString(line);
    // A long cause is cut at the window's edge; the tooltip has it whole.
    const QString shown = fontMetrics().elidedText(whole, Qt::ElideRight, width());
    if (shown != text()) setText(shown);
    if (whole != toolTip()) setToolTip(whole);
    setVisible(!line.empty());
}

void DeliveryLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Cut again from the kept whole line, as the shown text may already have lost its end.
    showLine(line_);
}

}  // namespace ratedesk
