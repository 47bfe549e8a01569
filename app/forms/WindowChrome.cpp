#include "app/forms/WindowChrome.h"

#include <QEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

namespace ratedesk {

namespace {

// Sees the presses no child took, since those travel up to the window.
class HeaderDrag : public QObject {
  public:
    HeaderDrag(QWidget& window, int headerHeight)
        : QObject(&window), window_(window), headerHeight_(headerHeight) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() == Qt::LeftButton && press->pos().y() < headerHeight_) {
                    grabOffset_ = press->globalPos() - window_.frameGeometry().topLeft();
                    dragging_ = true;
                    return true;
                }
                break;
            }
            case QEvent::MouseMove:
                if (dragging_) {
                    const auto* move = static_cast<QMouseEvent*>(event);
                    window_.move(move->globalPos() - grabOffset_);
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (dragging_) {
                    dragging_ = false;
                    return true;
                }
                break;
            default:
                break;
        }
        return false;
    }

  private:
    QWidget& window_;
    int headerHeight_;
    bool dragging_ = false;
    QPoint grabOffset_;
};

}  // namespace

void enableHeaderDrag(QWidget& window, int headerHeight) {
    window.installEventFilter(new HeaderDrag(window, headerHeight));  // owned by window
}

QPalette toolTipPalette() {
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::All, QPalette::ToolTipBase, QColor(0x20, 0x2a, 0x24));
    palette.setColor(QPalette::All, QPalette::ToolTipText, Qt::white);
    return palette;
}

void applyToolTipPalette() { QToolTip::setPalette(toolTipPalette()); }

}  // namespace ratedesk
