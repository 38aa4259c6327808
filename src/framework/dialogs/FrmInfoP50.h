#pragma once

#include "platform/ui/Form.h"

#include <QDateTime>

class QGroupBox;

namespace tarvik {

class TGauge;
class TLabel;
class TPanel;
class TSpeedButton;
class TGroupBox;

// "Información del Proceso": follows a job of a known number of items on the
// user-interface thread. The caller creates it, calls Inicializar, then per item
// NombreItemActual (or EmpleadoActual), MensajeDelProceso and UltimoError as needed
// and ItemActualTerminado, testing ContinuarProceso before each item; at the end
// Finalizar, then frees it. The gauge turns from green through yellow to red as items
// finish, and blue at the end.
class TFrmInfoP50 : public TForm {
    Q_OBJECT

public:
    explicit TFrmInfoP50(QWidget* owner = nullptr);

    void Inicializar(int pCantidadDeRegistros, bool pResetAll);
    void NombreItemActual(const QString& Value);
    void NombreItemActual(const QString& Value, int pInRegActu);
    void EmpleadoActual(double pIdentificacion, const QString& pNombre);
    void EmpleadoActual(double pIdentificacion, const QString& pNombre, int pInRegActu);
    void MensajeDelProceso(const QString& Value);
    void UltimoError(const QString& Value);
    void ItemActualTerminado();
    void EmpleadoActualTerminado();
    void EmpleadoActualTerminado(int pInRegActu);
    void Finalizar();
    bool ContinuarProceso() const { return FContinuarProceso; }

    TPanel* PSuperior = nullptr;
    TLabel* LNombreItemActual = nullptr;
    TLabel* LItemActual = nullptr;
    TLabel* LMensaje = nullptr;
    TLabel* LMensajeDelProceso = nullptr;
    TLabel* LUltimo = nullptr;
    TLabel* LUltimoError = nullptr;
    TLabel* LErrores = nullptr;
    TLabel* LNumeroDeErroresProducidos = nullptr;
    TGroupBox* GBTiempos = nullptr;
    TPanel* PSuperior1 = nullptr;
    TLabel* LUltimoT = nullptr;
    TLabel* LUltimoTiempo = nullptr;
    TLabel* LTmpTrn = nullptr;
    TLabel* LTiempoTranscurrido = nullptr;
    TPanel* PInferior1 = nullptr;
    TGauge* GBarraDeAvance = nullptr;
    TPanel* PInferior = nullptr;
    TSpeedButton* SBVerDetalles = nullptr;
    TSpeedButton* BDetenerProceso = nullptr;
    TSpeedButton* BSalir = nullptr;

private:
    void SetItemActual(int n);
    void SetNumeroDeErroresProducidos(int n);
    void MostrarUltimoTiempo();
    void MostrarTiempoTranscurrido();
    void setLabel(TLabel* label, const QString& text);
    void terminado(int position);
    void layoutPanels();
    void BDetenerProcesoClick();
    void SBVerDetallesClick();

    bool FContinuarProceso = false;
    int FItemActual = 0;
    int FItemsAProcesar = 0;
    bool FHoraDeInicioTransAsignada = false;
    QDateTime FHoraDeInicioTrans;
    QDateTime FHoraDeInicioItem;
    int FNumeroDeErroresProducidos = 0;
    bool FVerDetalles = true;
    double FColorRojo = 0;
    double FColorVerde = 255;
    double FPasosDeColor = 0;
};

// The two time formats of the progress and wait forms: an item's time as minutes,
// seconds and milliseconds without leading zeros (hours left out), and a job's time
// as hours of the day with two-digit minutes and seconds.
QString FormatoUltimoTiempo(qint64 milliseconds);
QString FormatoTiempoTranscurrido(qint64 milliseconds);

} // namespace tarvik
