// The generic remote-function call of the ancestor form.
#include "CliAncestro.h"

#include "data/SDCOMConnection.h"

namespace tarvik {

int TFrmCliAncestro::ExecRemoteFunction(SDCOMConnection* DCOMConn, const QString& FunctionName,
                                        const QVariant& pDataIn, QVariant& pDataOut,
                                        QString& pStError) {
    return ExecRemoteFunctionTS(DCOMConn, FunctionName, pDataIn, pDataOut, pStError);
}

int TFrmCliAncestro::ExecRemoteFunctionTS(SDCOMConnection* DCOMConn, const QString& FunctionName,
                                          const QVariant& pDataIn, QVariant& pDataOut,
                                          QString& pStError) {
    // The cast selects the overload that does the work; without it this method would call itself
    // for ever. A null connection stays null and is reported there.
    return ExecRemoteFunctionTS(static_cast<TCustomRemoteServer*>(DCOMConn), FunctionName, pDataIn,
                                pDataOut, pStError);
}

int TFrmCliAncestro::ExecRemoteFunctionTS(TCustomRemoteServer* server, const QString& FunctionName,
                                          const QVariant& pDataIn, QVariant& pDataOut,
                                          QString& pStError) {
    // Both outputs are reset before anything can fail, so no result of an earlier call survives.
    // pDataIn must therefore not be the same variable as pDataOut, or its arguments would be lost
    // here.
    pDataOut = QVariant();
    pStError.clear();
    const auto fail = [&](const QString& reason) {
        if (pStError.trimmed().isEmpty()) {
            QString quoted = FunctionName;
            quoted.replace(u'\'', QStringLiteral("''"));
            // Both values go into one arg call, so a "%2" inside the function name is not taken
            // for a placeholder.
            pStError = QStringLiteral("Error al llamar la función remota '%1'\r\nError: %2")
                           .arg(quoted, reason);
        }
        return 1;
    };
    try {
        if (!server) {
            throw Exception(QStringLiteral("No hay conexión con el servidor de aplicaciones"));
        }
        // The function name leads and the arguments follow: "F" with (1, "a") becomes ("F", 1,
        // "a"). A pDataIn that is no list adds nothing, so the function is called without
        // arguments.
        QVariantList params{FunctionName};
        if (pDataIn.metaType().id() == QMetaType::QVariantList) {
            params.append(pDataIn.toList());
        }
        // The whole parameter list is wrapped as a single first argument; the second slot is read
        // back after the call as the output.
        QVariantList args{QVariant(params), QVariant()};
        const int result = server->GetServer()->invoke(QStringLiteral("Generic"), args).toInt();
        // From here an answer without data is an empty list, whereas a failed call leaves an
        // invalid value. An output of ("", 5, 6) gives an empty error text and the data (5, 6).
        pDataOut = QVariantList();
        const QVariant& output = args.at(1);
        if (output.metaType().id() == QMetaType::QVariantList) {
            const QVariantList items = output.toList();
            if (!items.isEmpty()) {
                pStError = items.at(0).toString();
                pDataOut = items.mid(1);
            }
        }
        return result;
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (...) {
        return fail(QStringLiteral("excepción desconocida"));
    }
}

} // namespace tarvik
