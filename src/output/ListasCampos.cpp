/*
 * Fills and moves entries between field lists in which row n of Items, the label, belongs to row n
 * of Codigos, the field name. Both functions change the two sides together, because a row number
 * is all that links them.
 */
#include "output/ListasCampos.h"

#include "controls/CodeLists.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QSet>

namespace tarvik {

void MoverCampos(TQsListCodigo& origen, TQsListCodigo& destino, bool todos,
                 const std::function<bool(const QString& campo)>& descarta) {
    // Row numbers are gathered before anything is added or deleted, so the later changes cannot
    // disturb the selection test.
    QList<int> filas;
    for (int i = 0; i < origen.count(); ++i) {
        if (todos || origen.item(i)->isSelected()) {
            filas.append(i);
        }
    }
    if (filas.isEmpty()) {
        return;
    }
    destino.Items().BeginUpdate();
    origen.Items().BeginUpdate();
    for (int i : filas) {
        // A row with no field name is passed on with an empty one, which keeps the destination's
        // two sides in step.
        const QString campo = i < origen.Codigos().Count() ? origen.Codigos()[i] : QString();
        if (descarta && descarta(campo)) {
            continue;
        }
        destino.Items().Add(origen.Items()[i]);
        destino.Codigos().Add(campo);
    }
    // Deletes from the bottom up: with rows 1 and 3 chosen, deleting 1 first would turn row 3 into
    // row 2.
    for (auto it = filas.crbegin(); it != filas.crend(); ++it) {
        origen.Items().Delete(*it);
        if (*it < origen.Codigos().Count()) {
            origen.Codigos().Delete(*it);
        }
    }
    origen.Items().EndUpdate();
    destino.Items().EndUpdate();
    origen.clearSelection();
}

void LlenarCamposDisponibles(TQsListCodigo& lista, const TDataSet& dataSet, bool auditor,
                             bool incluirOcultos) {
    static const QSet<QString> kAuditoria{QStringLiteral("COD_EMPR"), QStringLiteral("ACT_USUA"),
                                          QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA")};
    lista.Items().BeginUpdate();
    lista.Items().Clear();
    lista.Codigos().Clear();
    for (const TField* field : dataSet.Fields()) {
        const QString name = field->FieldName().trimmed().toUpper();
        if (name == u"CAS_CONT" || (!incluirOcultos && !field->Visible()) ||
            (!auditor && kAuditoria.contains(name))) {
            continue;
        }
        lista.Codigos().Add(field->FieldName());
        lista.Items().Add(field->DisplayLabel());
    }
    lista.Items().EndUpdate();
}

} // namespace tarvik
