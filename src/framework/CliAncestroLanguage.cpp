// The bridge of the ancestor form to the interface translation.
#include "CliAncestro.h"

#include "platform/db/ClientDataSet.h"
#include "platform/ui/DataModule.h"
#include "platform/ui/TextProperties.h"
#include "translation/TQLngDefi.h"
#include "translation/client/ULMABClientLibrary.h"

namespace tarvik {

namespace {
// The name under which the shared translation component is looked up in the component registry,
// both for loading its dictionary and for translating.
const QString kTraductor = QStringLiteral("QLngDefiTarvik");

// The translation components of the form, in component order, that are exactly of
// the translation class (a subclass has a dictionary of its own making). The registered
// one is left out: it has had its turn, and a text translated twice may change again.
QList<TQLngDefi*> ownTranslators(QObject* form, const TQLngDefi* registered) {
    QList<TQLngDefi*> result;
    for (const QPointer<QObject>& component : ui::components(form)) {
        // The QPointer is empty when its component has been destroyed. Comparing meta-objects
        // demands the exact class, which qobject_cast would not, and it also makes the static_cast
        // below valid.
        if (component && component != registered &&
            component->metaObject() == &TQLngDefi::staticMetaObject) {
            result.append(static_cast<TQLngDefi*>(component.data()));
        }
    }
    return result;
}
} // namespace

// Finds the user's language and the service address with two queries on the same scratch dataset,
// then asks the service for the program's dictionary. Whatever pCdsTemporal had open is closed and
// its command text replaced, so the caller must not need either afterwards.
void TFrmCliAncestro::InicLanguage(TClientDataSet* pCdsTemporal, const QString& gStCodiUsua,
                                   const QString& gStNombProg) {
    if (!pCdsTemporal) {
        return;
    }
    pCdsTemporal->Close();
    pCdsTemporal->SetCommandText(QStringLiteral("SELECT COD_LANG\r\nFROM GN_USUAR\r\n"
                                                "WHERE UPPER(COD_USUA) = :PST_COD_USUA"));
    // Only the column is upper-cased in the query, so the user code has to arrive in upper case to
    // match.
    pCdsTemporal->Params().ParamByName(QStringLiteral("PST_COD_USUA")).setAsString(gStCodiUsua);
    pCdsTemporal->Open();
    // No row for the user counts as language 0, which ends the method below without calling the
    // service.
    const qint16 language =
        pCdsTemporal->IsEmpty()
            ? qint16(0)
            : qint16(pCdsTemporal->FieldByName(QStringLiteral("COD_LANG"))->AsInteger());
    pCdsTemporal->Close();

    pCdsTemporal->SetCommandText(QStringLiteral("SELECT WES_URLU\r\nFROM GN_WEBSE\r\n"
                                                "WHERE UPPER(TIP_SERV) = :PST_TIP_SERV"));
    pCdsTemporal->Params()
        .ParamByName(QStringLiteral("PST_TIP_SERV"))
        .setAsString(QStringLiteral("EML"));
    pCdsTemporal->Open();
    QString address;
    // Takes the first row whose address is not blank; later rows are not read.
    for (pCdsTemporal->First(); !pCdsTemporal->Eof(); pCdsTemporal->Next()) {
        const QString url =
            pCdsTemporal->FieldByName(QStringLiteral("WES_URLU"))->AsString().trimmed();
        if (!url.isEmpty()) {
            address = url;
            break;
        }
    }
    pCdsTemporal->Close();

    if (language <= 0 || address.isEmpty()) {
        return;
    }
    auto* registered = gLsComponentes ? gLsComponentes->ItemByName<TQLngDefi>(kTraductor) : nullptr;
    TULMABClientObject client;
    client.URL = address;
    // The queries stay outside this block on purpose of the contract: their errors reach the
    // caller, while those raised from here on are swallowed.
    try {
        QVariant answer;
        QString error;
        if (client.Especificacion(QVariantList{QVariant::fromValue(language), gStNombProg}, answer,
                                  error) != 0) {
            return;
        }
        // An answer that is no list, or an empty one, becomes an empty text here rather than an
        // error.
        const QString json = answer.toList().value(0).toString();
        if (!registered) {
            return;
        }
        registered->setJsonText(json);
        // The form's own components receive the same text as the registered one, and only when a
        // registered one exists.
        for (TQLngDefi* translator : ownTranslators(this, registered)) {
            translator->setJsonText(json);
        }
    } catch (const std::exception&) {
        // An unreachable service leaves the forms in their own language.
    }
}

// The registered component goes first, then the form's own. The own ones are taken from this form,
// not from target, so they also apply to another form or a data module passed in. Without a
// registered component the filter excludes nothing and the own ones still run.
void TFrmCliAncestro::translateWith(QObject* target) {
    auto* registered = gLsComponentes ? gLsComponentes->ItemByName<TQLngDefi>(kTraductor) : nullptr;
    if (registered) {
        registered->Translate(target);
    }
    for (TQLngDefi* translator : ownTranslators(this, registered)) {
        translator->Translate(target);
    }
}

void TFrmCliAncestro::Traducir(TForm* aForm) {
    translateWith(aForm);
}

void TFrmCliAncestro::Traducir(TDataModule* aDataModule) {
    translateWith(aDataModule);
}

} // namespace tarvik
