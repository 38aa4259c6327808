/*
 * Builds reports from fields the user picks, previews them, lets the user edit them in the
 * designer and stores them in GN_DREPO. IniciarReporteDinamico has to run first, because it sets
 * the connection, program, user and master dataset that the other steps read; CargarCampos then
 * offers the fields, and FormShow proposes a name. BitBtn5Click generates frxRptDesign from a copy
 * of frxRptInicial and enables preview, design and save, which all work on that one report.
 * AbrirReporteDinamico instead loads a stored template into the same report and shows it.
 */
#include "output/FrmUDRepor.h"

#include "controls/CodeLists.h"
#include "data/SClientDataSet.h"
#include "output/ListasCampos.h"
#include "output/MontoEscrito.h"
#include "output/NxFrxDBComponents.h"
#include "output/ObjetosUsuario.h"
#include "output/ReportDBDataSet.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDesigner.h"
#include "platform/ui/SpeedButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <optional>

namespace tarvik {

using namespace report;

namespace {

// A decimal text ("-99999999999999.99") as an extended value, read digit by digit: no
// double on the way, and no locale's decimal sign.
std::optional<long double> decimalValue(const QString& text) {
    // The pattern takes "12", "-5." and ".5", but both digit groups may be empty in it, so a lone
    // sign or point also matches and is turned down by the test below.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(text.trimmed());
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        return std::nullopt;
    }
    long double whole = 0;
    for (const QChar digit : m.captured(2)) {
        whole = whole * 10 + digit.digitValue();
    }
    long double fraction = 0;
    const QString decimals = m.captured(3);
    // Runs from the last digit to the first, dividing at each step: for "25" it gives 5 / 10 =
    // 0.5, then (0.5 + 2) / 10 = 0.25.
    for (qsizetype i = decimals.size() - 1; i >= 0; --i) {
        fraction = (fraction + decimals[i].digitValue()) / 10;
    }
    const long double value = whole + fraction;
    // The sign is applied to the finished sum, so "-0.5" stays negative although its whole part is
    // zero.
    return m.captured(1) == u"-" ? -value : value;
}

// The amount ValorEscrito is given, kept exact: a decimal literal or a text field comes
// as its text, whole numbers as they are; a double is taken at its shortest decimal form,
// the digits it was written with.
long double amountOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return static_cast<long double>(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return static_cast<long double>(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // For a double 0.1 the text is "0.1", which is then read in extended precision without the
        // binary error of the double. Infinity and NaN do not match the decimal pattern and fall
        // back to the plain conversion.
        return decimalValue(QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest))
            .value_or(static_cast<long double>(value.toDouble()));
    default:
        break;
    }
    // An absent argument arrives as an invalid value and counts as zero.
    if (!value.isValid() || value.isNull()) {
        return 0;
    }
    if (const std::optional<long double> exact = decimalValue(value.toString())) {
        return *exact;
    }
    // Catches numbers the decimal pattern does not know, such as "1e3", which gives 1000. Text
    // that is no number at all throws, so the report does not print a wrong amount in words.
    bool ok = false;
    const double other = value.toString().trimmed().toDouble(&ok);
    if (!ok) {
        throw EConvertError(
            QStringLiteral("'%1' no es un valor numérico válido").arg(value.toString()));
    }
    return other;
}

// Stored in RUT_DREP for reports saved here; the template itself goes to REP_PLAN.
const QString kRutaPlantilla = QStringLiteral("PLANTILLA DINAMICA FASTREPORTS");
// These are the names under which the report layouts refer to the two datasets. The template texts
// spell out QryGnEmpre, so a change here has to be made there as well.
const QString kDatos = QStringLiteral("QryDatos");
const QString kEmpresa = QStringLiteral("QryGnEmpre");
// Millimetres to report units as the generated layout has always computed them.
constexpr double kUnidadesPorMm = 3.77953;

QFont arial(double points, bool bold = false, bool italic = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// The band takes ownership of the new memo; the returned pointer serves to set further properties
// and must not be deleted.
MemoView* memo(Band& band, const QString& name, const QString& text, const QRectF& geometry,
               const QFont& font) {
    auto created = std::make_unique<MemoView>();
    created->setName(name);
    created->setText(text);
    created->setGeometry(geometry);
    created->setFont(font);
    return band.add(std::move(created));
}

QPushButton* boton(QWidget* owner, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

TSpeedButton* botonRapido(QWidget* owner, const char* name, const QString& caption) {
    auto* button = new TSpeedButton(owner);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(caption);
    return button;
}

} // namespace

// Code 0 selects the company flagged as default (EMP_DEFA='S'); another code selects that company
// through a parameter. Both queries return the same columns, among them the name, tax number and
// logo that the page header prints.
void AbrirEmpresaReporte(SClientDataSet& empresa, TCustomRemoteServer* connection, qint16 codigo) {
    empresa.Close();
    empresa.setRemoteServer(connection);
    empresa.setProviderName(QStringLiteral("DtsGnEmpre"));
    if (codigo == 0) {
        empresa.SetCommandText(
            QStringLiteral(" SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR  "
                           "FROM GN_EMPRE  WHERE (EMP_DEFA='S')"));
    } else {
        empresa.SetCommandText(
            QStringLiteral("SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR "
                           "FROM GN_EMPRE WHERE COD_EMPR = :PSM_COD_EMPR"));
        empresa.Params().ParamByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(codigo);
    }
    empresa.Open();
}

TFrmUDRepor::TFrmUDRepor(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmUDRepor"));
    setWindowFlags(Qt::Dialog);
    setCaption(QStringLiteral("TarviK - Reportes Dinámicos"));

    QrDRepo = new SClientDataSet(this);
    QrDRepo->setObjectName(QStringLiteral("QrDRepo"));
    QrDRepo->setProviderName(QStringLiteral("DtsPTemporal"));
    // Both sides are upper-cased, so the case in which a program name was stored does not matter.
    // The query runs only after IniciarReporteDinamico has supplied the connection.
    QrDRepo->SQL().setText(QStringLiteral("SELECT ACT_USUA, ACT_HORA, ACT_ESTA,\n"
                                          "FOR_DREP, RMT_DREP, NOM_DREP,\n"
                                          "RUT_DREP, REP_PLAN\n"
                                          "FROM GN_DREPO\n"
                                          "WHERE UPPER (FOR_DREP) = UPPER (:FORDREP)"));
    QrTemporal = new SClientDataSet(this);
    QrTemporal->setObjectName(QStringLiteral("QrTemporal"));
    QrTemporal->setProviderName(QStringLiteral("DtsPTemporal"));
    CdsGnEmpre = new SClientDataSet(this);
    CdsGnEmpre->setObjectName(QStringLiteral("CdsGnEmpre"));
    CdsGnEmpre->setProviderName(QStringLiteral("DtsGnEmpre"));

    frxDBDtsGnEmpre = new ReportDBDataSet(this);
    frxDBDtsGnEmpre->setObjectName(QStringLiteral("frxDBDtsGnEmpre"));
    frxDBDtsGnEmpre->setUserName(kEmpresa);
    frxDBDtsGnEmpre->setDataSet(CdsGnEmpre);
    // Gets its dataset in IniciarReporteDinamico, since the data comes from the caller, whereas
    // the company dataset above belongs to this form.
    frxDBDtsDatos = new ReportDBDataSet(this);
    frxDBDtsDatos->setObjectName(QStringLiteral("frxDBDtsDatos"));
    frxDBDtsDatos->setUserName(kDatos);
    NxFrxDBComponents1 = new TNxFrxDBComponents(this);
    NxFrxDBComponents1->setObjectName(QStringLiteral("NxFrxDBComponents1"));

    frxRptInicial = new Report(this);
    frxRptInicial->setObjectName(QStringLiteral("frxRptInicial"));
    frxRptDesign = new Report(this);
    frxRptDesign->setObjectName(QStringLiteral("frxRptDesign"));
    construirPlantillaInicial();
    // ValorEscrito is declared on both reports, but only frxRptDesign has the handler that
    // computes it.
    for (Report* report : {frxRptInicial, frxRptDesign}) {
        report->declareFunction(QStringLiteral("Funciones Tarvik"),
                                QStringLiteral("Convierte un valor numérico a Letras"),
                                QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"));
    }
    // Supplies the report's global variables on request. The members are read at the time of the
    // call, so the values are those of the latest IniciarReporteDinamico. Names compare without
    // regard to case, and a name not listed leaves the value as it came.
    frxRptDesign->OnGetValue = [this](const QString& name, QVariant& value) {
        const auto is = [&name](const char* variable) {
            return name.compare(QLatin1String(variable), Qt::CaseInsensitive) == 0;
        };
        if (is("gStCodUsua")) {
            value = gStCodiUsua;
        } else if (is("gStNomProg")) {
            value = gStNombProg;
        } else if (is("gStTitulo")) {
            value = QStringLiteral("Reporte Dinámico ") + gStTituloForma;
        } else if (is("gStDefinicion")) {
            value = QString();
        }
    };
    frxRptDesign->OnUserFunction = [](const QString& name, const QVariantList& arguments,
                                      QVariant& result) {
        if (name.compare(QLatin1String("ValorEscrito"), Qt::CaseInsensitive) == 0) {
            // value(0) gives an invalid QVariant when the call has no argument, and amountOf turns
            // that into zero.
            result = MontoEnLetras(amountOf(arguments.value(0)));
        }
    };

    QLCDisp = new TQsListCodigo(this);
    QLCDisp->setObjectName(QStringLiteral("QLCDisp"));
    QLCSele = new TQsListCodigo(this);
    QLCSele->setObjectName(QStringLiteral("QLCSele"));
    for (TQsListCodigo* list : {QLCDisp, QLCSele}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    EdtNomRepo = new QLineEdit(this);
    EdtNomRepo->setObjectName(QStringLiteral("EdtNomRepo"));
    SpeedButton1 = botonRapido(this, "SpeedButton1", QStringLiteral(">"));
    SpeedButton2 = botonRapido(this, "SpeedButton2", QStringLiteral(">>"));
    SpeedButton3 = botonRapido(this, "SpeedButton3", QStringLiteral("<"));
    SpeedButton4 = botonRapido(this, "SpeedButton4", QStringLiteral("<<"));
    BitBtn5 = boton(this, "BitBtn5", QStringLiteral("&Generar"));
    BitBtnPreview = boton(this, "BitBtnPreview", QStringLiteral("&Preview"));
    BitBtnDiseno = boton(this, "BitBtnDiseno", QStringLiteral("&Diseño"));
    BitBtnGuardar = boton(this, "BitBtnGuardar", QStringLiteral("&Guardar"));
    BitBtnGuardar->setToolTip(QStringLiteral("Guardar en el Menú"));
    BitBtn2 = boton(this, "BitBtn2", QStringLiteral("&Salir"));
    // Nothing has been generated yet, so there is no report to show, edit or save until
    // BitBtn5Click succeeds.
    for (QPushButton* button : {BitBtnPreview, BitBtnDiseno, BitBtnGuardar}) {
        button->setEnabled(false);
    }

    auto* layout = new QGridLayout(this);
    auto* moves = new QVBoxLayout;
    for (TSpeedButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) {
        moves->addWidget(button);
    }
    layout->addWidget(new QLabel(QStringLiteral("Campos Disponibles"), this), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Campos del Reporte"), this), 0, 2);
    layout->addWidget(QLCDisp, 1, 0);
    layout->addLayout(moves, 1, 1);
    layout->addWidget(QLCSele, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("Nombre del Reporte"), this), 2, 0);
    layout->addWidget(EdtNomRepo, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {BitBtn5, BitBtnPreview, BitBtnDiseno, BitBtnGuardar, BitBtn2}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons, 3, 0, 1, 3);

    // Wraps a handler so that it runs inside Application::guarded, where the exceptions thrown by
    // BitBtn5Click or GuardarReporte arrive first. The handler is copied into the slot, because
    // this local wrapper is gone when the button is pressed.
    const auto guarded = [this](std::function<void()> handler) {
        return [this, handler] { Application::instance().guarded(handler, this); };
    };
    // The order of the two lists sets the direction of the move, and the last argument tells the
    // single arrows from the double ones.
    SpeedButton1->OnClick = [this](QObject*) { MoverCampos(*QLCDisp, *QLCSele, false); };
    SpeedButton2->OnClick = [this](QObject*) { MoverCampos(*QLCDisp, *QLCSele, true); };
    SpeedButton3->OnClick = [this](QObject*) { MoverCampos(*QLCSele, *QLCDisp, false); };
    SpeedButton4->OnClick = [this](QObject*) { MoverCampos(*QLCSele, *QLCDisp, true); };
    connect(QLCDisp, &QListWidget::itemDoubleClicked, this,
            guarded([this] { MoverCampos(*QLCDisp, *QLCSele, false); }));
    connect(QLCSele, &QListWidget::itemDoubleClicked, this,
            guarded([this] { MoverCampos(*QLCSele, *QLCDisp, false); }));
    connect(BitBtn5, &QPushButton::clicked, this, guarded([this] { BitBtn5Click(); }));
    connect(BitBtnPreview, &QPushButton::clicked, this, guarded([this] { BitBtnPreviewClick(); }));
    connect(BitBtnDiseno, &QPushButton::clicked, this, guarded([this] { BitBtnDisenoClick(); }));
    connect(BitBtnGuardar, &QPushButton::clicked, this, guarded([this] { BitBtnGuardarClick(); }));
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);

    OnShow = [this](TForm*) { FormShow(); };
    DoCreate();
}

TFrmUDRepor::~TFrmUDRepor() = default;

// Lays out the fixed part of generated reports on a portrait page of 215.9 x 279.4 mm with 10 mm
// margins. Header1 and MasterData1 are left without data columns; FormaQuickDesigner looks up
// both, and Page1, by name, so renaming one here means renaming it there.
void TFrmUDRepor::construirPlantillaInicial() {
    Report& r = *frxRptInicial;
    r.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
    r.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStDateFormat"));
    r.setVariable(QStringLiteral(" Globales"), QStringLiteral("gStNomProg"));
    r.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gSmCodEmpr"));
    r.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gStTitulo"));
    r.setVariable(QStringLiteral(" Reporte"), QStringLiteral("gStDefinicion"));
    ReportPage* page = r.addPage(QStringLiteral("Page1"));
    page->setPaperSize(215.9, 279.4);
    page->setMargins(10, 10, 10, 10);

    Band* header = page->addBand(BandType::PageHeader, QStringLiteral("PageHeader1"));
    header->setHeight(94.48825);
    header->setStretched(true);
    auto logo = std::make_unique<PictureView>();
    logo->setName(QStringLiteral("Picture1"));
    logo->setGeometry(QRectF(0, 0, 151.1812, 94.48825));
    logo->setDataField(kEmpresa, QStringLiteral("BMP_REPO"));
    logo->setScale(PictureScale::Center);
    header->add(std::move(logo));
    // Text in square brackets is an expression resolved when the report runs: a dataset name with
    // a field, as here, or a variable such as gStTitulo, which OnGetValue answers.
    memo(*header, QStringLiteral("Memo1"), QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"),
         QRectF(151.1812, 11.33859, 453.5436, 18.89765), arial(10, true))
        ->setStretchMode(StretchMode::MaxHeight);
    memo(*header, QStringLiteral("Memo2"), QStringLiteral("NIT: [QryGnEmpre.\"NIT_EMPR\"]"),
         QRectF(415.7483, 30.23624, 188.9765, 15.11812), arial(8, true))
        ->setShiftMode(ShiftMode::WhenOverlapped);
    memo(*header, QStringLiteral("Memo3"), QStringLiteral("[gStTitulo]"),
         QRectF(151.1812, 45.23624, 453.5436, 15.11812), arial(8, true));
    memo(*header, QStringLiteral("Memo4"), QStringLiteral("[gStDefinicion]"),
         QRectF(151.1812, 60.35436, 453.5436, 15.11812), arial(8, true));
    const std::pair<const char*, double> system[] = {
        {"Página: [PAGE#]", 30.23624}, {"Fecha: [DATE]", 45.35436}, {"Hora: [TIME]", 60.47248}};
    // The three entries become Memo5 to Memo7 and the footer goes on with Memo8, so a further
    // entry here needs the later names moved up.
    int index = 5;
    for (const auto& [text, top] : system) {
        // Decoded as UTF-8 because "Página" holds an accented letter.
        memo(*header, QStringLiteral("Memo%1").arg(index++), QString::fromUtf8(text),
             QRectF(642.5201, top, 98.26778, 15.11811024), arial(6, true))
            ->setVAlign(VAlign::Center);
    }

    Band* footer = page->addBand(BandType::PageFooter, QStringLiteral("PageFooter1"));
    footer->setHeight(15.11812);
    memo(*footer, QStringLiteral("Memo8"), QStringLiteral("TarviK: [gStNomProg]"),
         QRectF(0, 0, 151.1812, 15.11812), arial(8))
        ->setHAlign(HAlign::Right);
    memo(*footer, QStringLiteral("Memo9"), QStringLiteral("Usuario: [gStCodUsua]"),
         QRectF(226.7718, 0, 188.9765, 15.11812), arial(8));
    memo(*footer, QStringLiteral("Memo10"), QStringLiteral("Tarvik by Velmira"),
         QRectF(415.7483, 0, 188.9765, 15.11812), arial(8));
    memo(*footer, QStringLiteral("Memo11"), QStringLiteral("Norvexa"),
         QRectF(604.7248, 0, 136.06308, 15.11812), arial(8, false, true));

    Band* columns = page->addBand(BandType::Header, QStringLiteral("Header1"));
    columns->setHeight(15.11812);
    // Repeats the column captions on each page, as the data may run over several.
    columns->setReprintOnNewPage(true);
    memo(*columns, QStringLiteral("Memo12"), QString(), QRectF(0, 0, 740.40047818, 16), arial(10));
    Band* master = page->addBand(BandType::MasterData, QStringLiteral("MasterData1"));
    master->setHeight(15.11812);
}

// Prepares the form for one program and has to be called before the fields are loaded, the form is
// shown or a stored report is opened. The master dataset stays the caller's and feeds the detail
// band of later reports, so it must remain available while they are used.
void TFrmUDRepor::IniciarReporteDinamico(TCustomRemoteServer* connection, qint16 empresa,
                                         const QString& programa, const QString& usuario,
                                         const QString& tituloForma, bool auditor,
                                         TDataSet* maestro) {
    gStCodiUsua = usuario;
    gStNombProg = programa;
    gBoUsuaAudi = auditor;
    gSmCodiEmpr = empresa;
    gStTituloForma = tituloForma;
    QrDRepo->setRemoteServer(connection);
    QrDRepo->setProviderName(QStringLiteral("DtsPTemporal"));
    QrTemporal->setRemoteServer(connection);
    QrTemporal->setProviderName(QStringLiteral("DtsPTemporal"));
    NxFrxDBComponents1->setDefaultDatabase(connection);
    frxDBDtsDatos->setDataSet(maestro);
    // Turns true only when a report has been stored.
    gBoCreoReporte = false;
    AbrirEmpresaReporte(*CdsGnEmpre, connection, empresa);
    setCaption(QStringLiteral("TarviK - ") + tituloForma);
}

// Empties both lists first, so fields of an earlier master cannot stay chosen. A null master
// leaves them empty. It reads gBoUsuaAudi, which IniciarReporteDinamico sets.
void TFrmUDRepor::CargarCampos(TDataSet* maestro) {
    QLCSele->Items().Clear();
    QLCSele->Codigos().Clear();
    QLCDisp->Items().Clear();
    QLCDisp->Codigos().Clear();
    if (maestro) {
        LlenarCamposDisponibles(*QLCDisp, *maestro, gBoUsuaAudi, false);
    }
}

void TFrmUDRepor::FormShow() {
    QrDRepo->Close();
    QrDRepo->Params().ParamByName(QStringLiteral("FORDREP")).setAsString(gStNombProg);
    QrDRepo->Open();
    // Starts at the row count plus one and climbs to a free number. With reports 1, 2 and 4 stored
    // it tries 4, finds it taken and proposes 5. This number serves the suggested name only;
    // saving determines the record number separately.
    int numero = QrDRepo->RecordCount() + 1;
    while (QrDRepo->Locate(QStringLiteral("RMT_DREP"), numero)) {
        ++numero;
    }
    EdtNomRepo->setText(QStringLiteral("Reporte Dinámico %1").arg(numero));
}

// Generates the report: copies the initial template, then adds one caption and one value memo per
// chosen field, all equally wide.
void TFrmUDRepor::FormaQuickDesigner() {
    const int n = QLCSele->Codigos().Count();
    // Tested before frxRptDesign is touched, so a refusal leaves the previously generated report
    // intact.
    if (n > kMaximoCampos) {
        throw Exception(QStringLiteral(
            "Para un correcto diseño automático del reporte, solo se permite seleccionar un "
            "máximo de 13 campos. Durante el diseño del mismo podrá modificar la presentación "
            "y cantidad de campos."));
    }
    // Nine fields still fit upright; from the tenth on the page is turned.
    const Orientation orientation = n <= 9 ? Orientation::Portrait : Orientation::Landscape;
    // Working on a serialized copy keeps frxRptInicial unchanged and drops the columns of the
    // previous run, which would otherwise pile up.
    frxRptDesign->loadFromByteArray(frxRptInicial->saveToByteArray());
    // Registered after the load, so that the loaded layout finds its datasets by name;
    // AbrirReporteDinamico keeps the same order.
    frxRptDesign->addDataSet(frxDBDtsGnEmpre);
    frxRptDesign->addDataSet(frxDBDtsDatos);

    // Looked up after the load, because the page and bands wanted here are those of the loaded
    // copy.
    ReportPage* page = frxRptDesign->findPage(QStringLiteral("Page1"));
    Band* header = page->findBand(QStringLiteral("Header1"));
    Band* master = page->findBand(QStringLiteral("MasterData1"));
    header->setStretched(true);
    master->setStretched(true);
    master->setDataSetName(kDatos);
    page->setOrientation(orientation);

    // The paper height serves as width when the page is turned. Four fields upright: (215.9 - 20)
    // * 3.77953 = 740.41 units, so 185.10 each. Ten fields turned: (279.4 - 20) * 3.77953 =
    // 980.41, so 98.04 each.
    const double paperWidth =
        orientation == Orientation::Portrait ? page->paperWidthMm() : page->paperHeightMm();
    const double usable =
        (paperWidth - page->leftMarginMm() - page->rightMarginMm()) * kUnidadesPorMm;
    // The test avoids a division by zero when no field is chosen.
    const double column = n > 0 ? usable / n : usable;
    for (int i = 0; i < n; ++i) {
        // Caption and value share one rectangle, each in its own band, so the heading stands
        // exactly over its data.
        const QRectF geometry(i * column, 0, column, 15.12);
        MemoView* caption = memo(*header, QStringLiteral("MemoEnc%1").arg(i + 1),
                                 QLCSele->Items()[i], geometry, arial(8, true));
        caption->setHAlign(HAlign::Center);
        MemoView* value =
            memo(*master, QStringLiteral("MemoDat%1").arg(i + 1), QString(), geometry, arial(8));
        // The value memo is bound by field name from Codigos, while the caption above shows the
        // label from Items at the same index.
        value->setDataField(kDatos, QLCSele->Codigos()[i].toUpper());
        value->setHAlign(HAlign::Justify);
        for (MemoView* m : {caption, value}) {
            // Lets the memos of a row grow to its tallest one, so a long text that wraps does not
            // leave its neighbours shorter.
            m->setStretchMode(StretchMode::MaxHeight);
            m->setVAlign(VAlign::Center);
        }
    }
    // Builds the pages now, because the preview button only shows a report that has already been
    // prepared.
    frxRptDesign->prepareReport();
}

// Generates the report and then unlocks preview, design and save. If the generation throws, the
// buttons keep their former state. The wait cursor is tied to the guard's scope, so it ends on
// that path too.
void TFrmUDRepor::BitBtn5Click() {
    CursorGuard cursor(Cursor::SQLWait);
    if (QLCSele->Codigos().isEmpty()) {
        throw Exception(QStringLiteral("No Ha Seleccionado ningún Campo."));
    }
    FormaQuickDesigner();
    for (QPushButton* button : {BitBtnPreview, BitBtnDiseno, BitBtnGuardar}) {
        button->setEnabled(true);
    }
}

void TFrmUDRepor::BitBtnPreviewClick() {
    frxRptDesign->showPreparedReport(this);
}

void TFrmUDRepor::BitBtnDisenoClick() {
    ReportDesigner::execute(*frxRptDesign, this);
    // Prepared again after editing; the preview would otherwise go on showing the pages from
    // before the changes.
    frxRptDesign->prepareReport();
}

// Clearing comes after the save: if GuardarReporte throws, for instance over a blank name, the
// chosen fields and the buttons stay as they are and the user can try again.
void TFrmUDRepor::BitBtnGuardarClick() {
    GuardarReporte();
    QLCSele->Items().Clear();
    QLCSele->Codigos().Clear();
    for (QPushButton* button : {BitBtnPreview, BitBtnDiseno, BitBtnGuardar}) {
        button->setEnabled(false);
    }
}

// Stores the current design as a new record of the program; it never overwrites an existing one.
void TFrmUDRepor::GuardarReporte() {
    if (MessageBox(QStringLiteral("Desea Guardar Este Diseño de Reporte?"), gStTituloForma,
                   MessageType::Confirmation, Buttons::YesNo()) != DialogButton::Yes) {
        return;
    }
    // Refused here, before anything reaches the server.
    if (EdtNomRepo->text().trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Nuevo Nombre del Reporte Inválido."));
    }
    try {
        // The same serialized form that AbrirReporteDinamico loads from REP_PLAN.
        const QByteArray plantilla = frxRptDesign->saveToByteArray();
        QrDRepo->Close();
        QrDRepo->Params().ParamByName(QStringLiteral("FORDREP")).setAsString(gStNombProg);
        QrDRepo->Open();
        // The time is asked through the server connection, so records from different workstations
        // do not depend on their own clocks.
        const QDateTime hora = FechaServidor(QrDRepo->RemoteServer());
        // Takes two callbacks: the first finds a number from the highest one stored for this
        // program, the second fills the record. The second must use the number it is given and not
        // work one out itself. Numbers count per program, so two programs can both have a report
        // 1.
        AgregarConNumeroLibre(
            *QrDRepo,
            [this] {
                return SiguienteNumero(
                    *QrTemporal,
                    QStringLiteral("SELECT MAX(RMT_DREP) AS MAXIMO FROM GN_DREPO WHERE "
                                   "UPPER(FOR_DREP) = UPPER(:FORDREP) "),
                    QStringLiteral("FORDREP"), gStNombProg);
            },
            [&](int numero) {
                const auto set = [this](const char* name, const QVariant& value) {
                    QrDRepo->FieldByName(QString::fromLatin1(name))->setValue(value);
                };
                set("ACT_USUA", gStCodiUsua);
                set("ACT_HORA", hora);
                set("ACT_ESTA", QStringLiteral("A"));
                set("FOR_DREP", gStNombProg);
                set("RMT_DREP", numero);
                set("NOM_DREP", EdtNomRepo->text());
                set("RUT_DREP", kRutaPlantilla);
                set("REP_PLAN", plantilla);
            });
        // Reached only when the record was added without an exception.
        gBoCreoReporte = true;
    } catch (const Exception& e) {
        // The flag is withdrawn before the error goes on, so a failed second save does not pass
        // for a success because the first one worked. The original message is kept behind the
        // prefix.
        gBoCreoReporte = false;
        throw Exception(QStringLiteral("Error al guardar el Reporte Dinámico: ") + e.message());
    }
}

// Shows a stored report of the program set by IniciarReporteDinamico. An unknown number, or a
// record without a template, ends the call silently with nothing shown.
void TFrmUDRepor::AbrirReporteDinamico(int numero) {
    QrDRepo->Close();
    QrDRepo->Params().ParamByName(QStringLiteral("FORDREP")).setAsString(gStNombProg);
    QrDRepo->Open();
    if (!QrDRepo->Locate(QStringLiteral("RMT_DREP"), numero)) {
        return;
    }
    const TField* plantilla = QrDRepo->FieldByName(QStringLiteral("REP_PLAN"));
    if (plantilla->IsNull()) {
        return;
    }
    // Replaces whatever design frxRptDesign held, including one generated but not saved.
    frxRptDesign->loadFromByteArray(plantilla->AsVariant().toByteArray());
    frxRptDesign->addDataSet(frxDBDtsGnEmpre);
    frxRptDesign->addDataSet(frxDBDtsDatos);
    frxRptDesign->showReport(this);
}

} // namespace tarvik
