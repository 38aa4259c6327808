/*
 * Checks two progress forms under a frozen clock, so that elapsed times are exact numbers. In
 * TFrmInfoP50 a job calls Inicializar first, then for each item NombreItemActual or EmpleadoActual
 * followed by the matching finish call, and Finalizar at the end, asking ContinuarProceso between
 * items. The stop button turns that answer to false, and its click can arrive while a new item is
 * being announced. TFrmEspera shows a text and counts time with its timer. Parameterised suites
 * cover the gauge colours and the two time formats.
 */
#include "framework/dialogs/FrmEspera.h"
#include "framework/dialogs/FrmInfoP50.h"
#include "platform/core/Clock.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "support/CaptionFit.h"
#include "support/MouseClick.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tarvik;

namespace {

const QDateTime kStart(QDate(2024, 3, 15), QTime(9, 0));

using tarvik::test::mouseClickMiddle;

// Freezes the process-wide clock for one scope. Without the destructor, later tests would see a
// stopped clock.
struct FixedClock {
    explicit FixedClock(const QDateTime& at) { Clock::setFixed(at); }
    ~FixedClock() { Clock::clearFixed(); }
    // now() returns the fixed time here, so steps add up and no real time passes.
    void advance(qint64 ms) { Clock::setFixed(Clock::now().addMSecs(ms)); }
};

struct Rgb {
    int red;
    int green;
    int blue;
};

// TColor keeps red in the lowest byte: 0x0000FFFF gives red 255, green 255, blue 0.
Rgb rgbOf(TColor color) {
    return {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
}

class FrmInfoP50Test : public ::testing::Test {
protected:
    // Comes before form, so the time is fixed before the form is built and released after it is
    // destroyed.
    FixedClock clock{kStart};
    TFrmInfoP50 form;
};

TEST_F(FrmInfoP50Test, InicializarResetsCounterTimesGaugeAndButtons) {
    form.Inicializar(10, true);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Caption(), u"Información del Proceso");
    EXPECT_EQ(form.LItemActual->Caption(), u"0 de 10");
    // The reset text pads with zeros, unlike FormatoUltimoTiempo, which gives 0m:0s:0ms for 0.
    EXPECT_EQ(form.LUltimoTiempo->Caption(), u"00m:00s:00ms");
    EXPECT_EQ(form.LTiempoTranscurrido->Caption(), u"0h:00m:00s");
    EXPECT_EQ(form.LNumeroDeErroresProducidos->Caption(), u"0");
    EXPECT_EQ(form.GBarraDeAvance->ForeColor(), clLime);
    EXPECT_EQ(form.GBarraDeAvance->MaxValue(), 10);
    EXPECT_EQ(form.GBarraDeAvance->Progress(), 0);
    EXPECT_FALSE(form.BSalir->isEnabled());
    EXPECT_TRUE(form.BDetenerProceso->isEnabled());
    EXPECT_TRUE(form.ContinuarProceso());
}

TEST_F(FrmInfoP50Test, MayNotGoOnBeforeInicializar) {
    EXPECT_FALSE(form.ContinuarProceso());
    // A message is dropped while the job may not go on, so the label stays empty.
    form.MensajeDelProceso(QStringLiteral("x"));
    EXPECT_EQ(form.LMensajeDelProceso->Caption(), u"");
}

TEST_F(FrmInfoP50Test, ItemsAdvanceTheCounterAndEmployeesShowTheirNumber) {
    form.Inicializar(4, true);
    form.NombreItemActual(QStringLiteral("uno"));
    EXPECT_EQ(form.LItemActual->Caption(), u"1 de 4");
    form.EmpleadoActual(1234.0, QStringLiteral("PEREZ JUAN"));
    EXPECT_EQ(form.LNombreItemActual->Caption(), u"1234   PEREZ JUAN");
    EXPECT_EQ(form.LItemActual->Caption(), u"2 de 4");
    // The optional third argument sets the counter itself; without it the counter goes up by one,
    // as from 1 to 2 above.
    form.EmpleadoActual(77.0, QStringLiteral("ROJAS"), 4);
    EXPECT_EQ(form.LItemActual->Caption(), u"4 de 4");
    form.EmpleadoActualTerminado(3);
    EXPECT_EQ(form.GBarraDeAvance->Progress(), 3);
    // Progress is capped at the item count: 99 becomes 4.
    form.EmpleadoActualTerminado(99);
    EXPECT_EQ(form.GBarraDeAvance->Progress(), 4);
}

TEST_F(FrmInfoP50Test, UltimoErrorNamesTheItemAndCounts) {
    form.Inicializar(3, true);
    form.NombreItemActual(QStringLiteral("X"));
    form.UltimoError(QStringLiteral("sin cuenta"));
    EXPECT_EQ(form.LUltimoError->Caption(), u"X: sin cuenta");
    EXPECT_EQ(form.LNumeroDeErroresProducidos->Caption(), u"1");
    // An empty text clears the label and is not counted as an error.
    form.UltimoError(QString());
    EXPECT_EQ(form.LUltimoError->Caption(), u"");
    EXPECT_EQ(form.LNumeroDeErroresProducidos->Caption(), u"1");
    form.UltimoError(QStringLiteral("otra"));
    EXPECT_EQ(form.LNumeroDeErroresProducidos->Caption(), u"2");
    // A new job without reset keeps the count; with reset it starts again.
    form.Inicializar(3, false);
    EXPECT_EQ(form.LNumeroDeErroresProducidos->Caption(), u"2");
    form.Inicializar(3, true);
    EXPECT_EQ(form.LNumeroDeErroresProducidos->Caption(), u"0");
    EXPECT_EQ(form.LUltimoError->Caption(), u"");
}

TEST_F(FrmInfoP50Test, StopButtonStopsTheJobAndKeepsItsMessage) {
    form.Inicializar(5, true);
    form.NombreItemActual(QStringLiteral("a"));
    form.MensajeDelProceso(QStringLiteral("copiando"));
    EXPECT_EQ(form.LMensajeDelProceso->Caption(), u"copiando");
    mouseClickMiddle(form.BDetenerProceso);
    EXPECT_FALSE(form.ContinuarProceso());
    EXPECT_EQ(form.LMensajeDelProceso->Caption(), u"DETENIENDO EL PROCESO...");
    // Neither a later message nor Finalizar may replace the stop notice, though Finalizar still
    // swaps which of the two buttons is enabled.
    form.MensajeDelProceso(QStringLiteral("más"));
    form.Finalizar();
    EXPECT_EQ(form.LMensajeDelProceso->Caption(), u"DETENIENDO EL PROCESO...");
    EXPECT_TRUE(form.BSalir->isEnabled());
    EXPECT_FALSE(form.BDetenerProceso->isEnabled());
    mouseClickMiddle(form.BSalir);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrmInfoP50Test, AClickDuringTheJobStopsItAtTheNextItem) {
    // The job runs on the user-interface thread; the user's click arrives while the
    // form lets pending events through at a new item.
    form.Inicializar(10, true);
    int done = 0;
    for (int item = 1; item <= 10 && form.ContinuarProceso(); ++item) {
        if (item == 4) {
            // A zero timer fires when events are processed, here inside NombreItemActual for item
            // 4. Item 4 is still finished and counted, and the loop ends at the check before item
            // 5, so done is 4. Clicking directly would not show that the form lets events through.
            QTimer::singleShot(0, form.BDetenerProceso,
                               [this] { mouseClickMiddle(form.BDetenerProceso); });
        }
        form.NombreItemActual(QStringLiteral("registro %1").arg(item));
        form.ItemActualTerminado();
        ++done;
    }
    form.Finalizar();
    EXPECT_EQ(done, 4);
    EXPECT_EQ(form.LItemActual->Caption(), u"4 de 10");
    EXPECT_EQ(form.GBarraDeAvance->Progress(), 4);
    EXPECT_EQ(form.LMensajeDelProceso->Caption(), u"DETENIENDO EL PROCESO...");
}

TEST_F(FrmInfoP50Test, FinalizarSaysDoneAndTurnsBlue) {
    form.Inicializar(2, true);
    form.NombreItemActual(QStringLiteral("a"));
    clock.advance(61000);
    form.ItemActualTerminado();
    form.Finalizar();
    EXPECT_EQ(form.LMensajeDelProceso->Caption(), u"PROCESO TERMINADO");
    EXPECT_EQ(form.GBarraDeAvance->ForeColor(), clBlue);
    EXPECT_EQ(form.LTiempoTranscurrido->Caption(), u"0h:01m:01s");
}

TEST_F(FrmInfoP50Test, ItemAndJobTimesComeFromTheClock) {
    form.Inicializar(2, true);
    form.NombreItemActual(QStringLiteral("largo"));
    // ((60 + 2) * 60 + 3) * 1000 + 500 is 3723500 ms. The item format has no hours field and shows
    // 2m:3s:500ms; the job format drops the milliseconds.
    clock.advance(((1 * 60 + 2) * 60 + 3) * 1000 + 500);
    form.ItemActualTerminado();
    EXPECT_EQ(form.LUltimoTiempo->Caption(), u"2m:3s:500ms");
    EXPECT_EQ(form.LTiempoTranscurrido->Caption(), u"1h:02m:03s");
    // The job's start is taken once, at its first item.
    form.NombreItemActual(QStringLiteral("corto"));
    // The job total is now 3723507 ms, so its text in whole seconds is unchanged, while the item
    // time starts again and reads 7 ms.
    clock.advance(7);
    form.ItemActualTerminado();
    EXPECT_EQ(form.LUltimoTiempo->Caption(), u"0m:0s:7ms");
    EXPECT_EQ(form.LTiempoTranscurrido->Caption(), u"1h:02m:03s");
}

TEST_F(FrmInfoP50Test, VerDetallesHidesTheDetailPanelsAndShrinksTheForm) {
    form.Inicializar(1, true);
    // Heights are taken while the panels are visible. Hiding both shortens the form by the two
    // heights together, while GBTiempos loses just that of PSuperior1.
    const int height = form.height();
    const int groupHeight = form.GBTiempos->height();
    const int panels = form.PSuperior->height() + form.PSuperior1->height();
    mouseClickMiddle(form.SBVerDetalles);
    EXPECT_FALSE(form.PSuperior->isVisible());
    EXPECT_FALSE(form.PSuperior1->isVisible());
    EXPECT_EQ(form.height(), height - panels);
    EXPECT_EQ(form.GBTiempos->height(), groupHeight - form.PSuperior1->height());
    EXPECT_TRUE(form.GBarraDeAvance->isVisible());
    EXPECT_LE(form.PInferior->geometry().bottom(), form.height());
    mouseClickMiddle(form.SBVerDetalles);
    EXPECT_TRUE(form.PSuperior->isVisible());
    EXPECT_EQ(form.height(), height);
}

TEST_F(FrmInfoP50Test, LongerCaptionsGrowTheFormInsteadOfBeingCut) {
    EXPECT_EQ(form.width(), 420);
    test::lengthenCaptions(form, QStringLiteral(" (texto traducido bastante más largo)"));
    form.Inicializar(3, true);
    // Qt recalculates layouts from posted events, so sizes are compared after they have settled.
    test::settleLayouts();
    test::expectCaptionsShownWhole(form);
    EXPECT_GT(form.width(), 420);
    // What the job writes takes the room left; the form does not jump under the user.
    const QSize size = form.size();
    form.NombreItemActual(QString(300, u'N'));
    form.MensajeDelProceso(QString(300, u'M'));
    form.UltimoError(QString(600, u'E'));
    test::settleLayouts();
    EXPECT_EQ(form.size(), size);
    mouseClickMiddle(form.SBVerDetalles);
    test::settleLayouts();
    test::expectCaptionsShownWhole(form);
}

// One job: its item count and the gauge colour expected after each finished item. afterEach may
// hold more entries than items.
struct ColourCase {
    const char* name;
    int items;
    std::vector<Rgb> afterEach;
};

class GaugeColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(GaugeColourTest, RampsFromGreenThroughYellowToRedByFinishedItems) {
    FixedClock clock{kStart};
    TFrmInfoP50 form;
    const ColourCase& c = GetParam();
    form.Inicializar(c.items, true);
    for (size_t i = 0; i < c.afterEach.size(); ++i) {
        form.NombreItemActual(QString::number(i));
        form.ItemActualTerminado();
        const Rgb got = rgbOf(form.GBarraDeAvance->ForeColor());
        EXPECT_EQ(got.red, c.afterEach[i].red) << "after item " << i + 1;
        EXPECT_EQ(got.green, c.afterEach[i].green) << "after item " << i + 1;
        EXPECT_EQ(got.blue, 0);
    }
}

// The expected colours fit a step of 510 / items. Red rises while it stays within 255, then green
// falls to 0. For three items the step is 170: red 170, then, as 340 is too much, green 255 - 170
// = 85, then 0. For one item the step of 510 does not fit, so red stays 0 and green drops to 0 at
// once. A third item in a job of two leaves the colour at red.
INSTANTIATE_TEST_SUITE_P(
    Items, GaugeColourTest,
    ::testing::Values(ColourCase{"Three", 3, {{170, 255, 0}, {170, 85, 0}, {170, 0, 0}}},
                      ColourCase{"One", 1, {{0, 0, 0}}},
                      ColourCase{"Ten",
                                 10,
                                 {{51, 255, 0},
                                  {102, 255, 0},
                                  {153, 255, 0},
                                  {204, 255, 0},
                                  {255, 255, 0},
                                  {255, 204, 0},
                                  {255, 153, 0},
                                  {255, 102, 0},
                                  {255, 51, 0},
                                  {255, 0, 0}}},
                      ColourCase{
                          "MoreItemsThanTheJob", 2, {{255, 255, 0}, {255, 0, 0}, {255, 0, 0}}}),
    [](const auto& param) { return std::string(param.param.name); });

struct TimeCase {
    const char* name;
    qint64 ms;
    const char* ultimo;
    const char* transcurrido;
};

class TimeFormatTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeFormatTest, FormatsItemAndJobTimes) {
    const TimeCase& c = GetParam();
    EXPECT_EQ(FormatoUltimoTiempo(c.ms), QString::fromLatin1(c.ultimo));
    EXPECT_EQ(FormatoTiempoTranscurrido(c.ms), QString::fromLatin1(c.transcurrido));
}

// Fields wrap instead of growing: the item format drops whole hours, and 25 hours read as 1h in
// the job format. Milliseconds are cut, not rounded (59999 gives 59s), and a negative duration
// counts as zero. gtest needs the names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Durations, TimeFormatTest,
    ::testing::Values(TimeCase{"Zero", 0, "0m:0s:0ms", "0h:00m:00s"},
                      TimeCase{"OneHourTwoMinutesThreeAndAHalfSeconds", 3723500, "2m:3s:500ms",
                               "1h:02m:03s"},
                      TimeCase{"TwentyFiveHours", 25 * 3600000LL, "0m:0s:0ms", "1h:00m:00s"},
                      TimeCase{"JustUnderAMinute", 59999, "0m:59s:999ms", "0h:00m:59s"},
                      TimeCase{"ClockWentBack", -5000, "0m:0s:0ms", "0h:00m:00s"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrmEspera, ShowsTheCallersTextAndCountsTheElapsedTime) {
    FixedClock clock{kStart};
    QWidget owner;
    auto form =
        TFrmEspera::Mostrar(&owner, QStringLiteral("Exportando a Excel, espere por favor."));
    EXPECT_EQ(form->Caption(), u"Procesando");
    EXPECT_EQ(form->Label1->Caption(), u"Exportando a Excel, espere por favor.");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_EQ(form->ProgressBar1->maximum(), 0); // marquee
    EXPECT_EQ(form->parent(), &owner);

    clock.advance((3600 + 2 * 60 + 5) * 1000);
    // Shortens the wait for a tick from one second to 5 ms. The tick comes from real time, the
    // displayed value from the frozen clock.
    form->Timer1->setInterval(5);
    QElapsedTimer waited;
    waited.start();
    // The label is empty until the first tick. The real-time limit of 5 seconds turns a timer that
    // does not fire into a failed check instead of a hang.
    while (form->LblTimeEllapsed->Caption().isEmpty() && waited.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(form->LblTimeEllapsed->Caption(), u"1h:02m:05s");
}

// Construction alone sets the default text; starting the timer is left to showing the form.
TEST(FrmEspera, TimerIsIdleUntilShown) {
    TFrmEspera form;
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_EQ(form.Label1->Caption(), u"Exportando a Excel, espere un momento por favor.");
}

} // namespace
