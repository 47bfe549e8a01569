/*
 * Words a program file's location for Qt and for messages, both from programFile's answer.
 */
#include "app/forms/ProgramFileNames.h"

#include <QDir>

#include "app/system/ProgramFileLookup.h"

namespace ratedesk {

QString programFilePath(std::string_view name) {
    return QString::fromStdU16String(programFile(name).u16string());
}

std::string programFileWhere(std::string_view name) {
    const QString path = programFilePath(name);
    // An unchanged name means no other path was chosen, so the working directory is added.
    if (path != QString::fromUtf8(name.data(), static_cast<int>(name.size())))
        return path.toStdString();
    return std::string(name) + " (in " + QDir::currentPath().toStdString() + ")";
}

}  // namespace ratedesk
