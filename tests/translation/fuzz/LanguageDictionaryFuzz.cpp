#include "translation/LanguageDictionary.h"

#include <QString>
#include <cstddef>
#include <cstdint>

using namespace tarvik;

// Any text the translation service sends must load without a crash, and the loaded
// dictionaries must answer look-ups of any text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const LanguageDictionaries dictionaries = loadDictionaries(text);
    for (const LanguageDictionary* dictionary :
         {&dictionaries.texto, &dictionaries.campo, &dictionaries.etiqueta}) {
        if (const TQLanguage* found = dictionary->find(text.left(32))) {
            (void)found->ToJson();
        }
        (void)dictionary->find(text);
    }
    return 0;
}
