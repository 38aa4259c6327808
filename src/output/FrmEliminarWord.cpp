/*
 * Lets the user pick saved Word merges and deletes the picked ones together with their files.
 * LlenarListaCombinaciones opens the dataset and fills the list with names and, in parallel,
 * record numbers. The form itself deletes nothing: it records whether the user confirmed, and
 * EliminarCombinaciones then works from the list's selection and the same dataset. So the list has
 * to be filled before the form is shown, and the dataset has to be still open on that program when
 * the deletion runs. Files that are kept come back in ArchivosConservados, whose text can be shown
 * to the user.
 */
#include "output/FrmEliminarWord.h"

#include "controls/CodeLists.h"
#include "data/SClientDataSet.h"
#include "output/ArchivoCombinacion.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/db/Field.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

// The dataset gets its connection here but is not opened; the list stays empty until
// LlenarListaCombinaciones runs.
TFrmEliminarWord::TFrmEliminarWord(QWidget* owner, TCustomRemoteServer* connection) : TForm(owner) {
    setObjectName(QStringLiteral("FrmEliminarWord"));
    setWindowFlags(Qt::Dialog);
    CdsCWord = CombinacionesWord(this);
    CdsCWord->setRemoteServer(connection);
    QLC = new TQsListCodigo(this);
    QLC->setObjectName(QStringLiteral("QLC"));
    QLC->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Eliminar"), this));
    layout->addWidget(new QLabel(QStringLiteral("Combinación con Word"), this));
    layout->addWidget(new QLabel(QStringLiteral("Seleccione los documentos a Eliminar :"), this));
    layout->addWidget(QLC);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);
    layout->addLayout(buttons);

    connect(BtnAceptar, &QPushButton::clicked, this,
            [this] { Application::instance().guarded([this] { AceptarClick(); }, this); });
    connect(QLC, &QListWidget::itemDoubleClicked, this,
            [this] { Application::instance().guarded([this] { AceptarClick(); }, this); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { CancelarClick(); });
    DoCreate();
}

// After a "No" the form still closes with accepted() true, so EliminoPlantilla() is the flag to
// test before deleting.
void TFrmEliminarWord::AceptarClick() {
    // Cleared before asking, so an exception out of the question cannot leave an earlier "Yes"
    // standing.
    m_elimino = false;
    m_elimino = MessageBox(QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos "
                                          "Seleccionados?"),
                           Application::instance().Title(), MessageType::Confirmation,
                           Buttons::YesNo()) == DialogButton::Yes;
    m_accepted = true;
    close();
}

void TFrmEliminarWord::CancelarClick() {
    m_elimino = false;
    m_accepted = false;
    close();
}

// Names and numbers are added in the same pass, so entry i of Items and entry i of Codigos
// describe the same merge.
void LlenarListaCombinaciones(SClientDataSet& cdsCWord, TQsListCodigo& lista,
                              const QString& programa) {
    // Closed first so that Open runs the query again with the new FORCWOR value.
    cdsCWord.Close();
    cdsCWord.Params().ParamByName(QStringLiteral("FORCWOR")).setAsString(programa);
    cdsCWord.Open();
    lista.Items().BeginUpdate();
    lista.Items().Clear();
    lista.Codigos().Clear();
    for (cdsCWord.First(); !cdsCWord.Eof(); cdsCWord.Next()) {
        lista.Items().Add(cdsCWord.FieldByName(QStringLiteral("NOM_CWOR"))->AsString().trimmed());
        lista.Codigos().Add(cdsCWord.FieldByName(QStringLiteral("RMT_CWOR"))->AsString());
    }
    lista.Items().EndUpdate();
}

// Gives an empty text when no file was kept. With both reasons present, the two blocks are parted
// by a blank line.
QString ArchivosConservados::mensaje() const {
    QStringList partes;
    if (!enUso.isEmpty()) {
        partes << QStringLiteral("No se eliminaron estos archivos porque otra combinación con "
                                 "Word los usa:\r") +
                      enUso.join(u'\r');
    }
    if (!fueraDeCarpeta.isEmpty()) {
        partes << QStringLiteral("No se eliminaron estos archivos porque están fuera de la "
                                 "carpeta de la combinación con Word:\r") +
                      fueraDeCarpeta.join(u'\r');
    }
    return partes.join(QStringLiteral("\r\r"));
}

ArchivosConservados EliminarCombinaciones(SClientDataSet& cdsCWord, const TQsListCodigo& lista,
                                          const QStringList& carpetasPermitidas) {
    const QString kPlantilla = QStringLiteral("RUT_PLAN");
    const QString kDatos = QStringLiteral("RUT_DATA");
    // Record numbers are collected, not list positions, because deleting rows shifts positions in
    // the dataset. With numbers 4, 7, 9 listed and the first and third selected, this holds 4 and
    // 9.
    QList<int> numeros;
    for (int i = 0; i < lista.count() && i < lista.codigoLines().size(); ++i) {
        if (lista.item(i)->isSelected()) {
            numeros.append(lista.codigoLines().at(i).toInt());
        }
    }
    // The merges that stay, with the files they name: those files stay too.
    struct Restante {
        QString nombre;
        QStringList archivos;
    };
    QList<Restante> restantes;
    // Done before the first deletion. Selected merges are left out, so a template shared only by
    // two selected merges is removed with the first; the second then finds no file and skips it.
    for (cdsCWord.First(); !cdsCWord.Eof(); cdsCWord.Next()) {
        if (!numeros.contains(cdsCWord.FieldByName(QStringLiteral("RMT_CWOR"))->AsInteger())) {
            restantes.append(
                {cdsCWord.FieldByName(QStringLiteral("NOM_CWOR"))->AsString().trimmed(),
                 {cdsCWord.FieldByName(kPlantilla)->AsString().trimmed(),
                  cdsCWord.FieldByName(kDatos)->AsString().trimmed()}});
        }
    }
    // The returned pointer leads into restantes, which must not change from here on.
    const auto usadoPor = [&restantes](const QString& path) -> const Restante* {
        for (const Restante& r : restantes) {
            for (const QString& archivo : r.archivos) {
                if (MismoArchivo(archivo, path)) {
                    return &r;
                }
            }
        }
        return nullptr;
    };

    ArchivosConservados conservados;
    for (int numero : numeros) {
        if (!cdsCWord.Locate(QStringLiteral("RMT_CWOR"), numero)) {
            continue;
        }
        for (const QString& column : {kPlantilla, kDatos}) {
            const QString path = cdsCWord.FieldByName(column)->AsString().trimmed();
            if (path.isEmpty() || !QFile::exists(path)) {
                continue;
            }
            // Checked before the folders, so a file that is both in use and outside them is
            // reported once, as in use.
            if (const Restante* otra = usadoPor(path)) {
                const QString linea = path + QStringLiteral(" (") + otra->nombre + u')';
                if (!conservados.enUso.contains(linea)) {
                    conservados.enUso.append(linea);
                }
            } else if (ArchivoDentroDeCarpetas(path, carpetasPermitidas)) {
                // A stored path is data anyone with the table could have written: only
                // a regular file inside the merge folders is removed.
                QFile::remove(path);
            } else if (!conservados.fueraDeCarpeta.contains(path)) {
                conservados.fueraDeCarpeta.append(path);
            }
        }
        // Comes after both columns are handled, since the paths are read from the current row.
        cdsCWord.Delete();
    }
    return conservados;
}

} // namespace tarvik
