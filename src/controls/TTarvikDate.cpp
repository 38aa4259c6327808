#include "TTarvikDate.h"

#include "FechaFormato.h"

#include "platform/core/Clock.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/SpeedButton.h"

#include <QCalendarWidget>
#include <QEventLoop>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QTextCharFormat>

namespace tarvik {

namespace {
void runModally(TTarvikDate& form) {
    QEventLoop loop;
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    while (form.ModalResult() == TTarvikDate::TModalResult::mrNone && form.isVisible()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    form.hide();
}

TTarvikDate::Runner& runner() {
    static TTarvikDate::Runner current = runModally;
    return current;
}
} // namespace

TTarvikDate::TTarvikDate(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("TarvikDate"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setBorderStyle(TFormBorderStyle::bsNone);
    setCaption(QStringLiteral("Tarvik Calendario"));
    setFixedSize(220, 228);
    setAutoFillBackground(true);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MnthClndrTarvik"));
    m_calendar->setGeometry(8, 30, 204, 158);
    QFont bold = m_calendar->font();
    bold.setBold(true);
    m_calendar->setFont(bold);
    m_calendar->setStyleSheet(QStringLiteral(
        "QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: rgb(47, 124, 187); }"
        "QCalendarWidget QToolButton { color: white; }"
        "QCalendarWidget QAbstractItemView { background-color: white; color: palette(window-text); "
        "}"));
    QTextCharFormat title;
    title.setBackground(QColor(47, 124, 187));
    title.setForeground(Qt::white);
    m_calendar->setHeaderTextFormat(title);

    m_cerrar = new TSpeedButton(this);
    m_cerrar->setObjectName(QStringLiteral("SpeedButton1"));
    m_cerrar->setCaption(QStringLiteral("X"));
    m_cerrar->setFlat(true);
    QFont closeFont = m_cerrar->font();
    closeFont.setBold(true);
    m_cerrar->setFont(closeFont);
    m_cerrar->setGeometry(width() - 17 - 6, 6, 17, 17);
    m_cerrar->OnClick = [this](QObject*) { setModalResult(TModalResult::mrCancel); };

    m_aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    m_aceptar->setObjectName(QStringLiteral("BtnAceptar"));
    m_aceptar->setDefault(true);
    m_aceptar->setGeometry(72, 196, 76, 25);
    connect(m_aceptar, &QPushButton::clicked, this, [this] { setModalResult(TModalResult::mrOk); });
    connect(m_calendar, &QCalendarWidget::activated, m_aceptar, &QPushButton::click);

    clipRounded(width() / 10, height() / 10);
}

void TTarvikDate::setModalResult(TModalResult result) {
    m_result = result;
    if (result != TModalResult::mrNone) {
        hide();
    }
}

void TTarvikDate::clipRounded(int cornerWidth, int cornerHeight) {
    QPainterPath path;
    path.addRoundedRect(rect(), cornerWidth / 2.0, cornerHeight / 2.0);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TTarvikDate::showEvent(QShowEvent* event) {
    clipRounded(17, 17);
    TForm::showEvent(event);
}

QString TTarvikDate::GetDate(const QString& fecha) {
    m_fecha = fecha.left(255);
    const std::optional<QDate> date = LeerFechaCorta(m_fecha);
    m_calendar->setSelectedDate(date ? *date : Clock::today());
    m_result = TModalResult::mrNone;
    runner()(*this);
    return m_result == TModalResult::mrOk ? DateToStr(m_calendar->selectedDate())
                                          : QStringLiteral("Unknown");
}

TTarvikDate::RunnerOverride::RunnerOverride(Runner replacement)
    : m_previous(std::exchange(runner(), std::move(replacement))) {}

TTarvikDate::RunnerOverride::~RunnerOverride() {
    runner() = std::move(m_previous);
}

} // namespace tarvik
