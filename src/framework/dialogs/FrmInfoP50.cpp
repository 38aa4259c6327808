#include "FrmInfoP50.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

constexpr int kWidth = 420;
constexpr int kSuperiorHeight = 100;
constexpr int kSuperior1Height = 40;
constexpr int kInferior1Height = 28;
constexpr int kInferiorHeight = 34;
constexpr int kGroupMargin = 18;

TLabel* label(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* created = new TLabel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(caption);
    created->setGeometry(geometry);
    return created;
}

TPanel* panel(QWidget* parent, const char* name) {
    auto* created = new TPanel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setFrameShape(QFrame::NoFrame);
    return created;
}

TSpeedButton* button(QWidget* parent, const char* name, const QString& caption, int x) {
    auto* created = new TSpeedButton(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(caption);
    created->setFlat(true);
    created->setGeometry(x, 4, 130, 26);
    return created;
}

qint64 elapsed(const QDateTime& since) {
    return since.isValid() ? std::max<qint64>(0, since.msecsTo(Clock::now())) : 0;
}

} // namespace

QString FormatoUltimoTiempo(qint64 milliseconds) {
    milliseconds = std::max<qint64>(0, milliseconds);
    return QString::number(milliseconds / 60000 % 60) + QStringLiteral("m:") +
           QString::number(milliseconds / 1000 % 60) + QStringLiteral("s:") +
           QString::number(milliseconds % 1000) + QStringLiteral("ms");
}

QString FormatoTiempoTranscurrido(qint64 milliseconds) {
    milliseconds = std::max<qint64>(0, milliseconds);
    return QString::number(milliseconds / 3600000 % 24) + QStringLiteral("h:") +
           QStringLiteral("%1").arg(milliseconds / 60000 % 60, 2, 10, QChar(u'0')) +
           QStringLiteral("m:") +
           QStringLiteral("%1").arg(milliseconds / 1000 % 60, 2, 10, QChar(u'0')) + u's';
}

TFrmInfoP50::TFrmInfoP50(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmInfoP50"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setBorderStyle(TFormBorderStyle::bsSingle);
    setCaption(QStringLiteral("Información del Proceso"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    PSuperior = panel(this, "PSuperior");
    LNombreItemActual = label(PSuperior, "LNombreItemActual", {}, {8, 6, 260, 16});
    LItemActual = label(PSuperior, "LItemActual", {}, {270, 6, 142, 16});
    LItemActual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = LItemActual->font();
    bold.setBold(true);
    LItemActual->setFont(bold);
    LItemActual->setStyleSheet(QStringLiteral("color: navy"));
    LMensaje =
        label(PSuperior, "LMensaje", QStringLiteral("Mensaje del Proceso:"), {8, 26, 150, 16});
    LMensajeDelProceso = label(PSuperior, "LMensajeDelProceso", {}, {160, 26, 252, 16});
    LUltimo = label(PSuperior, "LUltimo", QStringLiteral("Ultimo Error:"), {8, 44, 150, 16});
    LUltimoError = label(PSuperior, "LUltimoError", {}, {160, 44, 252, 32});
    LUltimoError->setWordWrap(true);
    LUltimoError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LErrores = label(PSuperior, "LErrores", QStringLiteral("Número de errores producidos:"),
                     {8, 78, 200, 16});
    LNumeroDeErroresProducidos =
        label(PSuperior, "LNumeroDeErroresProducidos", {}, {210, 78, 100, 16});

    GBTiempos = new TGroupBox(this);
    GBTiempos->setObjectName(QStringLiteral("GBTiempos"));
    GBTiempos->setCaption(QStringLiteral(" Estadísticas "));
    PSuperior1 = panel(GBTiempos, "PSuperior1");
    LUltimoT =
        label(PSuperior1, "LUltimoT", QStringLiteral("Ultimo tiempo Registrado:"), {4, 2, 160, 16});
    LUltimoTiempo = label(PSuperior1, "LUltimoTiempo", {}, {166, 2, 200, 16});
    LTmpTrn =
        label(PSuperior1, "LTmpTrn", QStringLiteral("Tiempo Transcurrido:"), {4, 20, 160, 16});
    LTiempoTranscurrido = label(PSuperior1, "LTiempoTranscurrido", {}, {166, 20, 200, 16});
    PInferior1 = panel(GBTiempos, "PInferior1");
    GBarraDeAvance = new TGauge(PInferior1);
    GBarraDeAvance->setObjectName(QStringLiteral("GBarraDeAvance"));
    GBarraDeAvance->setBorderStyle(false);
    GBarraDeAvance->setForeColor(clLime);
    GBarraDeAvance->setGeometry(4, 4, kWidth - 24, kInferior1Height - 8);

    PInferior = panel(this, "PInferior");
    SBVerDetalles = button(PInferior, "SBVerDetalles", QStringLiteral("&Ver Detalles"), 8);
    BDetenerProceso = button(PInferior, "BDetenerProceso", QStringLiteral("Detener Proceso"), 145);
    BSalir = button(PInferior, "BSalir", QStringLiteral("&Salir"), 282);
    SBVerDetalles->OnClick = [this](QObject*) { SBVerDetallesClick(); };
    BDetenerProceso->OnClick = [this](QObject*) { BDetenerProcesoClick(); };
    BSalir->OnClick = [this](QObject*) { close(); };

    layoutPanels();
    if (const QWidget* window = owner ? owner->window() : nullptr) {
        move(window->geometry().center() - rect().center());
    }
}

void TFrmInfoP50::layoutPanels() {
    int y = 0;
    PSuperior->setVisible(FVerDetalles);
    PSuperior1->setVisible(FVerDetalles);
    if (FVerDetalles) {
        PSuperior->setGeometry(0, 0, kWidth, kSuperiorHeight);
        y += kSuperiorHeight;
    }
    int inner = kGroupMargin;
    if (FVerDetalles) {
        PSuperior1->setGeometry(8, inner, kWidth - 16, kSuperior1Height);
        inner += kSuperior1Height;
    }
    PInferior1->setGeometry(8, inner, kWidth - 16, kInferior1Height);
    inner += kInferior1Height + 6;
    GBTiempos->setGeometry(4, y, kWidth - 8, inner);
    y += inner;
    PInferior->setGeometry(0, y, kWidth, kInferiorHeight);
    setFixedSize(kWidth, y + kInferiorHeight);
}

void TFrmInfoP50::setLabel(TLabel* target, const QString& text) {
    target->setCaption(text);
    target->repaint();
}

void TFrmInfoP50::SetItemActual(int n) {
    FItemActual = n;
    setLabel(LItemActual,
             QString::number(n) + QStringLiteral(" de ") + QString::number(FItemsAProcesar));
}

void TFrmInfoP50::SetNumeroDeErroresProducidos(int n) {
    FNumeroDeErroresProducidos = n;
    setLabel(LNumeroDeErroresProducidos, QString::number(n));
}

void TFrmInfoP50::MostrarUltimoTiempo() {
    setLabel(LUltimoTiempo, FormatoUltimoTiempo(elapsed(FHoraDeInicioItem)));
}

void TFrmInfoP50::MostrarTiempoTranscurrido() {
    setLabel(LTiempoTranscurrido, FormatoTiempoTranscurrido(elapsed(FHoraDeInicioTrans)));
}

void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
    NombreItemActual(QString());
    FItemsAProcesar = pCantidadDeRegistros;
    SetItemActual(0);
    if (pResetAll) {
        SetNumeroDeErroresProducidos(0);
        setLabel(LUltimoError, QString());
        setLabel(LUltimoTiempo, QStringLiteral("00m:00s:00ms"));
        setLabel(LTiempoTranscurrido, QStringLiteral("0h:00m:00s"));
        BSalir->setEnabled(false);
        BDetenerProceso->setEnabled(true);
        FHoraDeInicioTransAsignada = false;
        FContinuarProceso = true;
    }
    MensajeDelProceso(QString());
    GBarraDeAvance->setMinValue(0);
    GBarraDeAvance->setMaxValue(std::max(0, pCantidadDeRegistros));
    GBarraDeAvance->setProgress(0);
    FColorRojo = 0;
    FColorVerde = 255;
    // No item of an empty job finishes, so its step is never used.
    FPasosDeColor = pCantidadDeRegistros > 0 ? 255.0 / (pCantidadDeRegistros / 2.0) : 0.0;
    GBarraDeAvance->setForeColor(rgbColor(0, 255, 0));
    show();
    Application::instance().ProcessMessages();
}

void TFrmInfoP50::NombreItemActual(const QString& Value) {
    NombreItemActual(Value, FItemActual + 1);
}

void TFrmInfoP50::NombreItemActual(const QString& Value, int pInRegActu) {
    setLabel(LNombreItemActual, Value);
    SetItemActual(pInRegActu);
    const QDateTime now = Clock::now();
    if (!FHoraDeInicioTransAsignada) {
        FHoraDeInicioTrans = now;
        FHoraDeInicioTransAsignada = true;
    }
    FHoraDeInicioItem = now;
    Application::instance().ProcessMessages();
}

void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre) {
    NombreItemActual(QString::number(std::round(pIdentificacion), 'f', 0) + QStringLiteral("   ") +
                     pNombre);
}

void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu) {
    NombreItemActual(QString::number(std::round(pIdentificacion), 'f', 0) + QStringLiteral("   ") +
                         pNombre,
                     pInRegActu);
}

void TFrmInfoP50::MensajeDelProceso(const QString& Value) {
    if (FContinuarProceso) {
        setLabel(LMensajeDelProceso, Value);
    }
}

void TFrmInfoP50::UltimoError(const QString& Value) {
    if (Value.isEmpty()) {
        setLabel(LUltimoError, QString());
        return;
    }
    setLabel(LUltimoError, LNombreItemActual->Caption() + QStringLiteral(": ") + Value);
    SetNumeroDeErroresProducidos(FNumeroDeErroresProducidos + 1);
}

void TFrmInfoP50::terminado(int position) {
    MostrarUltimoTiempo();
    MostrarTiempoTranscurrido();
    GBarraDeAvance->setProgress(position);
    const int maximum = GBarraDeAvance->MaxValue();
    const double ratio = maximum > 0 ? double(GBarraDeAvance->Progress()) / maximum : 0.0;
    if (ratio <= 0.5) {
        FColorRojo = std::min(255.0, FColorRojo + FPasosDeColor);
    } else {
        FColorVerde = std::max(0.0, FColorVerde - FPasosDeColor);
    }
    GBarraDeAvance->setForeColor(
        rgbColor(int(std::trunc(FColorRojo)) & 0xFF, int(std::trunc(FColorVerde)) & 0xFF, 0));
}

void TFrmInfoP50::ItemActualTerminado() {
    terminado(GBarraDeAvance->Progress() + 1);
}

void TFrmInfoP50::EmpleadoActualTerminado() {
    ItemActualTerminado();
}

void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
    terminado(pInRegActu);
}

void TFrmInfoP50::Finalizar() {
    MostrarTiempoTranscurrido();
    MensajeDelProceso(QStringLiteral("PROCESO TERMINADO"));
    BSalir->setEnabled(true);
    BDetenerProceso->setEnabled(false);
    GBarraDeAvance->setForeColor(rgbColor(0, 0, 255));
}

void TFrmInfoP50::BDetenerProcesoClick() {
    MensajeDelProceso(QStringLiteral("DETENIENDO EL PROCESO..."));
    FContinuarProceso = false;
}

void TFrmInfoP50::SBVerDetallesClick() {
    FVerDetalles = !FVerDetalles;
    layoutPanels();
}

} // namespace tarvik
