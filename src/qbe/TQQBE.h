#pragma once

#include "TArCampos.h"

#include "platform/db/DataPacket.h"
#include "platform/ui/Form.h"

#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace tarvik {

class ConsultasGuardadas;
class TGroupBox;
class TMenuItem;
class TPopupMenu;
class TQsCmbCodigo;
class TQsFecha;
class TSpeedButton;

// What the query-by-example dialog is given and hands back.
struct LlamarQBEData {
    // In.
    bool boBiEmple = false;     // the main query names BI_EMPLE
    bool boNmContr = false;     // the main query names NM_CONTR
    bool permiteFiltro = false; // the second page is offered
    QString tabla;              // main-table reference
    int clauswhere = 1;         // 1: the text begins with " where ", else " and "
    bool restingir = false;     // a query with no expression is refused
    QString formatoFecha;

    // In and out.
    bool filtroContr = false;
    bool filtroEmple = false;
    std::array<QString, 20> contr;
    std::array<QString, 8> emple;
    QString indicador; // letters of "AIPJB"
    // Each entry's lStValoCampo receives what the user typed.
    TArCamposList campos;
    // Every column of the main query an expression may name (in only).
    TArCamposList columnas;

    // Out, when accepted: the WHERE and ORDER BY text, the values of its ":QBE"
    // markers, and the date format the filter values were typed in.
    QString sql;
    ParamList params;
    QString formatoUsado;
};

// The query-by-example dialog: one row per field with its expression, the operator
// list and menu, the date formats, the ordering list, the saved queries and, on its
// second page, the contract, employee and activity filters.
class TQQBE : public TForm {
    Q_OBJECT

public:
    enum class TModalResult : quint8 { mrNone, mrOk, mrCancel };

    static inline const QString kCaption =
        QStringLiteral("TARVIK QBE - Query by Example Ver 20.0.7.3");

    // ownerClass names the folder of the saved queries (the owning form's class).
    explicit TQQBE(QWidget* owner, QString ownerClass);
    ~TQQBE() override;

    // Runs the dialog; true when the user accepted. data is read and, on acceptance,
    // written back.
    bool FboGn_LlamarQBE(LlamarQBEData& data);
    QString FormatoFechaQBE() const { return FStFormatoFecha; }
    TModalResult ModalResult() const { return m_result; }

    // How the dialog is shown modally: by default a local event loop until it closes.
    // Tests install a runner that drives the form and returns at once.
    using Runner = std::function<void(TQQBE&)>;
    class RunnerOverride {
    public:
        explicit RunnerOverride(Runner runner);
        ~RunnerOverride();
        RunnerOverride(const RunnerOverride&) = delete;
        RunnerOverride& operator=(const RunnerOverride&) = delete;

    private:
        Runner m_previous;
    };

    // Saved queries.
    void SetupConsultas();
    void VisualizaConsulta(const QString& pStFileName);
    bool BorraConsulta(const QString& pStFileName);
    void SpdBttnNuevaClick();
    void LstVwConsultaClick();
    void SpdBttnAnteriorClick(bool siguiente);
    void SpdBttnBorraConsultaClick();
    void Renombrar1Click();
    void LstVwConsultaEdited(const QString& text);

    // Accepting and clearing, as the buttons do.
    void SpdBttnAceptarClick();
    void SpdBttnCancelarClick();
    void SpdBttnLimpiarClick();
    // Ordering list.
    void SpdBtnCriterioClick();
    void RdGrpOrdenClick();
    void moveOrdering(int step);
    void SpdBttnBorradoClick();
    // Grid editing.
    void expressionDoubleClick(QTableWidget* grid, int row, int column);
    void appendTemplate(const QString& text);
    void Edit1Change(const QString& text);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TSGeneral = nullptr;
    QWidget* TSConsulta = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TQsCmbCodigo* QsCmbCodigo1 = nullptr;
    TPopupMenu* PppMnExpresiones = nullptr;
    TMenuItem* FormatoFecha1 = nullptr;
    TQsFecha* QsFchQBE = nullptr;
    QListWidget* ListBoxO = nullptr;
    TGroupBox* RdGrpOrden = nullptr;
    QRadioButton* RdAsc = nullptr;
    QRadioButton* RdDesc = nullptr;
    TSpeedButton* SpdBtnCriterio = nullptr;
    TSpeedButton* SpbArriba = nullptr;
    TSpeedButton* SpbAbajo = nullptr;
    TSpeedButton* SpdBttnBorrado = nullptr;
    TSpeedButton* SpdBttnAceptar = nullptr;
    TSpeedButton* SpdBttnCancelar = nullptr;
    TSpeedButton* SpdBttnLimpiar = nullptr;
    TSpeedButton* SpBttnAyuda = nullptr;
    QListWidget* LstVwConsulta = nullptr;
    TSpeedButton* SpdBttnAnterior = nullptr;
    TSpeedButton* SpdBttnSiguiente = nullptr;
    TSpeedButton* SpdBttnNueva = nullptr;
    TSpeedButton* SpdBttnBorraConsulta = nullptr;
    TPopupMenu* PppMnConsultas = nullptr;
    TGroupBox* GBIndi = nullptr;
    std::array<QCheckBox*, 5> CBIndActi{}; // A, I, P, J, B
    QTabWidget* PCFiltros = nullptr;
    QWidget* TSContratos = nullptr;
    QWidget* TbsEmpleado = nullptr;
    QCheckBox* CBAdicContr = nullptr;
    QCheckBox* CBAdicEmple = nullptr;
    QTableWidget* SGAdicContr = nullptr;
    QTableWidget* SGAdicEmple = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneral();
    void buildFiltros();
    void buildMenu();
    bool EjecutarQBE();
    // Closes with OK when the acceptance rules allow it; otherwise tells the user why.
    void closeAccepted();
    // Asks and checks as the acceptance rules say, building the text into snapshot.
    bool acceptable(LlamarQBEData& snapshot);
    // Ends the editing of every grid cell, keeping what the editor holds.
    void commitEditors();
    void setModalResult(TModalResult result);
    void setFilterGrid(QTableWidget* grid, bool on);
    QTableWidget* activeGrid() const;
    QStringList orderingEntries() const;
    QString cell(QTableWidget* grid, int row, int column) const;
    void setCell(QTableWidget* grid, int row, int column, const QString& text);
    bool onlyPlaceholders() const;
    QStringList collect(LlamarQBEData& data) const;
    void markShown(QListWidgetItem* shown);

    QString FNameOwner;
    QString FStFormatoFecha;
    QString FStFormatoSesion;
    int FConsultas = 0;
    bool gBoRestringido = false;
    bool gBoPregTodo = true;
    LlamarQBEData* m_data = nullptr;
    std::optional<LlamarQBEData> m_accepted;
    std::unique_ptr<ConsultasGuardadas> m_store;
    QTableWidget* m_activeGrid = nullptr;
    QString m_renaming;
    TModalResult m_result = TModalResult::mrNone;
};

} // namespace tarvik
