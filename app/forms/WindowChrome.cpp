/*
 * Lets a window without a title bar be dragged, and sets dark tooltip colours. HeaderDrag filters
 * the window's own mouse events: a left press in the header stores the grab offset, moves follow
 * the pointer, and a release ends the drag. The tooltip palette goes both to QToolTip and to the
 * application's palette for QTipLabel.
 */
#include "app/forms/WindowChrome.h"

#include <QApplication>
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
                // With a height of 60, a press at y 59 starts a drag and one at y 60 is passed on.
                if (press->button() == Qt::LeftButton && press->pos().y() < headerHeight_) {
                    // Keeps the pointer's distance from the frame corner. Window at (1020, 100),
                    // press at (1100, 130): offset (80, 30); a move to (1110, 140) then puts the
                    // window at (1030, 110).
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
                // The release of any button ends the drag; when none is under way, the event goes
                // on to the window.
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
    const QColor dark(0x20, 0x2a, 0x24);
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::All, QPalette::ToolTipBase, dark);
    palette.setColor(QPalette::All, QPalette::ToolTipText, Qt::white);
    // Under a style sheet the tip label is repolished from the application's
    // palette for its class and painted in the Window role.
    palette.setColor(QPalette::All, QPalette::Window, dark);
    palette.setColor(QPalette::All, QPalette::WindowText, Qt::white);
    return palette;
}

void applyToolTipPalette() {
    const QPalette palette = toolTipPalette();
    QToolTip::setPalette(palette);
    QApplication::setPalette(palette, "QTipLabel");
}

}  // namespace ratedesk
