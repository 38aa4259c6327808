/*
 * Edits the name and the two file paths of saved Word merges. Picking a list entry splits each
 * stored path into a folder label and a file name edit; accepting joins the parts again and posts
 * the row. QLC's items and codes must run in parallel, with RMT_CWOR as the code, because both
 * steps find the row through the selected index. gBoEnabled separates texts set by the form from
 * the user's own typing, so that only the latter enables the update button.
 */
#include "output/FrmEditarWord.h"

#include "controls/CodeLists.h"
#include "data/SClientDataSet.h"
#include "output/ArchivoCombinacion.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvik {

TFrmEditarWord::TFrmEditarWord(QWidget* owner, TCustomRemoteServer* connection) : TForm(owner) {
    setObjectName(QStringLiteral("FrmEditarWord"));
    setWindowFlags(Qt::Dialog);
    CdsCWord = CombinacionesWord(this);
    CdsCWord->setRemoteServer(connection);
    QLC = new TQsListCodigo(this);
    QLC->setObjectName(QStringLiteral("QLC"));
    const auto edit = [this](const char* name) {
        auto* line = new QLineEdit(this);
        line->setObjectName(QString::fromLatin1(name));
        // textChanged is also emitted by setText, not just by typing, which is why cambio has to
        // check gBoEnabled.
        connect(line, &QLineEdit::textChanged, this, [this] { cambio(); });
        return line;
    };
    EdtNomRepo = edit("EdtNomRepo");
    EdtFileDatos = edit("EdtFileDatos");
    EdtFilePlantilla = edit("EdtFilePlantilla");
    LblDireDatos = new TLabel(this);
    LblDireDatos->setObjectName(QStringLiteral("LblDireDatos"));
    LblDirePlantilla = new TLabel(this);
    LblDirePlantilla->setObjectName(QStringLiteral("LblDirePlantilla"));
    SBFileData = new TSpeedButton(this);
    SBFileData->setObjectName(QStringLiteral("SBFileData"));
    SBFileData->setCaption(QStringLiteral("..."));
    SBFilePlantilla = new TSpeedButton(this);
    SBFilePlantilla->setObjectName(QStringLiteral("SBFilePlantilla"));
    SBFilePlantilla->setCaption(QStringLiteral("..."));
    BitBtnAceptar = new QPushButton(QStringLiteral("&Actualizar"), this);
    BitBtnAceptar->setObjectName(QStringLiteral("BitBtnAceptar"));
    BitBtnAceptar->setEnabled(false);
    BitBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BitBtnCancelar->setObjectName(QStringLiteral("BitBtnCancelar"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Editar"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Combinación con Word"), this), 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Seleccione el Documento a Editar :"), this), 1, 0,
                      1, 2);
    layout->addWidget(QLC, 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Nuevo Nombre Reporte"), this), 3, 0);
    layout->addWidget(EdtNomRepo, 3, 1);
    layout->addWidget(LblDireDatos, 4, 0, 1, 2);
    layout->addWidget(EdtFileDatos, 5, 0);
    layout->addWidget(SBFileData, 5, 1);
    layout->addWidget(LblDirePlantilla, 6, 0, 1, 2);
    layout->addWidget(EdtFilePlantilla, 7, 0);
    layout->addWidget(SBFilePlantilla, 7, 1);
    layout->addWidget(BitBtnAceptar, 8, 0);
    layout->addWidget(BitBtnCancelar, 8, 1);

    QLC->OnClick = [this](QObject*) { QLCClick(); };
    SBFileData->OnClick = [this](QObject*) { elegirCarpeta(LblDireDatos); };
    SBFilePlantilla->OnClick = [this](QObject*) { elegirCarpeta(LblDirePlantilla); };
    connect(BitBtnAceptar, &QPushButton::clicked, this,
            [this] { Application::instance().guarded([this] { BitBtnAceptarClick(); }, this); });
    // Closing is enough to cancel, because typed values reach the dataset only in
    // BitBtnAceptarClick.
    connect(BitBtnCancelar, &QPushButton::clicked, this, &QWidget::close);
    DoCreate();
}

void TFrmEditarWord::cambio() {
    // The flag starts out false, so text typed before a merge has been picked does not enable the
    // button.
    if (gBoEnabled) {
        BitBtnAceptar->setEnabled(true);
    }
}

void TFrmEditarWord::elegirCarpeta(TLabel* label) {
    const std::optional<QString> folder =
        dialogService().selectFolder(QStringLiteral("Seleccione la Carpeta"), label->Caption());
    // A cancelled or empty choice keeps the old folder.
    if (folder && !folder->isEmpty()) {
        // The caption must end in a slash because the file name is later appended as is: "/datos"
        // becomes "/datos/", and with "clientes.txt" the stored path is "/datos/clientes.txt".
        label->setCaption(folder->endsWith(u'/') ? *folder : *folder + u'/');
        RecordarCarpetaElegida(label->Caption());
        // A new caption does not pass through the edits' textChanged, so the change is announced
        // here.
        cambio();
    }
}

void TFrmEditarWord::QLCClick() {
    const int index = QLC->ItemIndex();
    if (index < 0 || index >= QLC->Codigos().Count()) {
        return;
    }
    // Off while the edits are filled, or each setText below would count as a change by the user.
    // It goes back on once the entry is shown.
    gBoEnabled = false;
    EdtNomRepo->setText(QLC->Items()[index]);
    if (CdsCWord->Locate(QStringLiteral("RMT_CWOR"), QLC->Codigos()[index].toInt())) {
        const QString datos =
            CdsCWord->FieldByName(QStringLiteral("RUT_DATA"))->AsString().trimmed();
        const QString plantilla =
            CdsCWord->FieldByName(QStringLiteral("RUT_PLAN"))->AsString().trimmed();
        LblDireDatos->setCaption(CarpetaDe(datos));
        EdtFileDatos->setText(NombreArchivoDe(datos));
        LblDirePlantilla->setCaption(CarpetaDe(plantilla));
        EdtFilePlantilla->setText(NombreArchivoDe(plantilla));
    }
    gBoEnabled = true;
}

void TFrmEditarWord::BitBtnAceptarClick() {
    const int index = QLC->ItemIndex();
    if (index < 0 || index >= QLC->Codigos().Count()) {
        return;
    }
    // Disables the update button on leaving the method for as long as active is true, which covers
    // a refusal in the question below. The typed texts stay in place, and the next change enables
    // the button again.
    struct Disable {
        QPushButton* button;
        bool active = true;
        ~Disable() {
            if (active) {
                button->setEnabled(false);
            }
        }
    } disable{BitBtnAceptar};
    if (MessageBox(QStringLiteral("Esta Seguro Desea Cambiar la Información de la Combinación "
                                  "con Word?"),
                   Application::instance().Title(), MessageType::Confirmation,
                   Buttons::YesNo()) != DialogButton::Yes) {
        return;
    }
    // After a yes the guard is switched off, so a failed check or post leaves the button enabled
    // and the user can correct the value and retry.
    disable.active = false;
    // The three checks come before Edit, so a refused value leaves the row untouched.
    if (EdtNomRepo->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    }
    if (EdtFileDatos->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nombre Archivo de Datos Inválido."));
    }
    if (EdtFilePlantilla->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nombre Archivo de Plantilla de Word Inválido."));
    }
    // The row is located again by the selected code, so the edit does not depend on where the
    // cursor was left.
    if (CdsCWord->Locate(QStringLiteral("RMT_CWOR"), QLC->Codigos()[index].toInt())) {
        CdsCWord->Edit();
        CdsCWord->FieldByName(QStringLiteral("NOM_CWOR"))->setAsString(EdtNomRepo->text());
        CdsCWord->FieldByName(QStringLiteral("RUT_DATA"))
            ->setAsString(LblDireDatos->Caption() + EdtFileDatos->text());
        CdsCWord->FieldByName(QStringLiteral("RUT_PLAN"))
            ->setAsString(LblDirePlantilla->Caption() + EdtFilePlantilla->text());
        // Cancel takes the dataset out of edit mode before the error goes on to the guarded
        // caller.
        try {
            CdsCWord->Post();
        } catch (...) {
            CdsCWord->Cancel();
            throw;
        }
        // Done only after the post succeeds, so the list does not show a name that the dataset
        // refused.
        QLC->Items().setStrings(index, EdtNomRepo->text());
    }
    // The row now matches the edits, so the button waits for the next change.
    BitBtnAceptar->setEnabled(false);
}

} // namespace tarvik
