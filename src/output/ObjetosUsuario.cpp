/*
 * Saves rows under the next free number without reserving it: the row is sent, and when the server
 * refuses it the number is asked for again to see whether it was taken meanwhile. The other
 * functions read the server's clock, work out the highest number plus one and build a menu
 * caption.
 */
#include "output/ObjetosUsuario.h"

#include "data/SClientDataSet.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/RemoteServer.h"

namespace tarvik {

namespace {
constexpr int kIntentos = 20;
}

// A missing connection and a connection without a server raise the same error. An answer that is
// no date gives an invalid QDateTime.
QDateTime FechaServidor(TCustomRemoteServer* connection) {
    IAppServer* server = connection ? connection->GetServer() : nullptr;
    if (server == nullptr) {
        throw EDatabaseError(QStringLiteral("No se ha asignado el servidor remoto"));
    }
    QVariantList args;
    return server->invoke(QStringLiteral("BuscarFechaServidor"), args).toDateTime();
}

// Closes temporal and replaces its provider, statement and parameter, so it cannot be the dataset
// receiving the row. The statement must return a column MAXIMO: null gives 1, 7 gives 8.
int SiguienteNumero(SClientDataSet& temporal, const QString& sql, const QString& parameter,
                    const QString& programa) {
    temporal.Close();
    temporal.setProviderName(QStringLiteral("DtsPTemporal"));
    temporal.SetCommandText(sql);
    temporal.Params().ParamByName(parameter).setAsString(programa);
    temporal.Open();
    const TField* maximo = temporal.FieldByName(QStringLiteral("MAXIMO"));
    const int result = maximo->IsNull() ? 1 : maximo->AsInteger() + 1;
    temporal.Close();
    return result;
}

int AgregarConNumeroLibre(SClientDataSet& dataSet, const std::function<int()>& siguiente,
                          const std::function<void(int numero)>& fill) {
    const bool autoApply = dataSet.AutoApply();
    QString refusal;
    // Keeps Post from sending the row, so that ApplyUpdates below does it and its error count can
    // be tested.
    dataSet.setAutoApply(false);
    // A refusal is read here, never shown: the number is retried or the message raised.
    EventHook<TClientDataSet*, const EReconcileError&, TUpdateKind, TReconcileAction&> hook(
        dataSet.OnReconcileError,
        [&refusal](const auto&, TClientDataSet*, const EReconcileError& error, TUpdateKind,
                   TReconcileAction& action) {
            refusal = error.message();
            action = TReconcileAction::raCancel;
        });
    struct Restore {
        SClientDataSet& dataSet;
        bool autoApply;
        ~Restore() { dataSet.setAutoApply(autoApply); }
    } restore{dataSet, autoApply};

    int numero = siguiente();
    for (int intento = 0; intento < kIntentos; ++intento) {
        refusal.clear();
        dataSet.Append();
        try {
            fill(numero);
            dataSet.Post();
        } catch (...) {
            dataSet.Cancel();
            throw;
        }
        if (dataSet.ApplyUpdates(0) == 0) {
            return numero;
        }
        dataSet.CancelUpdates();
        // Someone else saved this number meanwhile: take the next free one.
        const int libre = siguiente();
        // Refused with 5: if the next number is still 5, the number was not the cause and the
        // server's message is raised; if it is 6, the row is tried again with 6.
        if (libre <= numero) {
            throw EDatabaseError(refusal);
        }
        numero = libre;
    }
    throw EDatabaseError(refusal);
}

// The "&" makes the first digit the menu's access key.
QString CaptionObjetoUsuario(int numero, const QString& nombre) {
    return u'&' + QString::number(numero) + u' ' + nombre;
}

} // namespace tarvik
