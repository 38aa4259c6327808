/*
 * Builds translation tables from a JSON text and answers look-ups in them. loadDictionaries parses
 * the text and runs CargarDiccionario for each pass, which hands the pairs of that section to add.
 * Both add and find go through lookupKey, so a stored key and a queried text are normalised the
 * same way; changing that on one side alone would make look-ups miss.
 */
#include "LanguageDictionary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace tarvik {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

} // namespace

// Each loop stops where begin meets end, so a text of blanks gives an empty string. For "  ab "
// begin stops at 2 and end at 4, and mid(2, 2) is "ab".
QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString lookupKey(const QString& text) {
    QString key = trimBlanks(text);
    for (QChar& c : key) {
        if (c >= u'a' && c <= u'z') {
            // The difference is 32, so a (97) becomes A (65); " Año " ends as "AñO".
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
    }
    return key;
}

void LanguageDictionary::add(const QString& original, const QString& traducido) {
    // Replacing an entry destroys the old TQLanguage, so a pointer that find returned for that key
    // must not be used afterwards.
    m_entries[lookupKey(original)] = std::make_unique<TQLanguage>(trimBlanks(traducido));
}

const TQLanguage* LanguageDictionary::find(const QString& text) const {
    const QString key = lookupKey(text);
    if (key.isEmpty()) {
        return nullptr;
    }
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : it->second.get();
}

QString sectionName(LngPass pass) {
    switch (pass) {
    case LngPass::Texto:
        return QStringLiteral("texto");
    case LngPass::Campo:
        return QStringLiteral("campo");
    case LngPass::Etiqueta:
        return QStringLiteral("etiqueta");
    }
    return {};
}

void CargarDiccionario(const QJsonObject& root, LanguageDictionary& dictionary, LngPass pass) {
    const QJsonValue section = root.value(sectionName(pass));
    if (!section.isObject()) {
        return;
    }
    const QJsonValue traducciones = section.toObject().value(QStringLiteral("traducciones"));
    if (!traducciones.isArray()) {
        return;
    }
    const QJsonArray entries = traducciones.toArray();
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const QJsonObject object = entry.toObject();
        dictionary.add(object.value(QStringLiteral("original")).toString(),
                       object.value(QStringLiteral("traducido")).toString());
    }
}

LanguageDictionaries loadDictionaries(const QString& jsonText) {
    LanguageDictionaries dictionaries;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(jsonText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return dictionaries;
    }
    const QJsonObject root = document.object();
    CargarDiccionario(root, dictionaries.texto, LngPass::Texto);
    CargarDiccionario(root, dictionaries.etiqueta, LngPass::Etiqueta);
    CargarDiccionario(root, dictionaries.campo, LngPass::Campo);
    return dictionaries;
}

} // namespace tarvik
