/*
 * Shows the document-interface log, with a grid, a record panel, a document button and a printed
 * report. The constructor binds the shared data module to the form's connection and builds the
 * controls; FormCreate later adds the session values. A change of company looks up that company's
 * service address, which the document button checks for availability before it fetches the current
 * row's document. The report button prepares the log report and shows it in a preview. Both click
 * handlers run inside the application's guard, so their exceptions are handled there.
 */
#include "FrmGnRexan.h"

#include "DocumentFetch.h"
#include "DtmGnRexan.h"
#include "LogReport.h"
#include "output/ReportDBDataSet.h"

#include "controls/QNavegador.h"
#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "framework/SessionState.h"
#include "framework/dialogs/RptPreview.h"
#include "loginterface/docservices/MTOMClientLibrary.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQSDBQbe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// The title and form name are given both to the inherited notes object and to the notes button, so
// the two refer to the same form.
const QString kTitulo = QStringLiteral("Log Interface Documental Velmira/Zelna");
const QString kForma = QStringLiteral("FrmGnRexan");

// An edit is 22 high in a row of 26, which leaves the 4 used as vertical spacing in both grids.
constexpr int kRow = 26;
constexpr int kEditHeight = 22;

struct PanelEdit {
    const char* field;
    const char* caption;
    int column; // left or right half of the panel, or of the group box's three
    int row;
    int width;
    bool rightToLeft = false;
};

} // namespace

TFrmGnRexan::TFrmGnRexan(TDtmGnRexan& dataModule, QWidget* parent)
    : TfrmFormaMaestro(parent), m_dataModule(dataModule) {
    setObjectName(kForma);
    setCaption(kTitulo);
    // The connection comes first: both datasets of the data module need it before they can be
    // opened.
    m_dataModule.setRemoteServer(DCOMCnction);
    dtsFrm->setDataSet(m_dataModule.SClntDtStGnRexan);
    NotasTarvik->setTituloForma(kTitulo);
    NotasTarvik->setForma(kForma);
    buildButtons();
    buildGridColumns();
    buildRecordPanel();
    // The report reads the company row from the form's own dataset, which the data module cannot
    // reach by itself.
    m_dataModule.frxDBDGnEmpre->setDataSet(CdsGnEmpre);
    // The button and the menu entry share this handler. It passes on the sender, so the guard
    // knows which control an exception came from.
    const auto preview = [this](QObject* sender) {
        Application::instance().guarded([this] { spbPreviewClick(); }, sender);
    };
    spbPreview->OnClick = preview;
    // The menu entry hands over a TMenuItem pointer, hence the small wrapper around the shared
    // handler.
    Imprimir3->OnClick = [preview](TMenuItem* sender) { preview(sender); };
}

// Defined here, where the document folder and the service proxy are complete types, as their
// owning pointers need for deletion.
TFrmGnRexan::~TFrmGnRexan() = default;

void TFrmGnRexan::buildButtons() {
    auto* row = qobject_cast<QHBoxLayout*>(pnlBotones->layout());
    SpdBttnPreview = new TSpeedButton(pnlBotones);
    SpdBttnPreview->setObjectName(QStringLiteral("SpdBttnPreview"));
    SpdBttnPreview->setFlat(true);
    SpdBttnPreview->setCaption(QStringLiteral("Visualizar"));
    SpdBttnPreview->setHint(QStringLiteral("Visualizar el documento del registro"));
    SpdBttnPreview->setFixedHeight(28);
    SpdBttnPreview->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this] { SpdBttnPreviewClick(); }, sender);
    };
    QNotas1 = new TQNotas(pnlBotones);
    QNotas1->setObjectName(QStringLiteral("QNotas1"));
    QNotas1->setTituloForma(kTitulo);
    QNotas1->setForma(kForma);
    QNotas1->setCampo(QStringLiteral("RMT_LOGE"));
    QNotas1->setServidor(DCOMCnction);
    QNotas1->setDataSet(m_dataModule.SClntDtStGnRexan);
    // Both inserts use the navigator's old position, so the later one ends up in front. With the
    // navigator at 5, the result is the document button at 5, the notes button at 6 and the
    // navigator at 7.
    const int at = row ? row->indexOf(QNvgdrFrm) : -1;
    if (row && at >= 0) {
        row->insertWidget(at, QNotas1);
        row->insertWidget(at, SpdBttnPreview);
    }
}

void TFrmGnRexan::buildGridColumns() {
    // The flag tells whether the column is visible. The first five columns are added hidden, so
    // they exist in the grid without being shown.
    static const std::pair<const char*, bool> columns[] = {
        {"ACT_USUA", false}, {"ACT_HORA", false}, {"ACT_ESTA", false}, {"COD_EMPR", false},
        {"CAS_CONT", false}, {"ADJ_GUID", true},  {"RMT_LOGE", true},  {"RAD_DOCU", true},
        {"SER_ZELN", true},  {"PAI_ZELN", true},  {"DTO_ZELN", true},
    };
    for (const auto& [field, shown] : columns) {
        TColumn& column = DBGFrm->Columns().Add();
        column.setFieldName(QString::fromLatin1(field));
        column.setVisible(shown);
        // A radicado has twelve digits, wider than the field's display width.
        if (column.FieldName() == u"RAD_DOCU") {
            column.setWidth(110);
        }
    }
}

void TFrmGnRexan::buildRecordPanel() {
    QWidget* surface = ScBFrm->client();
    ScBFrm->setMinimumHeight(285);

    // Layouts, not fixed places: a label takes the room its caption needs, also once the
    // translation has made it longer, and the edits beside it move along.
    auto* panel = new QWidget(surface);
    panel->setObjectName(QStringLiteral("PnlRegistro"));
    auto* stack = new QVBoxLayout(panel);
    // The panel follows the size its layout asks for, so it grows when a caption gets longer
    // instead of cutting it off.
    stack->setSizeConstraint(QLayout::SetFixedSize);
    stack->setContentsMargins(8, 8, 8, 8);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(kRow - kEditHeight);
    stack->addLayout(grid);

    // Creates one label and edit pair for both grids. The owner has to be the widget that holds
    // the given layout, since the pair becomes its children.
    const auto place = [this](QWidget* owner, QGridLayout* layout, const PanelEdit& spec) {
        auto* edit = new TDBEdit(owner);
        // editOf finds the edit by this name, so the prefix must stay the same in both places.
        edit->setObjectName(QStringLiteral("DBEdt") + QString::fromLatin1(spec.field));
        edit->setDataSource(dtsFrm);
        edit->setDataField(QString::fromLatin1(spec.field));
        edit->setBiDiMode(spec.rightToLeft ? TBiDiMode::bdRightToLeft : TBiDiMode::bdLeftToRight);
        edit->setFixedSize(spec.width, kEditHeight);
        auto* label = new TLabel(owner);
        label->setObjectName(QStringLiteral("Lbl") + QString::fromLatin1(spec.field));
        label->setCaption(QString::fromUtf8(spec.caption));
        label->setFocusControl(edit);
        // Each pair takes a label column, an edit column and a gap column.
        layout->addWidget(label, spec.row, spec.column * 3);
        layout->addWidget(edit, spec.row, spec.column * 3 + 1, Qt::AlignLeft);
    };

    static const PanelEdit record[] = {
        {"RMT_LOGE", "Secuencial", 0, 0, 110},     {"ADJ_GUID", "Identificador Archivo", 1, 0, 290},
        {"COD_RETO", "Codigo Retorno", 0, 1, 110}, {"NOM_FILE", "Archivo Original", 1, 1, 290},
        {"COD_USUA", "Usuario", 0, 2, 110},        {"FEC_TRAN", "Fecha Transacción", 1, 2, 150},
        {"IDE_UPFL", "Identificación", 0, 3, 110},
    };
    for (const PanelEdit& spec : record) {
        place(panel, grid, spec);
    }
    // Column 2 is the gap between the left and right pairs. Column 5, behind the right pair, takes
    // up the spare width.
    grid->setColumnMinimumWidth(2, 12);
    grid->setColumnStretch(5, 1);

    auto* memoLabel = new TLabel(panel);
    memoLabel->setObjectName(QStringLiteral("LblMEN_RETO"));
    memoLabel->setCaption(QStringLiteral("Mensaje Retorno"));
    DBMmMEN_RETO = new TDBMemo(panel);
    DBMmMEN_RETO->setObjectName(QStringLiteral("DBMmMEN_RETO"));
    DBMmMEN_RETO->setDataSource(dtsFrm);
    DBMmMEN_RETO->setDataField(QStringLiteral("MEN_RETO"));
    // Two rows less one spacing, 2 * 26 - 4 = 48, which equals two edits of 22 and the 4 between
    // them.
    DBMmMEN_RETO->setFixedSize(290, 2 * kRow - 4);
    memoLabel->setFocusControl(DBMmMEN_RETO);
    grid->addWidget(memoLabel, 3, 3, Qt::AlignTop);
    // The memo starts in row 3 of the right half, beside IDE_UPFL, and spans two rows; the label
    // sits at the top so that it lines up with the first.
    grid->addWidget(DBMmMEN_RETO, 3, 4, 2, 1, Qt::AlignLeft | Qt::AlignTop);

    GrpBxZelna = new TGroupBox(panel);
    GrpBxZelna->setObjectName(QStringLiteral("GrpBxZelna"));
    GrpBxZelna->setCaption(QStringLiteral("Información Zelna"));
    auto* zelnaGrid = new QGridLayout(GrpBxZelna);
    zelnaGrid->setHorizontalSpacing(8);
    zelnaGrid->setVerticalSpacing(kRow - kEditHeight);
    stack->addWidget(GrpBxZelna, 0, Qt::AlignLeft);
    static const PanelEdit zelna[] = {
        {"RAD_DOCU", "Radicado", 0, 0, 140},
        {"EXP_DOCU", "Expediente", 1, 0, 140, true},
        {"IDE_DOCU", "Identificador Documento", 2, 0, 140, true},
        {"TIP_DOCU", "Tipo Documento", 0, 1, 80},
        {"SER_ZELN", "Serie Zelna", 1, 1, 80},
        {"SUB_ZELN", "SubSerie Zelna", 2, 1, 80},
        {"DEP_ZELN", "Dependencia Zelna", 0, 2, 80},
        {"CON_ZELN", "Continente Zelna", 1, 2, 80},
        {"PAI_ZELN", "Pais Zelna", 2, 2, 80},
        {"DTO_ZELN", "Dpto Zelna", 0, 3, 80},
        {"MPI_ZELN", "Municipio Zelna", 1, 3, 80},
    };
    // These edits are children of the group box, yet editOf still finds them because findChild
    // searches nested children too.
    for (const PanelEdit& spec : zelna) {
        place(GrpBxZelna, zelnaGrid, spec);
    }
    // Three pairs stand side by side here: columns 2 and 5 are gaps, and column 8, behind the
    // third pair, takes the spare width.
    zelnaGrid->setColumnMinimumWidth(2, 12);
    zelnaGrid->setColumnMinimumWidth(5, 12);
    zelnaGrid->setColumnStretch(8, 1);
}

// Returns null for a field without an edit of its own. MEN_RETO is such a field, as it is shown in
// a memo with another prefix.
TDBEdit* TFrmGnRexan::editOf(const QString& fieldName) const {
    return findChild<TDBEdit*>(QStringLiteral("DBEdt") + fieldName);
}

void TFrmGnRexan::FormCreate() {
    // A repeated call returns before it touches the session or the dataset bindings.
    if (sessionStarted()) {
        return;
    }
    DBQbe1->setDataset(m_dataModule.SClntDtStGnRexan);
    dtsFrm->setDataSet(m_dataModule.SClntDtStGnRexan);
    SessionState& s = session();
    // The program name is stored before the inherited start runs, so that step already finds it in
    // the session.
    s.gStPrograma = QStringLiteral("QGnRexan");
    TfrmFormaMaestro::FormCreate();
    m_dataModule.FStCodUsua = s.gStUsuario;
    // Text that is not a number gives company 0, since toInt returns 0 on failure.
    m_dataModule.FSmCodEmpr = qint16(s.gStEmpresa.toInt());
    NxAsignarRptPreview({&m_dataModule});
}

void TFrmGnRexan::cmbEmpresaChange(QObject* sender) {
    // The address belongs to the company being left, whatever happens next.
    FURLHTTPRIO.clear();
    // The inherited handler runs before the lookup, which reads the selected company from the
    // application's Tag. If it throws, the address stays empty and the document button reports no
    // service.
    TfrmFormaMaestro::cmbEmpresaChange(sender);
    GetHTTPRIOServicesSettings();
}

void TFrmGnRexan::GetHTTPRIOServicesSettings() {
    SClientDataSet& webse = *m_dataModule.SClntDtStGnWebse;
    // Cleared before the query, so a failed opening or a company without a settings row cannot
    // leave an earlier address behind.
    FURLHTTPRIO.clear();
    // An open dataset would keep the rows of the former company; closing it makes the next opening
    // use the new parameters.
    if (webse.Active()) {
        webse.Close();
    }
    webse.Params()
        .ParamByName(QStringLiteral("P_COD_EMPR"))
        .setValue(Application::instance().Tag());
    webse.Params().ParamByName(QStringLiteral("P_TIP_SERV")).setAsString(QStringLiteral("G"));
    webse.Open();
    if (webse.RecordCount() > 0) {
        // Trimming turns an address of blanks into an empty one, which IsServiceOnline then
        // rejects without a request.
        FURLHTTPRIO = webse.FieldByName(QStringLiteral("WES_URLU"))->AsString().trimmed();
    }
}

void TFrmGnRexan::IsServiceOnline() {
    // Offline is the starting assumption, and just a result code of 0 changes it.
    FServiceOnline = false;
    // An empty address would reach the proxy's default service, which belongs to no
    // company.
    if (FURLHTTPRIO.isEmpty()) {
        return;
    }
    try {
        FHTTPRIODBStoreNativeObject = std::make_unique<THTTPrioClientObject>();
        FHTTPRIODBStoreNativeObject->Settings = m_serviceSettings;
        FHTTPRIODBStoreNativeObject->IsServiceOnline(FURLHTTPRIO);
        FServiceOnline = FHTTPRIODBStoreNativeObject->SALIDA.CODIGO_SALIDA.value() == 0;
    } catch (...) {
        FServiceOnline = false;
    }
    // The proxy serves a single check; the next click creates a new one with the settings and
    // address valid then.
    FHTTPRIODBStoreNativeObject.reset();
}

void TFrmGnRexan::SpdBttnPreviewClick() {
    // Availability is checked anew on each click and before the row is looked at, so the offline
    // message can appear even when the log is empty.
    IsServiceOnline();
    if (!FServiceOnline) {
        MessageDlg(DocumentFetch::offlineMessage(FURLHTTPRIO), MessageType::Warning, Buttons::OK());
        return;
    }
    SClientDataSet& log = *m_dataModule.SClntDtStGnRexan;
    if (!log.Active() || log.IsEmpty()) {
        return;
    }
    const auto value = [&log](const char* name) {
        return log.FieldByName(QString::fromLatin1(name))->Value();
    };
    const DocumentRow row{value("RAD_DOCU"), value("EXP_DOCU"), value("IDE_DOCU"),
                          log.FieldByName(QStringLiteral("NOM_FILE"))->AsString()};
    // A row without a complete key ends quietly here, before a temporary folder is created for it.
    if (!row.hasKey()) {
        return;
    }
    DocumentFetch::Result result;
    try {
        // The folder is created with the first document and kept for later ones, so files already
        // open in a viewer remain while the form lives.
        if (!m_documents) {
            m_documents = std::make_unique<SessionDocumentFolder>();
        }
        result = DocumentFetch(*m_documents, m_serviceSettings).fetch(FURLHTTPRIO, row);
    } catch (const Exception& e) {
        result.message = QStringLiteral("No fue posible visualizar el documento: ") + e.message();
    }
    // A successful opening carries no message, so nothing is shown in that case.
    if (!result.message.isEmpty()) {
        MessageDlg(result.message, MessageType::Warning, Buttons::OK());
    }
}

void TFrmGnRexan::spbPreviewClick() {
    TDtmGnRexan& dm = m_dataModule;
    // The company selected now: the user may have changed it since the session began.
    dm.FSmCodEmpr = qint16(Application::instance().Tag());
    report::Report& report = *dm.frxRptGnRexan;
    const TFormatSettings& formats = FormatSettings();
    // Taken from the current format settings at each run, so dates in the report follow the short
    // date format then in force.
    report.setDateFormat(qtDatePattern(formats.ShortDateFormat, formats.DateSeparator));
    {
        // A report that fails midway still puts the user back on his row.
        struct WalkEnd {
            // Ends the dataset walk when the block is left, whether prepareReport returns or
            // throws. The block closes before the preview is shown, so the walk is over by then.
            ReportDBDataSet& dataSet;
            ~WalkEnd() { dataSet.endWalk(); }
        } walkEnd{*dm.frxDBDGnRexan};
        report.prepareReport(true);
    }
    report::ReportPreview* preview = report.showPreparedReport(this);
    report::PreviewDialogs& dialogs = preview->dialogs();
    // The third argument is ignored.
    dialogs.saveFileName = [](const QString& caption, const QString& filter, bool) {
        // "Archivo PDF (*.pdf)" becomes the service's "Archivo PDF (*.pdf)|*.pdf".
        const QRegularExpressionMatch pattern =
            QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)\\)")).match(filter);
        FileDialogOptions options;
        options.title = caption;
        // A filter without a "(*.ext)" part leaves the options with their title alone, without
        // filter or default extension.
        if (pattern.hasMatch()) {
            options.filter = filter + u'|' + QStringLiteral("*.") + pattern.captured(1);
            options.defaultExt = pattern.captured(1);
        }
        // An empty name stands for no file chosen.
        return dialogService().saveFile(options).value_or(QString());
    };
    dialogs.showError = [](const QString& message) {
        MessageDlg(message, MessageType::Error, Buttons::OK());
    };
    // An unset handler must not be copied over, since that would replace what the preview uses by
    // default.
    if (dm.PrinterSetupDialog) {
        dialogs.setupPrinter = dm.PrinterSetupDialog;
    }
}

} // namespace tarvik
