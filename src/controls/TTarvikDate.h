#pragma once

#include "platform/ui/Form.h"

#include <QPointer>
#include <functional>

class QCalendarWidget;
class QPushButton;

namespace tarvik {

class TSpeedButton;

// The borderless, round-cornered calendar the date button opens.
class TTarvikDate : public TForm {
    Q_OBJECT

public:
    enum class TModalResult : quint8 { mrNone, mrOk, mrCancel };

    explicit TTarvikDate(QWidget* owner = nullptr);

    // Shows the calendar on the given date (today when it is not a date in the short
    // date format) and answers the date picked, in the short date format, or
    // "Unknown" when the calendar was closed without accepting.
    QString GetDate(const QString& fecha);

    QCalendarWidget* MnthClndrTarvik() const { return m_calendar; }
    QPushButton* BtnAceptar() const { return m_aceptar; }
    TSpeedButton* SpeedButton1() const { return m_cerrar; }
    TModalResult ModalResult() const { return m_result; }
    void setModalResult(TModalResult result);

    // How the calendar is shown modally: by default a local event loop until it
    // closes. Tests install a runner that drives the form and returns at once.
    using Runner = std::function<void(TTarvikDate&)>;
    class RunnerOverride {
    public:
        explicit RunnerOverride(Runner runner);
        ~RunnerOverride();
        RunnerOverride(const RunnerOverride&) = delete;
        RunnerOverride& operator=(const RunnerOverride&) = delete;

    private:
        Runner m_previous;
    };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void clipRounded(int cornerWidth, int cornerHeight);

    QCalendarWidget* m_calendar;
    QPushButton* m_aceptar;
    TSpeedButton* m_cerrar;
    QString m_fecha;
    TModalResult m_result = TModalResult::mrNone;
};

} // namespace tarvik
