#pragma once

#include "platform/core/Exception.h"
#include "platform/db/DataPacket.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace tarvik {

// A failure reported by the application server: the message the user sees, the
// database engine's own text and the statement that failed, kept apart.
struct ServerError {
    QString message;
    QString engineMessage;
    QString statement;
};

class EServerError : public EDatabaseError {
public:
    explicit EServerError(ServerError error)
        : EDatabaseError(error.message), m_error(std::move(error)) {}
    const ServerError& error() const { return m_error; }

private:
    ServerError m_error;
};

// The dispatch interface of a remote data module, as a connection component exposes
// it: named providers, and methods called by name with every argument by reference.
// The in-process server and the network client both implement it.
class IAppServer {
public:
    virtual ~IAppServer() = default;

    // Runs the command text on the provider with the given parameter values.
    // Throws EServerError.
    virtual DataPacket AS_GetRecords(const QString& provider, const QString& commandText,
                                     const ParamList& params) = 0;

    // Resolves a delta on the provider's table, in one transaction: either every row
    // goes in, or nothing does and the failing rows come back (at most maxErrors + 1
    // of them are collected; -1 collects all). Throws EServerError for failures that
    // are not about one row (unknown provider, no session).
    virtual ApplyResult AS_ApplyUpdates(const QString& provider, const Delta& delta,
                                        int maxErrors) = 0;

    virtual QStringList AS_GetProviderNames() = 0;

    // Late-bound call. The method may write back into args (by-reference arguments);
    // the return value is its result, invalid for a method without one. An unknown
    // method name throws EServerError.
    virtual QVariant invoke(const QString& method, QVariantList& args) = 0;

    // Asks, from any thread, that the call running now end as soon as it can; it then
    // fails with EServerError. Does nothing where a call cannot be cut short.
    virtual void cancelCall() {}
};

} // namespace tarvik
