#pragma once

#include "LanguageDictionary.h"
#include "TQLngCollection.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace tarvik {

namespace report {
class Report;
} // namespace report

// Translates the texts of the components of a form or data module from a JSON
// dictionary text (sections "texto", "campo" and "etiqueta", each with an array
// "traducciones" of {"original", "traducido"}). The dictionaries are built on the
// first Translate with a dictionary text and kept for the component's life: a
// dictionary text assigned later is stored but not read.
//
// Texts are reached through the property mapping of platform/ui/TextProperties.h, so
// any QObject tree can be translated.
class TQLngDefi : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString JsonText READ JsonText WRITE setJsonText)

public:
    explicit TQLngDefi(QObject* owner = nullptr);
    ~TQLngDefi() override;

    const QString& JsonText() const { return m_jsonText; }
    // Stores the text and nothing else.
    void setJsonText(const QString& text) { m_jsonText = text; }

    TQLngGdControlList& Controles() { return m_controles; }
    const TQLngGdControlList& Controles() const { return m_controles; }

    // Translates the components of target (a form or a data module), not target
    // itself. Errors of a component's property setters reach the caller, except while
    // translating list items.
    void Translate(QObject* target);

private:
    struct ControlKeys {
        QString etiqueta;
        QStringList strings;
        bool hasStrings = false;
    };
    using ComponentList = QList<QPointer<QObject>>;

    void DoTranslate(QObject* target);
    void TraducirComponentes(QObject* owner, const LanguageDictionary& dictionary, LngPass pass);
    ControlKeys controlKeys(const QObject* component) const;
    static void translateItems(QObject* component, const LanguageDictionary& dictionary,
                               const QStringList* keys);
    static void translateMemos(report::Report& report, const LanguageDictionary& dictionary);
    static void translateFields(QObject* component, const ComponentList& components,
                                const LanguageDictionary& dictionary, LngPass pass);

    QString m_jsonText;
    TQLngGdControlList m_controles;
    LanguageDictionary FDcTextoPlano;
    LanguageDictionary FDcCampos;
    LanguageDictionary FDcEtiquetas;
    bool FBoDiccionarios = false;
};

} // namespace tarvik
