#include "Engine.h"

namespace tarvik::appserver {

QString engineText(const QSqlError& error) {
    const QString db = error.databaseText().trimmed();
    return db.isEmpty() ? error.driverText().trimmed() : db;
}

} // namespace tarvik::appserver
