#include "LocalTimeZone.h"

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace tarvik {

void pinLocalTimeZone() {
    if (qEnvironmentVariableIsSet("TZ")) {
        return;
    }
    qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
    tzset();
}

} // namespace tarvik
