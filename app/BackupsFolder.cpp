#include "app/BackupsFolder.h"

#include <QStandardPaths>
#include <QString>

#include "app/Paths.h"

std::filesystem::path BackupsFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return data.isEmpty() ? std::filesystem::path() : ToPath(data + QStringLiteral("/Backups"));
}
