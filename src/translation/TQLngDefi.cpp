/*
 * Walks the components of a form and replaces their captions, hints, list items, report memos and
 * field labels with dictionary texts. DoTranslate loads the dictionaries once and then runs up to
 * three passes over the components: by current text, by field name and by the label set in
 * Controles. A later pass overwrites what an earlier one wrote, so their order decides which
 * translation stays. Components are held as QPointer, because a property setter may run code that
 * destroys others.
 */
#include "TQLngDefi.h"

#include "platform/report/Report.h"
#include "platform/ui/TextProperties.h"

#include <typeinfo>

#include <exception>

namespace tarvik {

TQLngDefi::TQLngDefi(QObject* owner) : QObject(owner), m_controles(this) {}

TQLngDefi::~TQLngDefi() = default;

void TQLngDefi::Translate(QObject* target) {
    DoTranslate(target);
}

void TQLngDefi::DoTranslate(QObject* target) {
    // Returning before the flag is set leaves the dictionaries unloaded, so a text assigned later
    // is still read.
    if (!target || trimBlanks(m_jsonText).isEmpty()) {
        return;
    }
    if (!FBoDiccionarios) {
        LanguageDictionaries loaded = loadDictionaries(m_jsonText);
        FDcTextoPlano = std::move(loaded.texto);
        FDcEtiquetas = std::move(loaded.etiqueta);
        FDcCampos = std::move(loaded.campo);
        // Set even when the text did not parse: loadDictionaries then returns empty dictionaries,
        // and the passes below are skipped on this and later calls.
        FBoDiccionarios = true;
    }
    if (!FDcTextoPlano.isEmpty()) {
        TraducirComponentes(target, FDcTextoPlano, LngPass::Texto);
    }
    if (!FDcCampos.isEmpty()) {
        TraducirComponentes(target, FDcCampos, LngPass::Campo);
    }
    if (!FDcEtiquetas.isEmpty()) {
        TraducirComponentes(target, FDcEtiquetas, LngPass::Etiqueta);
    }
}

TQLngDefi::ControlKeys TQLngDefi::controlKeys(const QObject* component) const {
    ControlKeys keys;
    for (int i = 0; i < m_controles.Count(); ++i) {
        const TQLngGdControlItem& entry = m_controles.Items(i);
        // The caller passes a live component, so an entry whose control was destroyed, and whose
        // QPointer reads null, matches nothing.
        if (!entry.Activo() || entry.Control() != component) {
            continue;
        }
        // With several active entries for one control the last Etiqueta wins, even a blank one,
        // while Strings is replaced just by an entry that has a non-blank line.
        keys.etiqueta = trimBlanks(entry.Etiqueta());
        // trimBlanks also strips the line feeds that join adds, so a list of blank lines counts as
        // no strings.
        if (!trimBlanks(entry.Strings().join(u'\n')).isEmpty()) {
            keys.strings = entry.Strings();
            keys.hasStrings = true;
        }
    }
    return keys;
}

void TQLngDefi::TraducirComponentes(QObject* owner, const LanguageDictionary& dictionary,
                                    LngPass pass) {
    const ComponentList components = ui::components(owner);
    for (const QPointer<QObject>& guarded : components) {
        QObject* component = guarded.data();
        if (!component) {
            continue;
        }
        ControlKeys keys;
        if (pass == LngPass::Etiqueta) {
            keys = controlKeys(component);
        }
        if (pass != LngPass::Campo) {
            // In the label pass one Etiqueta names one text: the caption when it has a
            // translation, else the hint.
            if (std::optional<QString> caption = ui::caption(component)) {
                // The text pass looks up what the component shows now; the label pass looks up the
                // fixed Etiqueta, whatever the caption says.
                const QString& key = pass == LngPass::Texto ? *caption : keys.etiqueta;
                if (const TQLanguage* found = dictionary.find(key)) {
                    ui::setCaption(component, found->TRA_DUCC);
                    if (pass == LngPass::Etiqueta) {
                        // find returns null for an empty key, so the hint below keeps its text.
                        keys.etiqueta.clear();
                    }
                }
            }
            if (std::optional<QString> hint = ui::hint(component)) {
                const QString& key = pass == LngPass::Texto ? *hint : keys.etiqueta;
                if (const TQLanguage* found = dictionary.find(key)) {
                    ui::setHint(component, found->TRA_DUCC);
                }
            }
            if (pass == LngPass::Texto) {
                translateItems(component, dictionary, nullptr);
            } else if (keys.hasStrings) {
                translateItems(component, dictionary, &keys.strings);
            }
        }
        // Exactly a report: a descendant may lay out its texts its own way.
        if (pass == LngPass::Texto &&
            component->metaObject() == &report::Report::staticMetaObject) {
            translateMemos(*static_cast<report::Report*>(component), dictionary);
        }
        if (pass != LngPass::Etiqueta) {
            translateFields(component, components, dictionary, pass);
        }
    }
}

void TQLngDefi::translateItems(QObject* component, const LanguageDictionary& dictionary,
                               const QStringList* keys) {
    // A list that refuses a line must not stop the rest of the form.
    try {
        std::optional<QStringList> items = ui::items(component);
        if (!items) {
            return;
        }
        // Without keys, each line is its own key. With keys, position pairs them: 2 keys against 5
        // items can change items 0 and 1 alone, and a blank key leaves its item as it is.
        const QStringList keyList = keys ? *keys : *items;
        const std::optional<int> itemIndex = ui::itemIndex(component);
        const qsizetype count = std::min(keyList.size(), items->size());
        bool changed = false;
        for (qsizetype i = 0; i < count; ++i) {
            if (const TQLanguage* found = dictionary.find(keyList.at(i))) {
                (*items)[i] = found->TRA_DUCC;
                changed = true;
            }
        }
        if (changed) {
            ui::setItems(component, *items);
        }
        // Replacing the lines can move the selection, so the index read before is put back when it
        // differs.
        if (itemIndex && ui::itemIndex(component) != itemIndex) {
            ui::setItemIndex(component, *itemIndex);
        }
    } catch (const std::exception&) {
    }
}

void TQLngDefi::translateMemos(report::Report& report, const LanguageDictionary& dictionary) {
    for (const std::unique_ptr<report::ReportPage>& page : report.pages()) {
        for (const std::unique_ptr<report::Band>& band : page->bands()) {
            for (const std::unique_ptr<report::ReportObject>& object : band->objects()) {
                // Exactly a memo view, as for the report itself.
                if (typeid(*object) != typeid(report::MemoView)) {
                    continue;
                }
                auto& memo = static_cast<report::MemoView&>(*object);
                // The whole memo is one key. Inner line breaks must match the dictionary's
                // original, since trimming touches just the ends.
                if (const TQLanguage* found = dictionary.find(memo.text())) {
                    memo.setText(found->TRA_DUCC);
                }
            }
        }
    }
}

void TQLngDefi::translateFields(QObject* component, const ComponentList& components,
                                const LanguageDictionary& dictionary, LngPass pass) {
    // Providers name a dataset too, but only to serve it; its labels are not on show.
    if (ui::className(component) == QLatin1String("TDataSetProvider")) {
        return;
    }
    QObject* dataSet = ui::dataSet(component);
    if (!dataSet) {
        return;
    }
    const QList<QObject*> current = ui::fields(dataSet);
    const QList<QPointer<QObject>> fields(current.begin(), current.end());
    for (const QPointer<QObject>& field : fields) {
        if (!field) {
            continue;
        }
        const QString fieldName = ui::fieldName(field);
        // A field's name is not changed by translating, so the field pass finds its entry again on
        // a repeated Translate; the text pass depends on the label now on show.
        const QString key = pass == LngPass::Texto ? ui::displayLabel(field) : fieldName;
        const TQLanguage* found = dictionary.find(key);
        if (!found) {
            continue;
        }
        ui::setDisplayLabel(field, found->TRA_DUCC);
        if (pass != LngPass::Campo) {
            continue;
        }
        const QString fieldKey = lookupKey(fieldName);
        for (const QPointer<QObject>& label : components) {
            if (!label || !ui::isLabel(label)) {
                continue;
            }
            const QObject* focus = ui::focusControl(label);
            if (!focus) {
                continue;
            }
            // Field names are compared in look-up form: when field "Nombre" is translated as
            // "Name", a label whose focus control is bound to "NOMBRE" gets the caption "Name".
            if (std::optional<QString> dataField = ui::dataField(focus);
                dataField && lookupKey(*dataField) == fieldKey) {
                ui::setCaption(label, found->TRA_DUCC);
            }
        }
    }
}

} // namespace tarvik
