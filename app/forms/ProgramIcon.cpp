#include "app/forms/ProgramIcon.h"

#include <QDir>
#include <QImageReader>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/system/ProgramFiles.h"

namespace ratedesk {

QIcon loadProgramIcon() {
    const QString file = QString::fromStdU16String(programFile(programIconFile).u16string());
    QImageReader reader(file);
    QIcon icon;
    for (int i = 0; i < std::max(reader.imageCount(), 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    }
    if (icon.isNull()) {
        throw std::runtime_error("Cannot load the icon " + file.toStdString() + " (in " +
                                 QDir::currentPath().toStdString() +
                                 "): " + reader.errorString().toStdString());
    }
    return icon;
}

}  // namespace ratedesk
