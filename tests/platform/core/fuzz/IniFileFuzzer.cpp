#include "IniFileFuzz.h"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// One folder for the whole run; each input is written over the same file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir folder;
    const QString disagreement = tarvik::readUntrustedIni(
        folder.filePath(QStringLiteral("fuzz.ini")),
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!disagreement.isEmpty()) {
        std::fprintf(stderr, "%s\n", disagreement.toLocal8Bit().constData());
        std::abort();
    }
    return 0;
}
