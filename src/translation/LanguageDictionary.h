#pragma once

#include "TQLanguage.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <unordered_map>

namespace tarvik {

// Blanks and control characters removed from both ends; other white space (a
// no-break space) is text.
QString trimBlanks(const QString& text);
// The form every look-up compares: trimmed, and the letters a to z upper-cased; any
// other letter keeps its case, so "é" never matches "É".
QString lookupKey(const QString& text);

// A hash map from the look-up key of an original text to its translation. It owns
// its entries; a later entry for the same key replaces (and frees) the earlier one.
class LanguageDictionary {
public:
    void add(const QString& original, const QString& traducido);
    // The translation of text, or null when there is none; an empty key is never
    // looked up.
    const TQLanguage* find(const QString& text) const;
    bool isEmpty() const { return m_entries.empty(); }
    int count() const { return int(m_entries.size()); }

private:
    std::unordered_map<QString, std::unique_ptr<TQLanguage>> m_entries;
};

// The passes of a translation, each with its own dictionary and section of the
// dictionary text.
enum class LngPass : char { Texto = 'T', Campo = 'C', Etiqueta = 'E' };

// The section of a pass: "texto", "campo" or "etiqueta".
QString sectionName(LngPass pass);

// Adds the "traducciones" of the pass's section of root to dictionary, in array order.
// A missing section, a "traducciones" that is not an array, or an element that is not
// an object adds nothing; an "original" or "traducido" that is missing or not a
// string reads as empty.
void CargarDiccionario(const QJsonObject& root, LanguageDictionary& dictionary, LngPass pass);

struct LanguageDictionaries {
    LanguageDictionary texto;
    LanguageDictionary campo;
    LanguageDictionary etiqueta;
};

// Parses a dictionary text. A text that is not a JSON object gives three empty
// dictionaries.
LanguageDictionaries loadDictionaries(const QString& jsonText);

} // namespace tarvik
