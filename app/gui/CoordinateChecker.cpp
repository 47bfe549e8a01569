/*
 * Opens a tiny window that jumps between two screen points, and waits until it is closed. xyz
 * builds it for the screen's physical size, shows it and runs a local event loop; a press goes to
 * myclick, and an accepted close emits closed, which ends that loop. place_ holds the current
 * position, so that setVisible can restore it after Qt's own placing.
 */
#include "app/gui/CoordinateChecker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QScreen>
#include <stdexcept>

#include "app/forms/ProgramIcon.h"
#include "app/gui/PhysicalPixels.h"
#include "robot/feeding/RateFeedingRobot.h"

namespace ratedesk {

CoordinateChecker::CoordinateChecker(ScreenSize screen) {
    setWindowIcon(loadProgramIcon());
    const ScreenPoint point3 = scaledPoint(kPoint3, screen);
    const ScreenPoint point4 = scaledPoint(kPoint4, screen);
    point_3_X = point3.x;
    point_3_Y = point3.y;
    point_4_X = point4.x;
    point_4_Y = point4.y;
    count = 0;

    button_.setStyleSheet(
        QStringLiteral("QPushButton { background-color: red; color: white; padding-left: 55px; "
                       "padding-right: 55px; border: none; }"));
    // The window stays 10 x 10 however wide the padding makes the button.
    button_.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    connect(&button_, &QPushButton::clicked, this, &CoordinateChecker::myclick);
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.addWidget(&button_);
    // Button and layout are members: they detach themselves when destroyed, before QWidget's
    // destructor would delete its children.
    setLayout(&layout_);

    setObjectName(QStringLiteral("coordinateChecker"));
    resize(kSide, kSide);
    moveToPhysical(*this, place_);
}

void CoordinateChecker::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // Qt places a window it shows by its logical place.
    if (visible) moveToPhysical(*this, place_);
}

void CoordinateChecker::myclick() {
    // Counts 0, 2, 4 go to point 3 and 1, 3, 5 to point 4, so the first press leaves the start for
    // point 3.
    const bool even = count % 2 == 0;
    place_ =
        wholePixel(even ? ScreenPoint{point_3_X, point_3_Y} : ScreenPoint{point_4_X, point_4_Y});
    moveToPhysical(*this, place_);
    ++count;
}

void CoordinateChecker::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

void xyz() {
    // Checked before the window is built: Qt aborts the process when a QWidget is made without a
    // QApplication.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::runtime_error("the coordinate checker needs the desktop program's windows");
    if (QGuiApplication::primaryScreen() == nullptr)
        throw std::runtime_error("the coordinate checker found no screen");

    // The robot's screen: its own pixels, however the display is scaled.
    CoordinateChecker window(physicalScreenSize());
    window.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(&window, &CoordinateChecker::closed, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
}

}  // namespace ratedesk
