/*
 * Keeps one table for the whole process, from class id to factory, plus a single activator for
 * other computers, all under one mutex. Registration and lookup bring ids to the same form first.
 * activate copies what it needs under the lock and runs it after letting go.
 */
#include "ServerActivation.h"

#include <QHash>
#include <QMutex>

namespace tarvik {

namespace {
struct Registry {
    QMutex mutex;
    QHash<QString, ServerActivation::Factory> factories;
    ServerActivation::RemoteActivator remote;
};

Registry& registry() {
    // Built on first use, so classes can register from static initializers in other source files
    // whatever their order.
    static Registry instance;
    return instance;
}

QString normalized(const QString& classId) {
    QString id = classId.trimmed().toUpper();
    // Braces go only as a pair: " {ab-1} " becomes "AB-1", while "{ab-1" keeps its brace.
    if (id.startsWith(u'{') && id.endsWith(u'}')) {
        id = id.mid(1, id.size() - 2);
    }
    return id;
}
} // namespace

void ServerActivation::registerInProcess(const QString& classId, Factory factory) {
    QMutexLocker lock(&registry().mutex);
    // Registering an id again replaces its earlier factory.
    registry().factories.insert(normalized(classId), std::move(factory));
}

void ServerActivation::unregisterInProcess(const QString& classId) {
    QMutexLocker lock(&registry().mutex);
    registry().factories.remove(normalized(classId));
}

bool ServerActivation::isRegistered(const QString& classId) {
    QMutexLocker lock(&registry().mutex);
    return registry().factories.contains(normalized(classId));
}

void ServerActivation::setRemoteActivator(RemoteActivator activator) {
    QMutexLocker lock(&registry().mutex);
    registry().remote = std::move(activator);
}

std::unique_ptr<IAppServer> ServerActivation::activate(const QString& computerName,
                                                       const QString& classId,
                                                       const QString& progId) {
    Factory factory;
    RemoteActivator remote;
    {
        QMutexLocker lock(&registry().mutex);
        factory = registry().factories.value(normalized(classId));
        remote = registry().remote;
    }
    // With a computer name the in-process table plays no part, and the activator gets the class id
    // as the caller wrote it.
    if (!computerName.trimmed().isEmpty()) {
        if (!remote) {
            throw Exception(QStringLiteral("No hay activación remota disponible para %1 en %2")
                                .arg(progId, computerName));
        }
        return remote(computerName.trimmed(), classId, progId);
    }
    // An unknown id gave an empty function in the lookup above.
    if (!factory) {
        throw Exception(QStringLiteral("Clase no registrada: %1 %2").arg(progId, classId));
    }
    return factory();
}

} // namespace tarvik
