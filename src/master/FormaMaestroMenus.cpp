// The submenus of the tools menu that are built from the program's saved user objects,
// the handlers of their entries and the calls into the host libraries they lead to.
#include "FormaMaestro.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "framework/SessionState.h"
#include "framework/dialogs/ModalForm.h"
#include "notes/TQNotas.h"
#include "output/ArchivoCombinacion.h"
#include "output/FrmCrearWord.h"
#include "output/FrmEditarDRepo.h"
#include "output/FrmEditarWord.h"
#include "output/FrmEliminarDRepo.h"
#include "output/FrmEliminarWord.h"
#include "output/FrmUDRepor.h"
#include "output/ObjetosUsuario.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/core/HostLibraries.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQSDBQbe.h"

#include <QFile>
#include <QLineEdit>
#include <memory>

namespace tarvik {

namespace {

// Indexes into Correo1 as CrearMenuHerramientas fills it. Position 1 is a separator and has no
// constant; position 5 is a separator too, yet it serves as the parent of the rules. Changing the
// order there means changing these numbers.
constexpr int kPosCorreo = 0;
constexpr int kPosReportes = 2;
constexpr int kPosGraficas = 3;
constexpr int kPosWord = 4;
constexpr int kPosReglas = 5;

// Lends the string's own zero-terminated buffer without copying. The pointer holds only while the
// QString lives and is not modified, so the argument must outlast the library call; a temporary
// returned by a function would do so just until the end of the full expression.
const char16_t* utf16(const QString& text) {
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// The main dataset's controls are disabled and its row kept while a user-report form
// works on it; everything comes back however the form ends.
class DatasetEnEspera {
public:
    // Controls are disabled before the cursor moves, so the grid does not follow the jump to the
    // first row. A closed dataset is not moved and gets no bookmark; a null one is ignored
    // throughout.
    explicit DatasetEnEspera(TDataSet* dataSet) : m_dataSet(dataSet) {
        if (m_dataSet) {
            m_dataSet->DisableControls();
            if (m_dataSet->Active()) {
                m_bookmark = m_dataSet->GetBookmark();
                m_dataSet->First();
            }
        }
    }
    ~DatasetEnEspera() {
        if (!m_dataSet) {
            return;
        }
        // The bookmark may have lost its row, or the dataset may have been closed while the form
        // worked. Then the position is left as it is instead of jumping to an invalid mark.
        if (m_dataSet->Active() && m_dataSet->BookmarkValid(m_bookmark)) {
            m_dataSet->GotoBookmark(m_bookmark);
        }
        m_dataSet->FreeBookmark(m_bookmark);
        // Enabled last, after the row is back, so the controls are refreshed once and on the row
        // the user left.
        m_dataSet->EnableControls();
    }
    DatasetEnEspera(const DatasetEnEspera&) = delete;
    DatasetEnEspera& operator=(const DatasetEnEspera&) = delete;

private:
    QPointer<TDataSet> m_dataSet;
    TBookmark m_bookmark;
};

// Frees a form of the module before its owner does, running its OnDestroy.
template <typename Form>
struct FormaTemporal {
    std::unique_ptr<Form> form;
    // The body runs before the unique_ptr member deletes the form, so DoDestroy still finds a
    // complete object. Results must be copied out of the form before the block that holds it ends.
    ~FormaTemporal() {
        if (form) {
            form->DoDestroy();
        }
    }
    Form* operator->() const { return form.get(); }
};

TMenuItem* nuevaEntrada(QObject* owner, const QString& name, const QString& caption) {
    auto* item = new TMenuItem(owner);
    item->setObjectName(name);
    item->setCaption(caption);
    return item;
}

} // namespace

// Recovers the number at the start of an entry's caption, up to the first blank. "12 Ventas" gives
// "12 " and then 12; with a shortcut mark, "1&2 Ventas" gives "1" plus "2", again 12. A caption
// without a blank is read whole. A text that is not a number raises EConvertError through
// toInteger.
int TfrmFormaMaestro::ObtenerCodigoMenu(const QString& caption) {
    const qsizetype blank = caption.indexOf(u' ');
    QString text = (blank < 0 ? caption : caption.left(blank + 1)).trimmed();
    const qsizetype amp = text.indexOf(u'&');
    if (amp >= 0) {
        text = text.left(amp).trimmed() + text.mid(amp + 1).trimmed();
    }
    return toInteger(text);
}

// Loads a host library on first use and keeps it in the handle given by the caller, so later calls
// return the same one. When loading fails the handle stays empty, the caller's text replaces the
// loader's error, and the next call tries again.
HostLibrary& TfrmFormaMaestro::libreria(std::unique_ptr<HostLibrary>& handle, const char* file,
                                        const QString& missing) {
    if (!handle) {
        try {
            handle = std::make_unique<HostLibrary>(QString::fromLatin1(file));
        } catch (const EHostLibrary&) {
            throw Exception(missing);
        }
    }
    return *handle;
}

// Gives the three tool buttons their handlers and adds the report generator at the top of the file
// menu. It is meant to run once per form: a second call would insert another GenerarReportes1
// entry.
void TfrmFormaMaestro::conectarMenusTablas() {
    const auto guarded = [this](void (TfrmFormaMaestro::*handler)()) {
        // The sender is generic because the same wrapper serves speed buttons and menu items,
        // whose handlers receive different types.
        return [this, handler](auto* sender) {
            Application::instance().guarded([this, handler] { (this->*handler)(); }, sender);
        };
    };
    SpdBttnGraph->OnClick = guarded(&TfrmFormaMaestro::SpdBttnGraphClick);
    SpdBttnReportes->OnClick = guarded(&TfrmFormaMaestro::SpdBttnReportesClick);
    SpBAyuda->OnClick = guarded(&TfrmFormaMaestro::SpBAyudaClick);
    GenerarReportes1 =
        nuevaEntrada(this, QStringLiteral("GenerarReportes1"), QStringLiteral("Generar Reportes"));
    GenerarReportes1->OnClick = guarded(&TfrmFormaMaestro::GenerarReportes1Click);
    mnuArchivo->Insert(0, GenerarReportes1);
}

void TfrmFormaMaestro::conectarEntradasHerramientas() {
    const auto set = [this](TMenuItem* item, void (TfrmFormaMaestro::*handler)()) {
        item->OnClick = [this, handler](TMenuItem* sender) {
            Application::instance().guarded([this, handler] { (this->*handler)(); }, sender);
        };
    };
    set(Correo1->Items(kPosCorreo), &TfrmFormaMaestro::Correo2Click);
    // Two rows for each submenu, delete first and edit second; the loop takes the child index from
    // this order. The insert entries are absent since fixedEntries has already tied them to their
    // buttons.
    const std::pair<int, void (TfrmFormaMaestro::*)()> handlers[] = {
        {kPosReportes, &TfrmFormaMaestro::EliminarReportesDinamicos1Click},
        {kPosReportes, &TfrmFormaMaestro::EditarReporteDinamicos1Click},
        {kPosGraficas, &TfrmFormaMaestro::Eliminar2Click},
        {kPosGraficas, &TfrmFormaMaestro::EditarGraficaDinamicaClick},
        {kPosWord, &TfrmFormaMaestro::EliminarCombinacionWord1Click},
        {kPosWord, &TfrmFormaMaestro::EditarCombinacionWord1Click},
    };
    // Under each submenu: 0 insert (the tool button), 1 delete, 2 edit.
    for (std::size_t i = 0; i < std::size(handlers); ++i) {
        set(Correo1->Items(handlers[i].first)->Items(1 + int(i % 2)), handlers[i].second);
    }
}

// Rebuilds one submenu from scratch: the three fixed entries, then a separator and one entry for
// each saved object of the current program. The query must take the program through the named
// parameter, and the callback gives each object's entry its action. Since Clear removes the fixed
// entries as well, their handlers are assigned again here.
template <typename Handler>
void TfrmFormaMaestro::cargarMenu(int position, const QString& sql, const QString& parameter,
                                  const QString& prefix, Handler saved) {
    CursorGuard cursor(Cursor::Default);
    TMenuItem* menu = Correo1->Items(position);
    menu->Clear();
    const auto entry = [&](const char* suffix, const QString& caption,
                           void (TfrmFormaMaestro::*handler)()) {
        TMenuItem* item = nuevaEntrada(this, prefix + QLatin1String(suffix), caption);
        if (handler) {
            item->OnClick = [this, handler](TMenuItem* sender) {
                Application::instance().guarded([this, handler] { (this->*handler)(); }, sender);
            };
        }
        menu->Add(item);
    };
    // Left null for a position other than the three below; entry then adds the item without an
    // action.
    void (TfrmFormaMaestro::*insertar)() = nullptr;
    void (TfrmFormaMaestro::*eliminar)() = nullptr;
    void (TfrmFormaMaestro::*editar)() = nullptr;
    if (position == kPosReportes) {
        insertar = &TfrmFormaMaestro::SpdBttnReportesClick;
        eliminar = &TfrmFormaMaestro::EliminarReportesDinamicos1Click;
        editar = &TfrmFormaMaestro::EditarReporteDinamicos1Click;
    } else if (position == kPosGraficas) {
        insertar = &TfrmFormaMaestro::SpdBttnGraphClick;
        eliminar = &TfrmFormaMaestro::Eliminar2Click;
        editar = &TfrmFormaMaestro::EditarGraficaDinamicaClick;
    } else if (position == kPosWord) {
        insertar = &TfrmFormaMaestro::SpBAyudaClick;
        eliminar = &TfrmFormaMaestro::EliminarCombinacionWord1Click;
        editar = &TfrmFormaMaestro::EditarCombinacionWord1Click;
    }
    // These three come first and in this order, which matches the layout that fixedEntries
    // creates.
    entry("Insertar", QStringLiteral("&Insertar"), insertar);
    entry("Eliminar", QStringLiteral("&Eliminar"), eliminar);
    entry("Editar", QStringLiteral("E&ditar"), editar);

    // The shared dataset is closed before its provider, text and parameter change. The parameter
    // can be set only after the text that declares it.
    CdsTemporal->Close();
    CdsTemporal->setProviderName(QStringLiteral("DtsPTemporal"));
    CdsTemporal->SetCommandText(sql);
    CdsTemporal->Params().ParamByName(parameter).setAsString(session().gStPrograma);
    CdsTemporal->Open();
    // No saved objects: the submenu ends after the fixed entries, without a dangling separator.
    if (CdsTemporal->RecordCount() <= 0) {
        return;
    }
    menu->Add(nuevaEntrada(this, prefix + QStringLiteral("Linea"), QStringLiteral("-")));
    // The columns share the program column's suffix: P_FOR_DREP -> RMT_DREP, NOM_DREP.
    const QString suffix = parameter.mid(6);
    const QString numberColumn = QStringLiteral("RMT_") + suffix;
    const QString nameColumn = QStringLiteral("NOM_") + suffix;
    int row = 0;
    for (CdsTemporal->First(); !CdsTemporal->Eof(); CdsTemporal->Next()) {
        const int number = CdsTemporal->FieldByName(numberColumn)->AsInteger();
        const QString name = CdsTemporal->FieldByName(nameColumn)->AsString().trimmed();
        // The object name counts rows from 1, while the caption carries the number stored in the
        // table. A click identifies the object through the caption, so the row counter must not be
        // used for that.
        TMenuItem* item =
            nuevaEntrada(this, prefix + QString::number(++row), CaptionObjetoUsuario(number, name));
        saved(item);
        menu->Add(item);
    }
}

void TfrmFormaMaestro::CargarMenuReportes() {
    // The program name is compared without regard to case here; the graphs and Word queries below
    // compare it as stored.
    cargarMenu(
        kPosReportes,
        QStringLiteral(" SELECT * FROM GN_DREPO  WHERE UPPER(FOR_DREP) = UPPER(:P_FOR_DREP) "),
        QStringLiteral("P_FOR_DREP"), QStringLiteral("MnuHerrReportes"), [this](TMenuItem* item) {
            // The inner lambda captures the sender because the click handler reads the report's
            // number from its caption.
            item->OnClick = [this](TMenuItem* sender) {
                Application::instance().guarded([this, sender] { ClickReporteDinamico(sender); },
                                                sender);
            };
        });
}

void TfrmFormaMaestro::CargarMenuGraficas() {
    cargarMenu(
        kPosGraficas, QStringLiteral(" SELECT * FROM GN_DGRAF  WHERE FOR_DGRA = :P_FOR_DGRA "),
        QStringLiteral("P_FOR_DGRA"), QStringLiteral("MnuHerrGraficas"), [this](TMenuItem* item) {
            item->OnClick = [this](TMenuItem* sender) {
                Application::instance().guarded([this, sender] { ClickGraficaDinamica(sender); },
                                                sender);
            };
        });
}

void TfrmFormaMaestro::CargarMenuWord() {
    cargarMenu(kPosWord, QStringLiteral(" SELECT * FROM GN_CWORD  WHERE FOR_CWOR = :P_FOR_CWOR "),
               QStringLiteral("P_FOR_CWOR"), QStringLiteral("MnuHerrWord"),
               [this](TMenuItem* item) {
                   item->OnClick = [this](TMenuItem* sender) {
                       Application::instance().guarded(
                           [this, sender] { ClickCombinacionWord(sender); }, sender);
                   };
               });
}

void TfrmFormaMaestro::CargarMenuReglas() {
    CursorGuard cursor(Cursor::Default);
    // The rules hang under the line at position 5; they have no action in this system.
    TMenuItem* menu = Correo1->Items(kPosReglas);
    // Removes the rules of the previous load before adding the fixed entries, so repeated calls do
    // not pile up entries.
    menu->Clear();
    menu->Add(
        nuevaEntrada(this, QStringLiteral("MnuHerrReglasInsertar"), QStringLiteral("&Insertar")));
    menu->Add(
        nuevaEntrada(this, QStringLiteral("MnuHerrReglasEliminar"), QStringLiteral("&Eliminar")));
    menu->Add(nuevaEntrada(this, QStringLiteral("MnuHerrReglasEditar"), QStringLiteral("E&ditar")));
    CdsTemporal->Close();
    CdsTemporal->setProviderName(QStringLiteral("DtsPTemporal"));
    // A count comes first, so that a program without rules ends here and gets neither the
    // separator nor the second query. A null count is treated as zero.
    CdsTemporal->SetCommandText(
        QStringLiteral(" SELECT COUNT(*) AS CONTEO FROM GN_REGLA  WHERE FOR_REGL = :P_FOR_REGL "));
    CdsTemporal->Params()
        .ParamByName(QStringLiteral("P_FOR_REGL"))
        .setAsString(session().gStPrograma);
    CdsTemporal->Open();
    const TField* conteo = CdsTemporal->FieldByName(QStringLiteral("CONTEO"));
    const int count = conteo->IsNull() ? 0 : conteo->AsInteger();
    CdsTemporal->Close();
    if (count <= 0) {
        return;
    }
    CdsTemporal->SetCommandText(
        QStringLiteral(" SELECT * FROM GN_REGLA  WHERE FOR_REGL = :P_FOR_REGL "));
    // The command text has just been replaced, so the parameter is given its value again before
    // opening.
    CdsTemporal->Params()
        .ParamByName(QStringLiteral("P_FOR_REGL"))
        .setAsString(session().gStPrograma);
    CdsTemporal->Open();
    menu->Add(nuevaEntrada(this, QStringLiteral("MnuHerrReglasLinea"), QStringLiteral("-")));
    int row = 0;
    for (CdsTemporal->First(); !CdsTemporal->Eof(); CdsTemporal->Next()) {
        menu->Add(nuevaEntrada(
            this, QStringLiteral("MnuHerrReglas%1").arg(++row),
            CaptionObjetoUsuario(
                CdsTemporal->FieldByName(QStringLiteral("RMT_REGL"))->AsInteger(),
                CdsTemporal->FieldByName(QStringLiteral("NOM_REGL"))->AsString().trimmed())));
    }
}

// ---- host libraries --------------------------------------------------------------

void TfrmFormaMaestro::GenerarReportes1Click() {
    // Loading stays outside the try, so a library that cannot be loaded is reported to the user,
    // while a missing entry point is passed over in silence.
    HostLibrary& library = libreria(
        gHQVeManRepo, TARVIK_QVEMANREPO_FILE,
        QStringLiteral("No se ha sido posible cargar la librería de Reportes: QVeManRepo.dll."));
    CursorGuard cursor(Cursor::Default);
    try {
        library.entry<int32_t()>("MostrarPantalla")();
    } catch (const EHostLibrary&) {
        // An entry the library lacks is skipped.
    }
}

void TfrmFormaMaestro::SpdBttnCorreoClick() {
    HostLibrary& library = libreria(
        gHQVeCorreo, TARVIK_QVECORREO_FILE,
        QStringLiteral("No se ha sido posible cargar la librería de Correos: QVeCorreo.dll."));
    auto* data = qobject_cast<TClientDataSet*>(dtsFrm->DataSet());
    // Kept in a local variable because the library receives a pointer into it, which must stay
    // valid for the whole call. Without a client dataset the library gets a null server and an
    // empty query.
    const QString query = data ? data->CommandText() : QString();
    const SessionState& s = session();
    try {
        // The TF types are pointers to functions, while entry expects the function type itself,
        // hence remove_pointer_t. The other calls into the libraries follow the same pattern.
        library.entry<std::remove_pointer_t<TFGenerarCorreo>>("FGenerarCorreo")(
            TarvikWindow(winId()), data ? data->RemoteServer() : nullptr, utf16(s.gStPrograma),
            utf16(s.gStUsuario), utf16(s.gStPassWord), utf16(query));
    } catch (const EHostLibrary&) {
    }
}

void TfrmFormaMaestro::Correo2Click() {
    SpdBttnCorreoClick();
}

namespace {
const QString kSinGraficas =
    QStringLiteral("No se ha sido posible cargar la librería Gráficos: QVerGrafica.dll.");
}

void TfrmFormaMaestro::SpdBttnGraphClick() {
    HostLibrary& library = libreria(gHQVerGrafica, TARVIK_QVERGRAFICA_FILE, kSinGraficas);
    try {
        library.entry<std::remove_pointer_t<TFGenerarGrafica>>("FGenerarGrafica")(
            TarvikWindow(winId()), DCOMCnction, mainDataSet(), utf16(session().gStPrograma),
            utf16(session().gStUsuario));
    } catch (const EHostLibrary&) {
    }
    // The submenu is reloaded after every call, since no result of the library is looked at to
    // tell whether a graph was saved. Editing and deleting do the same.
    CargarMenuGraficas();
}

void TfrmFormaMaestro::EditarGraficaDinamicaClick() {
    HostLibrary& library = libreria(gHQVerGrafica, TARVIK_QVERGRAFICA_FILE, kSinGraficas);
    try {
        library.entry<std::remove_pointer_t<TFEditarGraficaDinamica>>("FEditarGraficaDinamica")(
            TarvikWindow(winId()), DCOMCnction, utf16(session().gStPrograma));
    } catch (const EHostLibrary&) {
    }
    CargarMenuGraficas();
}

void TfrmFormaMaestro::Eliminar2Click() {
    HostLibrary& library = libreria(gHQVerGrafica, TARVIK_QVERGRAFICA_FILE, kSinGraficas);
    try {
        library.entry<std::remove_pointer_t<TFEliminarGraficaDinamica>>("FEliminarGraficaDinamica")(
            TarvikWindow(winId()), DCOMCnction, utf16(session().gStPrograma));
    } catch (const EHostLibrary&) {
    }
    CargarMenuGraficas();
}

void TfrmFormaMaestro::ClickGraficaDinamica(TMenuItem* sender) {
    // The caption is read before the library is loaded, so an entry without a number fails at
    // once. The library takes the number as 16 bits, which sets the upper bound at 32767.
    const qint16 number = qint16(ObtenerCodigoMenu(sender->Caption()));
    HostLibrary& library = libreria(gHQVerGrafica, TARVIK_QVERGRAFICA_FILE, kSinGraficas);
    try {
        library.entry<std::remove_pointer_t<TFAbrirGraficaDinamica>>("FAbrirGraficaDinamica")(
            TarvikWindow(winId()), DCOMCnction, number, utf16(session().gStPrograma),
            mainDataSet());
    } catch (const EHostLibrary&) {
    }
}

// ---- user reports ----------------------------------------------------------------

void TfrmFormaMaestro::SpdBttnReportesClick() {
    const SessionState& s = session();
    TDataSet* data = DBQbe1->Dataset();
    // Copied from the form inside the block, because the form no longer exists when the menu is
    // reloaded.
    bool creo = false;
    {
        FormaTemporal<TFrmUDRepor> form{std::make_unique<TFrmUDRepor>(this)};
        CursorGuard cursor(Cursor::Default);
        // Declared after the form and therefore released before it: the dataset gets its row and
        // its controls back while the form is still there. The reload comes after both.
        DatasetEnEspera wait(data);
        form->IniciarReporteDinamico(DCOMCnction, qint16(Application::instance().Tag()),
                                     s.gStPrograma, s.gStUsuario, NotasTarvik->TituloForma(),
                                     s.gBoAuditor, data);
        // The fields are loaded from the same dataset that was just handed to
        // IniciarReporteDinamico, which wait has already placed on its first row.
        form->CargarCampos(data);
        ShowModal(*form.form);
        creo = form->CreoReporte();
    }
    if (creo) {
        CargarMenuReportes();
    }
}

// Runs a saved report without showing its form. The form serves as the engine: it is started with
// the same data as for a new report, opens the report by its number and is freed at the end of the
// method, after its preview, if there is one, has been taken over.
void TfrmFormaMaestro::ClickReporteDinamico(TMenuItem* sender) {
    const int number = ObtenerCodigoMenu(sender->Caption());
    const SessionState& s = session();
    TDataSet* data = DBQbe1->Dataset();
    CursorGuard cursor(Cursor::SQLWait);
    FormaTemporal<TFrmUDRepor> form{std::make_unique<TFrmUDRepor>(this)};
    DatasetEnEspera wait(data);
    form->IniciarReporteDinamico(DCOMCnction, qint16(Application::instance().Tag()), s.gStPrograma,
                                 s.gStUsuario, NotasTarvik->TituloForma(), s.gBoAuditor, data);
    form->AbrirReporteDinamico(qint16(number));
    // The preview outlives the form that ran the report; a new parent hides a widget,
    // so it is shown again once it belongs to the master form.
    if (QWidget* preview = form->frxRptDesign->releasePreview()) {
        // Passing the window flags keeps the preview a window of its own; setParent without them
        // would turn it into a child drawn inside the master form. From here on the master form
        // owns it.
        preview->setParent(this, preview->windowFlags());
        preview->show();
    }
}

void TfrmFormaMaestro::EliminarReportesDinamicos1Click() {
    bool eliminado = false;
    {
        FormaTemporal<TFrmEliminarDRepo> form{std::make_unique<TFrmEliminarDRepo>(this)};
        // The last argument is an output: the submenu is reloaded only if the form sets it to
        // true.
        form->EliminarReporteDinamico(DCOMCnction, session().gStPrograma,
                                      NotasTarvik->TituloForma(), eliminado);
    }
    if (eliminado) {
        CargarMenuReportes();
    }
}

void TfrmFormaMaestro::EditarReporteDinamicos1Click() {
    {
        FormaTemporal<TFrmEditarDRepo> form{std::make_unique<TFrmEditarDRepo>(this)};
        form->EditarReporteDinamico(DCOMCnction, dtsFrm->DataSet(),
                                    qint16(Application::instance().Tag()), session().gStPrograma,
                                    session().gStUsuario, NotasTarvik->TituloForma());
    }
    // The edit form hands back no result, so the menu is reloaded in every case, once the form has
    // been freed.
    CargarMenuReportes();
}

// ---- Word merges -----------------------------------------------------------------

namespace {

// Shared set-up for creating a merge and for running a saved one, so both start from the same
// state. The caller receives ownership and wraps the form in FormaTemporal, which runs DoDestroy
// before it is freed.
std::unique_ptr<TFrmCrearWord> prepararCrearWord(TfrmFormaMaestro& master) {
    const SessionState& s = session();
    auto form = std::make_unique<TFrmCrearWord>(&master, master.DCOMCnction);
    form->gStCodiUsua = s.gStUsuario;
    form->gStNombProg = s.gStPrograma;
    form->gBoUsuaAudi = s.gBoAuditor;
    form->gStForma = master.objectName();
    form->gQrPrinc = master.dtsFrm->DataSet();
    // Starts as false so that closing the dialog without creating anything leaves the Word submenu
    // as it is.
    form->gBoCreoReporte = false;
    // The dataset is closed and reopened around the change of parameter, so its rows belong to the
    // current program and not to an earlier value.
    form->CdsCWord->Close();
    form->CdsCWord->Params().ParamByName(QStringLiteral("FORCWOR")).setAsString(s.gStPrograma);
    form->CdsCWord->Open();
    form->CargarCampos();
    form->setCaption(QStringLiteral("TarviK - ") + Application::instance().Title());
    return form;
}

} // namespace

void TfrmFormaMaestro::SpBAyudaClick() {
    bool creo = false;
    {
        CursorGuard cursor(Cursor::Default);
        FormaTemporal<TFrmCrearWord> form{prepararCrearWord(*this)};
        ShowModal(*form.form);
        // Read before the block ends; the submenu is then rebuilt with the dialog gone and the
        // cursor guard released.
        creo = form->gBoCreoReporte;
    }
    if (creo) {
        CargarMenuWord();
    }
}

// Opens a saved merge without showing the form: it finds the row by the number in the caption,
// checks the two files, has the data file generated and then opens the template. The order
// matters, since the template is opened after the data has been generated.
void TfrmFormaMaestro::ClickCombinacionWord(TMenuItem* sender) {
    CursorGuard cursor(Cursor::Default);
    try {
        const int number = ObtenerCodigoMenu(sender->Caption());
        FormaTemporal<TFrmCrearWord> form{prepararCrearWord(*this)};
        SClientDataSet& cds = *form->CdsCWord;
        // The menu may be older than the table. If the merge has been deleted since the menu was
        // built, the click ends without a message.
        if (!cds.Locate(QStringLiteral("RMT_CWOR"), number)) {
            return;
        }
        const QString plantilla = cds.FieldByName(QStringLiteral("RUT_PLAN"))->AsString().trimmed();
        const QString datos = cds.FieldByName(QStringLiteral("RUT_DATA"))->AsString().trimmed();
        // Both paths are tested before GenerarArchivoPlano is called, so a missing template stops
        // the merge before its data is generated.
        if (!QFile::exists(plantilla)) {
            throw Exception(QStringLiteral("Archivo de Plantilla de Word ") + plantilla +
                            QStringLiteral(" no Encontrato."));
        }
        if (!QFile::exists(datos)) {
            throw Exception(QStringLiteral("Archivo de Datos para Combinación ") + datos +
                            QStringLiteral(" no Encontrato."));
        }
        TStringList nombres;
        TStringList etiquetas;
        form->GenerarListas(nombres, etiquetas,
                            cds.FieldByName(QStringLiteral("CAM_GENE"))->AsString().trimmed());
        form->GenerarArchivoPlano(datos, nombres, etiquetas);
        form->AbrirAplicacionWord(plantilla);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Se produjo un error durante la apertura de la "
                                       "combinación de correspondencia: ") +
                        e.message());
    }
}

// Deletes saved merges in two stages: the dialog collects the user's choice, and
// EliminarCombinaciones acts on it after the dialog has been accepted with something marked.
// Cancelling changes nothing and skips the reload.
void TfrmFormaMaestro::EliminarCombinacionWord1Click() {
    bool rebuild = false;
    // Held outside the try so that it outlives the form. It stays empty unless the deletion ran,
    // and then no message appears at the end.
    ArchivosConservados dejados;
    try {
        FormaTemporal<TFrmEliminarWord> form{std::make_unique<TFrmEliminarWord>(this, DCOMCnction)};
        LlenarListaCombinaciones(*form->CdsCWord, *form->QLC, session().gStPrograma);
        form->setCaption(QStringLiteral("TarviK - ") + Application::instance().Title());
        ShowModal(*form.form);
        if (form->accepted() && form->EliminoPlantilla()) {
            dejados =
                EliminarCombinaciones(*form->CdsCWord, *form->QLC, CarpetasCombinacionPermitidas());
            rebuild = true;
        }
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Se produjo un error durante la eliminación de la "
                                       "combinación de correspondencia: ") +
                        e.message());
    }
    // Outside the try, so an error while rebuilding the menu is not reported as a failed deletion.
    // The notice about kept files comes last, when the menu already shows the new state.
    if (rebuild) {
        CargarMenuWord();
    }
    if (!dejados.isEmpty()) {
        ShowMessage(dejados.mensaje());
    }
}

void TfrmFormaMaestro::EditarCombinacionWord1Click() {
    try {
        FormaTemporal<TFrmEditarWord> form{std::make_unique<TFrmEditarWord>(this, DCOMCnction)};
        // Stays false while the code clears the fields and fills the list, and turns true just
        // before the dialog is shown, so the form can tell these changes from the user's own.
        form->gBoEnabled = false;
        form->EdtNomRepo->clear();
        form->EdtFileDatos->clear();
        form->EdtFilePlantilla->clear();
        LlenarListaCombinaciones(*form->CdsCWord, *form->QLC, session().gStPrograma);
        form->setCaption(QStringLiteral("TarviK - ") + Application::instance().Title());
        form->gBoEnabled = true;
        ShowModal(*form.form);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        // The menu is reloaded on an error as well, because changes made in the dialog before the
        // failure may already be stored. It happens before the throw, which would otherwise skip
        // it. An EAbort leaves without a reload.
        CargarMenuWord();
        throw Exception(QStringLiteral("Se produjo un error durante la apertura de la "
                                       "combinación de correspondencia: ") +
                        e.message());
    }
    CargarMenuWord();
}

} // namespace tarvik
