#include "platform/core/SystemError.h"

#include <cerrno>
#include <cstring>

namespace tarvik {

QString SystemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("no queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("se ha agotado el espacio en disco asignado al usuario");
    case EFBIG:
        return QStringLiteral("el archivo supera el tamaño máximo que admite el disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para escribir en esa carpeta");
    case EROFS:
        return QStringLiteral("la unidad es de solo lectura");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("la carpeta no existe");
    case ENAMETOOLONG:
        return QStringLiteral("el nombre del archivo es demasiado largo");
    case EEXIST:
        return QStringLiteral("el archivo ya existe");
    case EIO:
        return QStringLiteral("error de lectura o escritura en el disco");
    case EISDIR:
        return QStringLiteral("el nombre es el de una carpeta");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace tarvik
