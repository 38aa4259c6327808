/*
 * Shows the progress of a job that runs on the user-interface thread: current item, messages,
 * errors, times and a gauge that changes colour. The job calls in between items, and each call
 * stores its state and repaints the labels concerned at once, without waiting for the event loop.
 * Pending events, including clicks on the buttons, are let through only in Inicializar and
 * NombreItemActual. Stopping is cooperative: the button merely clears FContinuarProceso, which the
 * job has to test. Inicializar must come first, since it sets the item total, the gauge range and
 * the colour step that the later calls use.
 */
#include "FrmInfoP50.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"

#include <QBoxLayout>
#include <QGridLayout>

#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The heights go to panel() as minimums, so a panel can still grow when its contents need more.
constexpr int kWidth = 420;
constexpr int kSuperiorHeight = 100;
constexpr int kSuperior1Height = 40;
constexpr int kInferior1Height = 28;
constexpr int kInferiorHeight = 34;

// A caption: as wide as its text asks, however long translation makes it.
TLabel* caption(QWidget* parent, const char* name, const QString& text) {
    auto* created = new TLabel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(text);
    return created;
}

// A value written while the job runs: it takes the room left and never widens the
// form under the user's eyes.
TLabel* value(QWidget* parent, const char* name) {
    auto* created = new TLabel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return created;
}

// Sets a minimum height and not a fixed one, so that a larger font does not cut off the contents.
TPanel* panel(QWidget* parent, const char* name, int height) {
    auto* created = new TPanel(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setFrameShape(QFrame::NoFrame);
    created->setMinimumHeight(height);
    return created;
}

// The Minimum policy keeps a button from shrinking below its text, while the row can still stretch
// all the buttons to share the width.
TSpeedButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* created = new TSpeedButton(parent);
    created->setObjectName(QString::fromLatin1(name));
    created->setCaption(caption);
    created->setFlat(true);
    created->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    created->setMinimumHeight(26);
    return created;
}

// Caption and value side by side, rows packed at the top of a panel kept at its
// designed height.
QGridLayout* pairs(QWidget* panel, QMargins margins) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(margins);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    grid->setColumnStretch(1, 1);
    return grid;
}

// Gives 0 for a start time never set, and also when the clock has been put back since, so the
// formats never receive a negative time.
qint64 elapsed(const QDateTime& since) {
    return since.isValid() ? std::max<qint64>(0, since.msecsTo(Clock::now())) : 0;
}

} // namespace

// For example, 3725045 ms gives "2m:5s:45ms": the 62 whole minutes wrap to 2 and the hour is lost.
QString FormatoUltimoTiempo(qint64 milliseconds) {
    milliseconds = std::max<qint64>(0, milliseconds);
    return QString::number(milliseconds / 60000 % 60) + QStringLiteral("m:") +
           QString::number(milliseconds / 1000 % 60) + QStringLiteral("s:") +
           QString::number(milliseconds % 1000) + QStringLiteral("ms");
}

// For example, 3725045 ms gives "1h:02m:05s". Hours wrap after a day, so 25 hours show as
// "1h:00m:00s".
QString FormatoTiempoTranscurrido(qint64 milliseconds) {
    milliseconds = std::max<qint64>(0, milliseconds);
    return QString::number(milliseconds / 3600000 % 24) + QStringLiteral("h:") +
           QStringLiteral("%1").arg(milliseconds / 60000 % 60, 2, 10, QChar(u'0')) +
           QStringLiteral("m:") +
           QStringLiteral("%1").arg(milliseconds / 1000 % 60, 2, 10, QChar(u'0')) + u's';
}

TFrmInfoP50::TFrmInfoP50(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmInfoP50"));
    // The flags ask for no close button; BSalir is the way out on offer, and Finalizar enables it.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setBorderStyle(TFormBorderStyle::bsSingle);
    setCaption(QStringLiteral("Información del Proceso"));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    PSuperior = panel(this, "PSuperior", kSuperiorHeight);
    LNombreItemActual = value(PSuperior, "LNombreItemActual");
    LItemActual = value(PSuperior, "LItemActual");
    // Replaces the elastic width set by value(): the counter keeps a constant width at the right
    // edge, so the item name beside it does not shift as the numbers grow.
    LItemActual->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    LItemActual->setFixedWidth(142);
    LItemActual->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = LItemActual->font();
    bold.setBold(true);
    LItemActual->setFont(bold);
    LItemActual->setStyleSheet(QStringLiteral("color: navy"));
    LMensaje = caption(PSuperior, "LMensaje", QStringLiteral("Mensaje del Proceso:"));
    LMensajeDelProceso = value(PSuperior, "LMensajeDelProceso");
    LUltimo = caption(PSuperior, "LUltimo", QStringLiteral("Ultimo Error:"));
    LUltimo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LUltimoError = value(PSuperior, "LUltimoError");
    LUltimoError->setWordWrap(true);
    LUltimoError->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines, whatever the length of the error.
    LUltimoError->setFixedHeight(2 * LUltimoError->fontMetrics().lineSpacing());
    LErrores = caption(PSuperior, "LErrores", QStringLiteral("Número de errores producidos:"));
    LNumeroDeErroresProducidos = value(PSuperior, "LNumeroDeErroresProducidos");
    // Three columns: the item name spans the first two and leaves the third to the counter, while
    // the values in the other rows span the last two.
    QGridLayout* detalles = pairs(PSuperior, {8, 6, 8, 4});
    detalles->addWidget(LNombreItemActual, 0, 0, 1, 2);
    detalles->addWidget(LItemActual, 0, 2);
    detalles->addWidget(LMensaje, 1, 0);
    detalles->addWidget(LMensajeDelProceso, 1, 1, 1, 2);
    detalles->addWidget(LUltimo, 2, 0);
    detalles->addWidget(LUltimoError, 2, 1, 1, 2);
    detalles->addWidget(LErrores, 3, 0);
    detalles->addWidget(LNumeroDeErroresProducidos, 3, 1, 1, 2);
    // Row 4 is empty; its stretch takes the spare height and so keeps the rows above it packed.
    detalles->setRowStretch(4, 1);

    GBTiempos = new TGroupBox(this);
    GBTiempos->setObjectName(QStringLiteral("GBTiempos"));
    GBTiempos->setCaption(QStringLiteral(" Estadísticas "));
    PSuperior1 = panel(GBTiempos, "PSuperior1", kSuperior1Height);
    LUltimoT = caption(PSuperior1, "LUltimoT", QStringLiteral("Ultimo tiempo Registrado:"));
    LUltimoTiempo = value(PSuperior1, "LUltimoTiempo");
    LTmpTrn = caption(PSuperior1, "LTmpTrn", QStringLiteral("Tiempo Transcurrido:"));
    LTiempoTranscurrido = value(PSuperior1, "LTiempoTranscurrido");
    QGridLayout* tiempos = pairs(PSuperior1, {4, 2, 4, 2});
    tiempos->addWidget(LUltimoT, 0, 0);
    tiempos->addWidget(LUltimoTiempo, 0, 1);
    tiempos->addWidget(LTmpTrn, 1, 0);
    tiempos->addWidget(LTiempoTranscurrido, 1, 1);
    tiempos->setRowStretch(2, 1);
    PInferior1 = panel(GBTiempos, "PInferior1", kInferior1Height);
    GBarraDeAvance = new TGauge(PInferior1);
    GBarraDeAvance->setObjectName(QStringLiteral("GBarraDeAvance"));
    GBarraDeAvance->setBorderStyle(false);
    GBarraDeAvance->setForeColor(clLime);
    auto* barra = new QHBoxLayout(PInferior1);
    barra->setContentsMargins(4, 4, 4, 4);
    barra->addWidget(GBarraDeAvance);
    // No gap between the panels: hiding the details takes exactly their height away.
    auto* grupo = new QVBoxLayout(GBTiempos);
    grupo->setContentsMargins(4, 0, 4, 6);
    grupo->setSpacing(0);
    grupo->addWidget(PSuperior1);
    grupo->addWidget(PInferior1);

    PInferior = panel(this, "PInferior", kInferiorHeight);
    SBVerDetalles = button(PInferior, "SBVerDetalles", QStringLiteral("&Ver Detalles"));
    BDetenerProceso = button(PInferior, "BDetenerProceso", QStringLiteral("Detener Proceso"));
    BSalir = button(PInferior, "BSalir", QStringLiteral("&Salir"));
    SBVerDetalles->OnClick = [this](QObject*) { SBVerDetallesClick(); };
    BDetenerProceso->OnClick = [this](QObject*) { BDetenerProcesoClick(); };
    BSalir->OnClick = [this](QObject*) { close(); };
    auto* botones = new QHBoxLayout(PInferior);
    botones->setContentsMargins(8, 4, 8, 4);
    botones->setSpacing(7);
    for (TSpeedButton* boton : {SBVerDetalles, BDetenerProceso, BSalir}) {
        botones->addWidget(boton, 1);
    }

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    // The designed width, wider only when the captions ask; the height follows the
    // panels shown.
    whole->setSizeConstraint(QLayout::SetFixedSize);
    whole->addStrut(kWidth);
    whole->addWidget(PSuperior);
    auto* marco = new QHBoxLayout;
    marco->setContentsMargins(4, 0, 4, 0);
    marco->addWidget(GBTiempos);
    whole->addLayout(marco);
    whole->addWidget(PInferior);

    // Must precede the centring below: it activates the layouts, which gives rect() its real size.
    layoutPanels();
    if (const QWidget* window = owner ? owner->window() : nullptr) {
        // With the owner's window centred on (500, 400) and a form of 420 by 260, whose own centre
        // is (209, 129), the form moves to (291, 271).
        move(window->geometry().center() - rect().center());
    }
}

// Shows or hides both detail panels together, leaving the gauge and the buttons visible. The group
// box's layout is activated before the form's, because the form's height depends on the height of
// the group box.
void TFrmInfoP50::layoutPanels() {
    PSuperior->setVisible(FVerDetalles);
    PSuperior1->setVisible(FVerDetalles);
    // The form takes its new height now, not when the event loop next runs.
    GBTiempos->layout()->activate();
    layout()->activate();
}

// repaint() draws immediately. A mere update() would wait for the event loop, which does not run
// while the job is busy.
void TFrmInfoP50::setLabel(TLabel* target, const QString& text) {
    target->setCaption(text);
    target->repaint();
}

// Reads FItemsAProcesar for the "3 de 10" text, so the total must be stored before this is called.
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

// With pResetAll false, the error count, the last error, the job's start time and a requested stop
// carry over, so several batches can be reported as one job. The item count, the message and the
// gauge are treated as new either way, except that the message stays if a stop is pending.
void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
    NombreItemActual(QString());
    FItemsAProcesar = pCantidadDeRegistros;
    // Has to follow NombreItemActual, which has just advanced the counter by one; without this the
    // first item would not be numbered 1.
    SetItemActual(0);
    if (pResetAll) {
        SetNumeroDeErroresProducidos(0);
        setLabel(LUltimoError, QString());
        setLabel(LUltimoTiempo, QStringLiteral("00m:00s:00ms"));
        setLabel(LTiempoTranscurrido, QStringLiteral("0h:00m:00s"));
        BSalir->setEnabled(false);
        BDetenerProceso->setEnabled(true);
        // Discards the start time that the NombreItemActual call above may have set. The job's
        // clock then starts with the first real item and not here.
        FHoraDeInicioTransAsignada = false;
        FContinuarProceso = true;
    }
    // Comes after FContinuarProceso is restored, because MensajeDelProceso ignores every text
    // while that flag is false.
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

// Numbers the item itself, one past the last. Use the other overload when the caller keeps its own
// count.
void TFrmInfoP50::NombreItemActual(const QString& Value) {
    NombreItemActual(Value, FItemActual + 1);
}

// Marks the start of an item, and of the job if none is recorded yet. Pending events run at the
// end, so a click on BDetenerProceso can turn ContinuarProceso false during this call. The item's
// time is taken before that, so handling those events counts towards it.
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

// The identification arrives as a double; rounding and the 'f' format with no decimals print
// 1234567890 in full, where the default format would give 1.23457e+09.
void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre) {
    NombreItemActual(QString::number(std::round(pIdentificacion), 'f', 0) + QStringLiteral("   ") +
                     pNombre);
}

void TFrmInfoP50::EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu) {
    NombreItemActual(QString::number(std::round(pIdentificacion), 'f', 0) + QStringLiteral("   ") +
                         pNombre,
                     pInRegActu);
}

// Once a stop has been asked for, texts are dropped, Finalizar's included, so the stopping message
// stays on screen until Inicializar resets the flag.
void TFrmInfoP50::MensajeDelProceso(const QString& Value) {
    if (FContinuarProceso) {
        setLabel(LMensajeDelProceso, Value);
    }
}

// An empty text clears the last error without touching the count. Any other text is prefixed with
// the item name on screen and counted, so NombreItemActual must have been called for that item
// first.
void TFrmInfoP50::UltimoError(const QString& Value) {
    if (Value.isEmpty()) {
        setLabel(LUltimoError, QString());
        return;
    }
    setLabel(LUltimoError, LNombreItemActual->Caption() + QStringLiteral(": ") + Value);
    SetNumeroDeErroresProducidos(FNumeroDeErroresProducidos + 1);
}

// Records a finished item: times, gauge position and colour. Up to half of the maximum red rises,
// and after that green falls. With 10 items, item 1 gives red 51, item 5 reaches red 255 with
// green still 255, which is yellow, item 6 lowers green to 204 and item 10 brings it to 0. The
// colour moves one step per call whatever the position, so call this once per item.
void TFrmInfoP50::terminado(int position) {
    MostrarUltimoTiempo();
    MostrarTiempoTranscurrido();
    GBarraDeAvance->setProgress(position);
    const int maximum = GBarraDeAvance->MaxValue();
    const double ratio = maximum > 0 ? double(GBarraDeAvance->Progress()) / maximum : 0.0;
    if (ratio <= 0.5) {
        // The clamps matter for odd totals: with 5 items the step is 102, and green goes 153, 51
        // and then 0 instead of -51.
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

// Sets the gauge to the given position, where the overload without arguments adds one to the
// current position.
void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
    terminado(pInRegActu);
}

// Leaves the form open with BSalir enabled, so the user can read the result until the form is
// closed or freed.
void TFrmInfoP50::Finalizar() {
    MostrarTiempoTranscurrido();
    MensajeDelProceso(QStringLiteral("PROCESO TERMINADO"));
    BSalir->setEnabled(true);
    BDetenerProceso->setEnabled(false);
    GBarraDeAvance->setForeColor(rgbColor(0, 0, 255));
}

// The message must be set before the flag is cleared, or MensajeDelProceso would discard it. The
// job goes on until it next tests ContinuarProceso.
void TFrmInfoP50::BDetenerProcesoClick() {
    MensajeDelProceso(QStringLiteral("DETENIENDO EL PROCESO..."));
    FContinuarProceso = false;
}

void TFrmInfoP50::SBVerDetallesClick() {
    FVerDetalles = !FVerDetalles;
    layoutPanels();
}

} // namespace tarvik
