/*
 * Shows a small waiting window with a busy bar and the time elapsed while its caller works.
 * Mostrar creates and shows it, the show event notes the start time and starts a one-second timer,
 * and each tick rewrites the elapsed time. The caller's work may hold up the event loop, so
 * messages are processed by hand at each of these steps.
 */
#include "FrmEspera.h"

#include "FrmInfoP50.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace tarvik {

TFrmEspera::TFrmEspera(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("FrmEspera"));
    // No border icons: the export closes it, not the user.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setBorderStyle(TFormBorderStyle::bsSingle);
    setCaption(QStringLiteral("Procesando"));

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new TLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCaption(QStringLiteral("Exportando a Excel, espere un momento por favor."));
    Label1->setAlignment(Qt::AlignCenter);
    LblTimeEllapsed = new TLabel(Panel1);
    LblTimeEllapsed->setObjectName(QStringLiteral("LblTimeEllapsed"));
    LblTimeEllapsed->setAlignment(Qt::AlignCenter);
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 0); // marquee
    ProgressBar1->setTextVisible(false);
    auto* inner = new QVBoxLayout(Panel1);
    inner->addWidget(Label1);
    inner->addWidget(LblTimeEllapsed);
    inner->addWidget(ProgressBar1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);
    setFixedSize(360, 110);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    // The tick goes through the application's guarded call, so that an exception in it is dealt
    // with there and does not escape into Qt's event loop.
    connect(Timer1, &QTimer::timeout, this,
            [this] { Application::instance().guarded([this] { Timer1Timer(); }, this); });
    // Runs after the fixed size is set, because it uses half of that size: an owner centred at
    // (500, 400) puts the corner at (321, 346). Without an owner the position is left to the
    // window system.
    if (const QWidget* window = owner ? owner->window() : nullptr) {
        move(window->geometry().center() - rect().center());
    }
}

// The caller owns the result and must keep it for as long as the work lasts; letting it go closes
// the window.
std::unique_ptr<TFrmEspera> TFrmEspera::Mostrar(QWidget* owner, const QString& text) {
    auto form = std::make_unique<TFrmEspera>(owner);
    form->Label1->setCaption(text);
    form->show();
    // Lets the window paint before the caller starts its work.
    Application::instance().ProcessMessages();
    return form;
}

void TFrmEspera::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    FormShow();
}

void TFrmEspera::FormShow() {
    Application::instance().ProcessMessages();
    // Each show event starts the count again from zero.
    gDtHorInic = Clock::now();
    Timer1->start();
    ProgressBar1->setValue(ProgressBar1->value() + 1);
    Application::instance().ProcessMessages();
}

void TFrmEspera::Timer1Timer() {
    // Measured from the clock, not by counting ticks, so late or missed ticks do not falsify it.
    // If the clock is set back the difference turns negative and is shown as zero.
    LblTimeEllapsed->setCaption(
        FormatoTiempoTranscurrido(std::max<qint64>(0, gDtHorInic.msecsTo(Clock::now()))));
    // Paints at once, without waiting for the event loop.
    LblTimeEllapsed->repaint();
    Application::instance().ProcessMessages();
}

} // namespace tarvik
