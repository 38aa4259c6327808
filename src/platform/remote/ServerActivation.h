#pragma once

#include "platform/db/IAppServer.h"

#include <QString>
#include <functional>
#include <memory>

namespace tarvik {

// Where a connection component gets its server object from: in-process classes
// registered by class id, and one activator for servers on another computer.
class ServerActivation {
public:
    using Factory = std::function<std::unique_ptr<IAppServer>()>;
    using RemoteActivator = std::function<std::unique_ptr<IAppServer>(
        const QString& computerName, const QString& classId, const QString& progId)>;

    // Class ids are compared without regard to case and braces.
    static void registerInProcess(const QString& classId, Factory factory);
    static void unregisterInProcess(const QString& classId);
    static bool isRegistered(const QString& classId);
    static void setRemoteActivator(RemoteActivator activator);

    // An empty computer name activates the registered in-process class. Throws
    // Exception when the class is not registered or no remote activator is set; the
    // remote activator throws its own failures.
    static std::unique_ptr<IAppServer> activate(const QString& computerName, const QString& classId,
                                                const QString& progId);
};

} // namespace tarvik
