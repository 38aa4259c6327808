#pragma once

#include "platform/db/IAppServer.h"

#include <QDateTime>
#include <QVariant>

namespace tarvik::appserver {

// The application server's contract as one typed interface: the late-bound methods
// with their by-reference arguments, and the provider operations of IAppServer.
// invoke() maps a method name (compared without regard to case) onto these.
class AppServerContract : public IAppServer {
public:
    // Params: [login item, user, password, type letter, company, program, local IP,
    // protocol]. Writes the login answer into data (16 items) and a refusal into msg.
    // Returns 1 refused, 2 accepted only with a launch hand-off, 0 accepted.
    virtual int ProgramLogin(QVariant& params, QVariant& data, QVariant& msg) = 0;
    // Records the client's protocol and computer; allowed before the login.
    virtual void Set_Appserver(QVariant& protocol, QVariant& computer) = 0;
    // [company code]; 0 selects all companies.
    virtual void AsignaEmpresa(QVariant& company) = 0;
    virtual QDateTime BuscarFechaServidor() = 0;
    // [statement] or [statement, user, date-time, state], each optionally followed by
    // an array of [name, value] pairs that bind the statement's other :NAME
    // parameters; returns 1 with msg on failure (nothing changed), 0 with the
    // affected row count in result.
    virtual int EjecutarSQL(QVariant& sql, QVariant& result, QVariant& msg) = 0;
    // [function name, arguments...]; output = [error text, results...].
    virtual int Generic(QVariant& params, QVariant& output) = 0;
    virtual void ActualizarSalidas(QVariant& program) = 0;

    QVariant invoke(const QString& method, QVariantList& args) override;
};

} // namespace tarvik::appserver
