/*
 * Prepares a mail merge for Word from the query in gQrPrinc: the user picks fields, writes their
 * columns to a data file, opens a DOCX template and stores the definition as a new record. The
 * buttons keep that order, since template and save stay disabled until the data file step has
 * returned normally, and saving also requires both files on disk. In both field lists, Items holds
 * the labels and Codigos the field names, and the two must stay in step because they are passed on
 * as parallel lists. Both paths are joined from a folder label and a file name edit. Most failures
 * are thrown as exceptions whose text is meant for the user.
 */
#include "output/FrmCrearWord.h"

#include "controls/CodeLists.h"
#include "data/SClientDataSet.h"
#include "framework/dialogs/FrmInfoP50.h"
#include "output/ArchivoCombinacion.h"
#include "output/ListasCampos.h"
#include "output/ObjetosUsuario.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/core/Shell.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/office/ReplacingFile.h"
#include "platform/report/DocxWriter.h"
#include "platform/report/Report.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace tarvik {

namespace {

// The longest field list, path and name that GuardarReporte accepts, counted by QString::size. The
// limits are inclusive: a path of 150 characters passes and one of 151 is refused.
constexpr int kMaxCampos = 255;
constexpr int kMaxRuta = 150;
constexpr int kMaxNombre = 50;

// The object name is set as well, so that the widget can be found by name with findChild.
QPushButton* boton(QWidget* owner, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

TSpeedButton* botonRapido(QWidget* owner, const char* name, const QString& caption,
                          const QString& hint) {
    auto* button = new TSpeedButton(owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    button->setHint(hint);
    return button;
}

QLineEdit* edit(QWidget* owner, const char* name) {
    auto* line = new QLineEdit(owner);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

// Any answer other than Yes counts as a no, so callers can simply return on false.
bool preguntar(const QString& texto) {
    return MessageBox(texto, Application::instance().Title(), MessageType::Confirmation,
                      Buttons::YesNo()) == DialogButton::Yes;
}

// Opens the messages for a data file that cannot be read or written. It ends in a blank line
// because the callers append the detail of the failure.
const QString kErrorArchivo = QStringLiteral(
    "Error Creando el Archivo de Datos. Verifique que el Directorio Exista y que el Nombre "
    "del Archivo este Correcto.\r\r");

} // namespace

// Builds the widgets, then the handlers, then the connection. Folder and default names are not
// filled in here but in FormShow, which is hooked to OnShow.
TFrmCrearWord::TFrmCrearWord(QWidget* owner, TCustomRemoteServer* connection) : TForm(owner) {
    setObjectName(QStringLiteral("FrmCrearWord"));
    setWindowFlags(Qt::Dialog);
    setCaption(QStringLiteral("TarviK - Combinación con Word"));

    CdsCWord = CombinacionesWord(this);
    // A second dataset for the MAX query of MaximoForma, so that looking for a number does not
    // disturb CdsCWord while a record is being added to it.
    CdsTemporal = new SClientDataSet(this);
    CdsTemporal->setObjectName(QStringLiteral("CdsTemporal"));
    CdsTemporal->setProviderName(QStringLiteral("DtsPTemporal"));

    QLCDisp = new TQsListCodigo(this);
    QLCDisp->setObjectName(QStringLiteral("QLCDisp"));
    QLCSele = new TQsListCodigo(this);
    QLCSele->setObjectName(QStringLiteral("QLCSele"));
    // Extended selection lets the ">" and "<" buttons move several fields at once.
    for (TQsListCodigo* list : {QLCDisp, QLCSele}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    EdtNomRepo = edit(this, "EdtNomRepo");
    EdtFileDatos = edit(this, "EdtFileDatos");
    EdtFilePlantilla = edit(this, "EdtFilePlantilla");
    LblDireDatos = new TLabel(this);
    LblDireDatos->setObjectName(QStringLiteral("LblDireDatos"));
    LblDirePlantilla = new TLabel(this);
    LblDirePlantilla->setObjectName(QStringLiteral("LblDirePlantilla"));
    SpeedButton1 = botonRapido(this, "SpeedButton1", QStringLiteral(">"),
                               QStringLiteral("Seleccionar Algunos"));
    SpeedButton2 = botonRapido(this, "SpeedButton2", QStringLiteral(">>"),
                               QStringLiteral("Seleccionar Todos"));
    SpeedButton3 =
        botonRapido(this, "SpeedButton3", QStringLiteral("<"), QStringLiteral("Disponer Algunos"));
    SpeedButton4 =
        botonRapido(this, "SpeedButton4", QStringLiteral("<<"), QStringLiteral("Disponer Todos"));
    SBFileData = botonRapido(this, "SBFileData", QStringLiteral("..."),
                             QStringLiteral("Carpeta del Archivo de Datos"));
    SBFilePlantilla = botonRapido(this, "SBFilePlantilla", QStringLiteral("..."),
                                  QStringLiteral("Carpeta de la Plantilla"));
    BitBtn5 = boton(this, "BitBtn5", QStringLiteral("&Generar"));
    BitBtnCrearP = boton(this, "BitBtnCrearP", QStringLiteral("&Plantilla"));
    BitBtnGuardar = boton(this, "BitBtnGuardar", QStringLiteral("&Guardar"));
    BitBtnGuardar->setToolTip(QStringLiteral("Guardar en el Menú"));
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("&Salir"));
    // Both stay off until BitBtn5Click has dealt with the data file, and GuardarReporte turns them
    // off again after a successful save.
    BitBtnCrearP->setEnabled(false);
    BitBtnGuardar->setEnabled(false);

    auto* layout = new QGridLayout(this);
    auto* moves = new QVBoxLayout;
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) {
        moves->addWidget(button);
    }
    layout->addWidget(new QLabel(QStringLiteral("Campos Disponibles"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Campos Seleccionados"), this), 0, 2);
    layout->addWidget(QLCDisp, 1, 0);
    layout->addLayout(moves, 1, 1);
    layout->addWidget(QLCSele, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Nombre"), this), 2, 0);
    layout->addWidget(EdtNomRepo, 2, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Archivo de Datos"), this), 3, 0);
    layout->addWidget(LblDireDatos, 4, 0, 1, 3);
    layout->addWidget(EdtFileDatos, 5, 0, 1, 2);
    layout->addWidget(SBFileData, 5, 2);
    layout->addWidget(new QLabel(QStringLiteral("Plantilla de Word"), this), 6, 0);
    layout->addWidget(LblDirePlantilla, 7, 0, 1, 3);
    layout->addWidget(EdtFilePlantilla, 8, 0, 1, 2);
    layout->addWidget(SBFilePlantilla, 8, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn5, BitBtnCrearP, BitBtnGuardar, BitBtn2}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons, 9, 0, 1, 3);

    // Qt does not support an exception that leaves a slot, and these handlers throw, so each one
    // connected through this wrapper runs inside the application's guarded call. The handler is
    // captured by copy because the connection outlives this constructor.
    const auto guarded = [this](std::function<void()> handler) {
        return [this, handler] { Application::instance().guarded(handler, this); };
    };
    SpeedButton1->OnClick = [this](QObject*) { MoverCampos(*QLCDisp, *QLCSele, false); };
    SpeedButton2->OnClick = [this](QObject*) { MoverCampos(*QLCDisp, *QLCSele, true); };
    // Passed only on moves out of the selected list, by "<", "<<" and a double click there. It
    // matches two exact names and every text that begins with an ampersand.
    const auto descarta = [](const QString& campo) {
        return campo == u"DtfNmbEmpleado" || campo == u"DtfApeEmpleado" || campo.startsWith(u'&');
    };
    SpeedButton3->OnClick = [this, descarta](QObject*) {
        MoverCampos(*QLCSele, *QLCDisp, false, descarta);
    };
    SpeedButton4->OnClick = [this, descarta](QObject*) {
        MoverCampos(*QLCSele, *QLCDisp, true, descarta);
    };
    connect(QLCDisp, &QListWidget::itemDoubleClicked, this,
            guarded([this] { MoverCampos(*QLCDisp, *QLCSele, false); }));
    connect(QLCSele, &QListWidget::itemDoubleClicked, this,
            guarded([this, descarta] { MoverCampos(*QLCSele, *QLCDisp, false, descarta); }));
    SBFileData->OnClick = [this](QObject*) { SBFileDataClick(); };
    SBFilePlantilla->OnClick = [this](QObject*) { SBFilePlantillaClick(); };
    connect(BitBtn5, &QPushButton::clicked, this, guarded([this] { BitBtn5Click(); }));
    connect(BitBtnCrearP, &QPushButton::clicked, this, guarded([this] { BitBtnCrearPClick(); }));
    connect(BitBtnGuardar, &QPushButton::clicked, this, guarded([this] { GuardarReporte(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    // Both datasets need the connection before their first request, which comes when FormShow or a
    // save uses them.
    CdsCWord->setRemoteServer(connection);
    CdsTemporal->setRemoteServer(connection);
    OnShow = [this](TForm*) { FormShow(); };
    // Called last, when all widgets, handlers and connections are in place.
    DoCreate();
}

TFrmCrearWord::~TFrmCrearWord() = default;

// Joined without a separator, so the folder caption has to end in a slash; elegirCarpeta adds one
// where it is missing. "C:/Datos/" and "carta.txt" give "C:/Datos/carta.txt".
QString TFrmCrearWord::rutaDatos() const {
    return LblDireDatos->Caption() + EdtFileDatos->text();
}

QString TFrmCrearWord::rutaPlantilla() const {
    return LblDirePlantilla->Caption() + EdtFilePlantilla->text();
}

// Starts over: the labels and names of both lists are cleared together, so an earlier selection is
// lost. Without a query both lists stay empty.
void TFrmCrearWord::CargarCampos() {
    QLCSele->Items().Clear();
    QLCSele->Codigos().Clear();
    QLCDisp->Items().Clear();
    QLCDisp->Codigos().Clear();
    if (gQrPrinc) {
        LlenarCamposDisponibles(*QLCDisp, *gQrPrinc, gBoUsuaAudi, true);
    }
}

// The reverse of ListaCamposGenerados: splits a stored field list and looks up the current label
// of each name. It appends without clearing, so the caller passes empty lists. An unknown field,
// or no query at all, throws; the names before it, and the failing one, are then already in
// nombres.
void TFrmCrearWord::GenerarListas(TStrings& nombres, TStrings& etiquetas, const QString& campos) {
    QString resto = campos;
    while (!resto.trimmed().isEmpty()) {
        // "COD,NOM" gives COD and leaves "NOM"; the next turn finds no comma, takes NOM and leaves
        // nothing, which ends the loop. A comma at the very end adds no empty name.
        const qsizetype comma = resto.indexOf(u',');
        const QString nombre = comma < 0 ? resto : resto.left(comma);
        resto = comma < 0 ? QString() : resto.mid(comma + 1);
        nombres.Add(nombre);
        const TField* field = gQrPrinc ? gQrPrinc->FindField(nombre) : nullptr;
        if (field == nullptr) {
            throw Exception(
                QStringLiteral("El campo %1 de la combinación no existe en la consulta actual.")
                    .arg(nombre));
        }
        etiquetas.Add(field->DisplayLabel());
    }
}

// Gathers the header and all rows in memory and writes them in one call at the end, so a stop or a
// failure during the walk happens before the target is written. nombres and etiquetas are
// parallel: entry i of one belongs to entry i of the other. A refusal to overwrite is a normal
// return, while a stop by the user throws EAbort.
void TFrmCrearWord::GenerarArchivoPlano(const QString& archivo, const TStrings& nombres,
                                        const TStrings& etiquetas) {
    if (!gQrPrinc) {
        throw Exception(QStringLiteral("No Ha Sido Asignado SQL Interno."));
    }
    const QString mostrado = QDir::toNativeSeparators(archivo);
    // A stored path is data anyone with the table could have written: the file is only
    // written where deleting a merge may remove it, inside the merge folders.
    if (!RutaEscribibleEnCarpetas(archivo, CarpetasCombinacionPermitidas())) {
        throw Exception(QStringLiteral("El archivo de datos ") + mostrado +
                        QStringLiteral(" está fuera de la carpeta de la combinación con Word; "
                                       "solo se escribe dentro de ella."));
    }
    TDataSet& data = *gQrPrinc;
    // Keeps attached controls from following every row of the walk. Restore below undoes it on
    // each way out, whether by return or by exception.
    data.DisableControls();
    struct Restore {
        TDataSet& data;
        ~Restore() {
            // Enabled first, so what follows the current row sees it again.
            data.EnableControls();
            // A closed dataset cannot be moved. An open one ends on its first row, not on the row
            // that was current before.
            if (data.Active()) {
                data.First();
            }
        }
    } restore{data};
    // Worded once here and appended to the messages of each later way out that reports a failure
    // or a stop.
    const QString sinCambio = ReplacingFile::NotModified(archivo);

    if (QFile::exists(archivo)) {
        if (!preguntar(QStringLiteral("Desea Sobreescribir el Archivo de Datos Existente?\r") +
                       mostrado)) {
            return;
        }
        QFile existing(archivo);
        // Opened before any row is gathered, so an unreadable file is reported at once and not
        // after a long walk.
        if (!existing.open(QIODevice::ReadOnly)) {
            throw Exception(kErrorArchivo + existing.errorString() + QStringLiteral("\r") +
                            sinCambio);
        }
        existing.readAll();
    }

    // The header line carries the labels, while the values below it are found by field name.
    QStringList lines{LineaArchivoPlano(etiquetas.lines())};
    QList<const TField*> columns;
    // Stops at the shorter list, so a name without a label, or a label without a name, gets no
    // column. The fields are looked up once and then read at each row.
    for (int i = 0; i < etiquetas.Count() && i < nombres.Count(); ++i) {
        columns.append(data.FieldByName(nombres[i]));
    }
    bool detenido = false;
    {
        // The block ends the life of the progress form before the message about a stopped process
        // is shown.
        auto progress = std::make_unique<TFrmInfoP50>(this);
        progress->Inicializar(data.RecordCount(), true);
        // Drawing the form for every row costs far more than writing the row: it is
        // brought up to date, and messages let through, at most every 40 ms.
        constexpr qint64 kIntervaloMs = 40;
        QElapsedTimer desde;
        int hechos = 0;
        // The timer restarts after the drawing, so the pause is counted from its end and slow
        // drawing cannot take up all the time. hechos counts the finished rows; actual is the
        // number shown for the current one.
        const auto mostrar = [&](int actual) {
            progress->EmpleadoActualTerminado(hechos);
            progress->NombreItemActual(QStringLiteral("Generando Registros..."), actual);
            progress->MensajeDelProceso(QStringLiteral("Combinación con Word"));
            desde.start();
        };
        data.First();
        while (!data.Eof()) {
            // The timer is invalid until mostrar first starts it, so the form is filled in at the
            // first row without waiting.
            if (!desde.isValid() || desde.elapsed() >= kIntervaloMs) {
                mostrar(hechos + 1);
            }
            // Asked before every row, also between two drawings. The break leaves the rows
            // gathered so far in lines, but the check on detenido below keeps them from being
            // written.
            if (!progress->ContinuarProceso()) {
                detenido = true;
                break;
            }
            QStringList values;
            for (const TField* field : columns) {
                values.append(field->AsString());
            }
            lines.append(LineaArchivoPlano(values));
            data.Next();
            ++hechos;
        }
        // The last rows may fall inside the 40 ms pause, so the final count is drawn once more.
        // With an empty dataset this is the only drawing.
        mostrar(hechos);
        progress->Finalizar();
    }
    if (detenido) {
        // A file with only some of the rows would merge as if it were the whole query.
        ShowMessage(QStringLiteral("Proceso detenido.\r") + sinCambio);
        // Throwing, rather than returning, keeps BitBtn5Click from enabling the template and save
        // buttons after a stop.
        throw EAbort();
    }
    try {
        EscribirArchivoPlano(archivo, lines);
    } catch (const Exception& e) {
        // The reason given by the writer is kept between the general text and the note on the
        // state of the file.
        throw Exception(kErrorArchivo + e.message() + QStringLiteral("\r") + sinCambio);
    }
}

// Creates a blank template when there is none yet and then opens it; an existing template is
// opened as it is. A failure to start the program is only shown in a box and not thrown, so a
// template created here stays on disk.
void TFrmCrearWord::AbrirAplicacionWord(const QString& plantilla) {
    if (!QFile::exists(plantilla)) {
        report::Report empty;
        report::ReportPage* page = empty.addPage(QStringLiteral("Page1"));
        page->setPaperSize(215.9, 279.4);
        page->setMargins(30, 25, 30, 25);
        // The page has to be prepared before the writer can take the prepared report.
        empty.prepareReport();
        report::DocxWriter::write(empty.preparedReport(), plantilla);
    }
    CursorGuard cursor;
    // A word processor set for the installation, else the desktop's application for DOCX.
    const QString procesador =
        TIniFile(ProductFolder::textosIni())
            .ReadString(QStringLiteral("WORD"), QStringLiteral("Procesador"), QString())
            .trimmed();
    // The program and the template are separate list entries, so neither has to be cut out of a
    // single command text.
    const ShellResult result = procesador.isEmpty()
                                   ? shellService().openDocument(plantilla)
                                   : shellService().startProgram({procesador, plantilla});
    if (!result.ok) {
        MessageBox(QStringLiteral("No Fue Posible Abrir la Aplicación Word\rPosiblemente No se "
                                  "encuentra instalado."),
                   Application::instance().Title(), MessageType::Error, Buttons::OK());
    }
}

// The order of the selected list becomes the order of the stored columns. GenerarListas splits at
// commas and does not trim, which is why the names are trimmed here. The commas count towards
// kMaxCampos: three names of 10 characters take 32.
QString TFrmCrearWord::ListaCamposGenerados() const {
    QStringList names;
    for (const QString& name : QLCSele->Codigos().lines()) {
        names.append(name.trimmed());
    }
    return names.join(u',');
}

// The maximum is taken only over the records of the given program, so each program has its own run
// of numbers.
int TFrmCrearWord::MaximoForma(const QString& programa) {
    return SiguienteNumero(
        *CdsTemporal,
        QStringLiteral(
            " SELECT MAX(RMT_CWOR) AS MAXIMO  FROM GN_CWORD  WHERE FOR_CWOR = :FORCWOR "),
        QStringLiteral("FORCWOR"), programa);
}

// All checks come before the dataset is touched, so a refused definition leaves the record set,
// the lists and gBoCreoReporte as they were. Only a failure inside the try block sets the flag to
// false.
void TFrmCrearWord::GuardarReporte() {
    if (!preguntar(QStringLiteral("Desea Guardar Esta Definición de Combinación con Word?"))) {
        return;
    }
    const QString nombre = EdtNomRepo->text().trimmed();
    if (nombre.isEmpty()) {
        throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    }
    if (EdtFileDatos->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nombre Archivo de Datos Inválido."));
    }
    if (EdtFilePlantilla->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nombre Archivo de Plantilla de Word Inválido."));
    }
    const QString datos = rutaDatos().trimmed();
    const QString plantilla = rutaPlantilla().trimmed();
    // isFile is false for a folder, so a path that merely exists is not enough.
    if (!QFileInfo(datos).isFile()) {
        throw Exception(QStringLiteral("Archivo de Datos no Existe o no ha sido Generado."));
    }
    if (!QFileInfo(plantilla).isFile()) {
        throw Exception(
            QStringLiteral("Archivo de Plantilla de Word no Existe o no ha sido Creado."));
    }
    const QString campos = ListaCamposGenerados();
    // Tested here so that the message can say which value is too long before an insert is
    // attempted.
    if (campos.size() > kMaxCampos) {
        throw Exception(QStringLiteral("La lista de campos de la combinación supera los %1 "
                                       "caracteres. Seleccione menos campos.")
                            .arg(kMaxCampos));
    }
    for (const QString& ruta : {datos, plantilla}) {
        if (ruta.size() > kMaxRuta) {
            throw Exception(
                QStringLiteral("La ruta %1 supera los %2 caracteres.").arg(ruta).arg(kMaxRuta));
        }
    }
    if (nombre.size() > kMaxNombre) {
        throw Exception(QStringLiteral("El nombre de la combinación supera los %1 caracteres.")
                            .arg(kMaxNombre));
    }
    try {
        // Closed and opened again so that the parameter takes effect and the dataset holds the
        // records of the current program.
        CdsCWord->Close();
        CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).setAsString(gStNombProg);
        CdsCWord->Open();
        // Read once, ahead of the insert, through the connection of the dataset and not from the
        // local clock.
        const QDateTime hora = FechaServidor(CdsCWord->RemoteServer());
        // The first callback supplies a number and the second fills the record with the number it
        // is handed. The second must use that argument and not ask for a maximum of its own, or
        // the two could differ.
        AgregarConNumeroLibre(
            *CdsCWord, [this] { return MaximoForma(gStNombProg); },
            [&](int numero) {
                const auto set = [this](const char* name, const QVariant& value) {
                    CdsCWord->FieldByName(QString::fromLatin1(name))->setValue(value);
                };
                set("ACT_ESTA", QStringLiteral("A"));
                set("ACT_USUA", gStCodiUsua);
                set("ACT_HORA", hora);
                set("FOR_CWOR", gStNombProg);
                set("RMT_CWOR", numero);
                set("NOM_CWOR", nombre);
                set("RUT_PLAN", plantilla);
                set("RUT_DATA", datos);
                set("CAM_GENE", campos);
            });
        // Reached only after the insert has returned without an exception. With the selection
        // empty and both buttons off, another definition has to start from new fields and a new
        // data file step.
        gBoCreoReporte = true;
        QLCSele->Items().Clear();
        QLCSele->Codigos().Clear();
        BitBtnCrearP->setEnabled(false);
        BitBtnGuardar->setEnabled(false);
    } catch (const Exception& e) {
        // The flag is lowered before the error goes on, so code that reads it after a failed save
        // does not see the true of an earlier one.
        gBoCreoReporte = false;
        throw Exception(QStringLiteral("Ocurrió un error al momento de guardar la plantilla: ") +
                        e.message());
    }
}

void TFrmCrearWord::FormShow() {
    // Blanked first, so that if CarpetaCombinacionWord throws, no folder from an earlier showing
    // is left in the labels.
    LblDireDatos->setCaption(QString());
    LblDirePlantilla->setCaption(QString());
    gStDirectorio = CarpetaCombinacionWord();
    LblDireDatos->setCaption(gStDirectorio);
    LblDirePlantilla->setCaption(gStDirectorio);
    // Looks for a free number for the suggested names only; the number that is stored comes from
    // MaximoForma. With records 1, 2 and 4 the search starts at 4, finds it taken and settles on
    // 5. With a closed dataset it is 1.
    int numero = CdsCWord->Active() ? CdsCWord->RecordCount() + 1 : 1;
    while (CdsCWord->Active() && CdsCWord->Locate(QStringLiteral("RMT_CWOR"), numero)) {
        ++numero;
    }
    const NombresCombinacion nombres = NombresPorDefecto(numero, gStForma);
    EdtNomRepo->setText(nombres.nombre);
    EdtFileDatos->setText(nombres.datos);
    EdtFilePlantilla->setText(nombres.plantilla);
}

// The checks run from the selection to the query and its rows, then to the file name, and the
// first failure ends the step with its own message. The null test on gQrPrinc must come before the
// calls on it.
void TFrmCrearWord::BitBtn5Click() {
    CursorGuard cursor;
    if (QLCSele->Codigos().isEmpty()) {
        throw Exception(QStringLiteral("No Ha Seleccionado ningun Campo."));
    }
    if (!gQrPrinc || !gQrPrinc->Active()) {
        throw Exception(
            QStringLiteral("No Hay Datos Abiertos. Por Favor Abra el Query Haciendo QBE"));
    }
    if (gQrPrinc->IsEmpty()) {
        throw Exception(QStringLiteral("El Query QBE no Tiene Registros. Sin Registros Word no "
                                       "Permite Crear un Combinación."));
    }
    if (EdtFileDatos->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("No Hay Definido Archivo de Datos."));
    }
    // Names first, labels second: the names are used to look up the fields, so swapping the two
    // would search for fields by label.
    GenerarArchivoPlano(rutaDatos(), QLCSele->Codigos(), QLCSele->Items());
    // Also reached when the user kept an existing data file, since that is a normal return; the
    // template and save steps then work with that file.
    BitBtnCrearP->setEnabled(true);
    BitBtnGuardar->setEnabled(true);
}

// An empty file name makes the button do nothing, because the path would otherwise be just the
// folder.
void TFrmCrearWord::BitBtnCrearPClick() {
    if (!EdtFilePlantilla->text().trimmed().isEmpty()) {
        AbrirAplicacionWord(rutaPlantilla().trimmed());
    }
}

// Serves both folder buttons; the label is both the starting folder of the dialog and the place
// for the result.
void TFrmCrearWord::elegirCarpeta(TLabel* label) {
    const std::optional<QString> folder =
        dialogService().selectFolder(QStringLiteral("Seleccione la Carpeta"), label->Caption());
    // A cancelled dialog or an empty answer leaves the label as it was.
    if (folder && !folder->isEmpty()) {
        // rutaDatos and rutaPlantilla add the file name directly, so "C:/Datos" is stored as
        // "C:/Datos/" and a folder that already ends in a slash is kept unchanged. The remembered
        // folder is the caption in this finished form.
        label->setCaption(folder->endsWith(u'/') ? *folder : *folder + u'/');
        RecordarCarpetaElegida(label->Caption());
    }
}

void TFrmCrearWord::SBFileDataClick() {
    elegirCarpeta(LblDireDatos);
}

void TFrmCrearWord::SBFilePlantillaClick() {
    elegirCarpeta(LblDirePlantilla);
}

} // namespace tarvik
