#pragma once

#include "platform/ui/Form.h"

#include <QDateTime>
#include <memory>

class QProgressBar;
class QTimer;

namespace tarvik {

class TLabel;
class TPanel;

// "Procesando": says that an export is running and counts the time since it was
// shown under a marquee bar. The timer only ticks while the exporter lets pending
// events through.
class TFrmEspera : public TForm {
    Q_OBJECT

public:
    explicit TFrmEspera(QWidget* owner = nullptr);

    // Creates the form owned by owner with text in Label1, shows it and lets the first
    // paint through; the export frees it when it ends however it ends.
    static std::unique_ptr<TFrmEspera> Mostrar(QWidget* owner, const QString& text);

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* LblTimeEllapsed = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Timer1Timer();

    QDateTime gDtHorInic;
};

} // namespace tarvik
