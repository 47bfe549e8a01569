/*
 * Shows a small red window that marks where the feeding robot clicks. The constructor scales the
 * robot's two reference points to the given screen, and each click on the button moves the window
 * to the next of them in turn. xyz opens the window and blocks in its own event loop until
 * closeEvent emits closed.
 */
#include "robot/CoordinateChecker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QIcon>
#include <QImageReader>
#include <QScreen>
#include <stdexcept>

#include "robot/RateFeedingRobot.h"
#include "template/ProgramFiles.h"

namespace ratedesk {

namespace {

constexpr const char* kIconFile = "Ondrel.ico";

QIcon loadIcon() {
    const QString file = QString::fromStdU16String(programFile(kIconFile).u16string());
    QImageReader reader(file);
    QIcon icon;
    // imageCount() is 0 when the format cannot tell or the file cannot be read. At least one read
    // is still tried, so a readable image is not missed and a failure leaves its reason in
    // errorString().
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icon.isNull())
        throw std::runtime_error("Cannot load the icon " + file.toStdString() + " (in " +
                                 QDir::currentPath().toStdString() +
                                 "): " + reader.errorString().toStdString());
    return icon;
}

}  // namespace

CoordinateChecker::CoordinateChecker(ScreenSize screen) {
    setWindowIcon(loadIcon());
    // On a 1920 x 1080 screen kPoint3 (60, 287) becomes about (84.3, 403.6) and kPoint4 (728, 365)
    // about (1023.3, 513.3). The fractions stay until myclick drops them.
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
    // Without margins the button fills the whole window, so a click anywhere on it reaches
    // myclick.
    layout_.setContentsMargins(0, 0, 0, 0);
    layout_.addWidget(&button_);
    setLayout(&layout_);

    setObjectName(QStringLiteral("coordinateChecker"));
    resize(kSide, kSide);
    move(kStartX, kStartY);
}

// The first click (count 0) goes to point 3, the second (count 1) to point 4, the third back to
// point 3. On 1920 x 1080 those are pixels (84, 403) and (1023, 513).
void CoordinateChecker::myclick() {
    const bool even = count % 2 == 0;
    const PixelPosition at =
        wholePixel(even ? ScreenPoint{point_3_X, point_3_Y} : ScreenPoint{point_4_X, point_4_Y});
    move(at.x, at.y);
    ++count;
}

void CoordinateChecker::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // closed ends the loop in xyz, so it must not be sent for a refused close, which leaves the
    // window open.
    if (event->isAccepted()) emit closed();
}

void xyz() {
    // The cast gives null both when there is no application object and when it is one without
    // widgets.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::runtime_error("the coordinate checker needs the desktop program's windows");
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) throw std::runtime_error("the coordinate checker found no screen");
    const QSize size = screen->geometry().size();

    CoordinateChecker window(ScreenSize{size.width(), size.height()});
    window.setWindowModality(Qt::ApplicationModal);
    // show() returns at once; this loop keeps the local window alive until it is closed.
    QEventLoop loop;
    QObject::connect(&window, &CoordinateChecker::closed, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
}

}  // namespace ratedesk
