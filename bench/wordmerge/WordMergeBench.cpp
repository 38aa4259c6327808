// Writes the Word merge's data file of many rows through the merge form, with its progress
// form on screen, and the same lines from the same fields with a bare loop, in the same
// run. Prints both times, their ratio and the merge's rows per second.
//   bench_wordmerge [rows]

#include "output/ArchivoCombinacion.h"
#include "output/FrmCrearWord.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tarvik;

namespace {

constexpr int kFields = 5;

void fill(TClientDataSet& data, int rows) {
    for (int i = 1; i <= kFields; ++i) {
        data.FieldDefs().Add(QStringLiteral("CAMPO%1").arg(i), TFieldType::ftString, 40);
    }
    data.CreateDataSet();
    for (int r = 0; r < rows; ++r) {
        data.Append();
        for (int i = 0; i < kFields; ++i) {
            data.Fields()[i]->setValue(QStringLiteral("valor %1 de la fila %2").arg(i).arg(r));
        }
        data.Post();
    }
    data.First();
}

// The same lines with nothing but the dataset and a file.
void bare(TClientDataSet& data, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QByteArray out("\xEF\xBB\xBF");
    for (data.First(); !data.Eof(); data.Next()) {
        QString line;
        for (int i = 0; i < kFields; ++i) {
            line += data.Fields()[i]->AsString();
            line += u'\t';
        }
        out += line.toUtf8();
        out += "\r\n";
    }
    file.write(out);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(100, std::atoi(argv[1])) : 150000;
    QTemporaryDir folder;
    RecordarCarpetaElegida(folder.path() + u'/');
    TClientDataSet data;
    fill(data, rows);

    QElapsedTimer clock;
    clock.start();
    bare(data, QDir(folder.path()).filePath(QStringLiteral("bare.txt")));
    const double bareSeconds = clock.nsecsElapsed() / 1e9;

    TFrmCrearWord form(nullptr, nullptr);
    form.gQrPrinc = &data;
    TStringList names;
    TStringList labels;
    for (int i = 0; i < kFields; ++i) {
        names.Add(data.Fields()[i]->FieldName());
        labels.Add(data.Fields()[i]->DisplayLabel());
    }
    clock.restart();
    form.GenerarArchivoPlano(QDir(folder.path()).filePath(QStringLiteral("merge.txt")), names,
                             labels);
    const double mergeSeconds = clock.nsecsElapsed() / 1e9;
    std::printf("%d rows: bare loop %.3f s, merge %.3f s (%.0f rows/s), ratio %.2f (target <= "
                "4: the progress form is made and drawn, every 40 ms)\n",
                rows, bareSeconds, mergeSeconds, rows / std::max(mergeSeconds, 1e-9),
                mergeSeconds / std::max(bareSeconds, 1e-9));
    return 0;
}
