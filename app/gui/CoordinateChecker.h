#pragma once

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "robot/input/SyntheticInput.h"

namespace ratedesk {

// The little red window of the coordinate checker: each press moves it to
// point 3 or point 4 of this screen, in turn.
class CoordinateChecker : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kStartX = 728;  // not scaled, and 354, not point 4's 365
    static constexpr int kStartY = 354;
    static constexpr int kSide = 10;

    // Throws when the program's icon cannot be loaded.
    explicit CoordinateChecker(ScreenSize screen);

    void myclick();

    // Showing puts the window at its place in the screen's pixels.
    void setVisible(bool visible) override;

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    double point_3_X;
    double point_3_Y;
    double point_4_X;
    double point_4_Y;
    int count = 0;
    PixelPosition place_{kStartX, kStartY};
    QPushButton button_;
    QVBoxLayout layout_;
};

// Opens the checker on the running application's primary screen and runs its
// own event loop until the window is closed. No record, no box; the other
// windows take no input meanwhile.
void xyz();

}  // namespace ratedesk
