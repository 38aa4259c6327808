/*
 * Asks the user what to do with a change the server refused and maps the chosen position back to
 * an action. The captions shown and the actions returned come from the same array, so one index
 * serves both.
 */
#include "ReconcileErrorDialog.h"

#include "platform/core/Application.h"
#include "platform/core/DialogService.h"

#include <array>

namespace tarvik {

namespace {
struct Choice {
    const char16_t* caption;
    TReconcileAction action;
};
// The order here is the order in the dialog. raAbort is not offered as an entry, as it is the
// result of choosing nothing.
constexpr std::array kChoices{
    Choice{u"Omitir", TReconcileAction::raSkip},
    Choice{u"Cancelar el cambio", TReconcileAction::raCancel},
    Choice{u"Corregir", TReconcileAction::raCorrect},
    Choice{u"Refrescar", TReconcileAction::raRefresh},
    Choice{u"Combinar", TReconcileAction::raMerge},
};

QString kindText(TUpdateKind kind) {
    switch (kind) {
    case TUpdateKind::ukInsert:
        return QStringLiteral("Inserción");
    case TUpdateKind::ukDelete:
        return QStringLiteral("Borrado");
    case TUpdateKind::ukModify:
        break;
    }
    return QStringLiteral("Modificación");
}
} // namespace

TReconcileAction HandleReconcileError(TDataSet* dataSet, TUpdateKind updateKind,
                                      const EReconcileError& error) {
    QStringList options;
    for (const Choice& choice : kChoices) {
        options.append(QString::fromUtf16(choice.caption));
    }
    const QString name = dataSet ? dataSet->objectName() : QString();
    // A data set named Clientes gives "Modificación rechazada por el servidor (Clientes):" and the
    // message below it; without a name the parentheses go too. The three texts are put in by one
    // arg call, so a "%1" inside the server's message stays as it is.
    const QString prompt =
        QStringLiteral("%1 rechazada por el servidor%2:\n%3")
            .arg(kindText(updateKind),
                 name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name), error.message());
    const int chosen =
        dialogService().selectOption(Application::instance().Title(), prompt, options, 0);
    // Valid positions are 0 to 4; anything else aborts.
    if (chosen < 0 || chosen >= int(kChoices.size())) {
        return TReconcileAction::raAbort;
    }
    return kChoices[std::size_t(chosen)].action;
}

} // namespace tarvik
