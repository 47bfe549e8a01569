/*
 * Gathers the images of the icon file into one QIcon and sets it for the whole application.
 */
#include "app/forms/ProgramIcon.h"

#include <QApplication>
#include <QImageReader>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/forms/ProgramFileNames.h"

namespace ratedesk {

QIcon loadProgramIcon() {
    QImageReader reader(programFilePath(programIconFile));
    QIcon icon;
    // imageCount() is 0 where the format cannot tell, so at least one read is tried. An unreadable
    // image is skipped; only an empty result throws.
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icon.isNull()) {
        throw std::runtime_error("Cannot load the icon " + programFileWhere(programIconFile) +
                                 ": " + reader.errorString().toStdString());
    }
    return icon;
}

void useProgramIconForEveryWindow() { QApplication::setWindowIcon(loadProgramIcon()); }

}  // namespace ratedesk
