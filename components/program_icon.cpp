/*
 * Builds the program's icon from every PNG file in its resource folder ":/icons/NAME"; without
 * any, the icon stays null.
 */
#include "components/program_icon.h"

#include <QDir>

namespace components {

QIcon ProgramIcon(const QString& name) {
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons/") + name);
    for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        icon.addFile(folder.filePath(file));
    return icon;
}

}  // namespace components
