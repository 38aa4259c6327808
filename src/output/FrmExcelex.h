#pragma once

#include "platform/ui/Form.h"

class QPushButton;
class QLabel;

namespace tarvik {

class TDataSet;
class TField;
class TLabel;
class TPanel;
class TQsListCodigo;
class TSpeedButton;
class TscExcelExport;
class TQAccessExport;

// The modal dialog in which the user picks the fields of a dataset, and their order,
// before an export to a spreadsheet or to a desktop database. The audit columns are
// hidden from users of type C and D.
class TFrmExcelex : public TForm {
    Q_OBJECT

public:
    explicit TFrmExcelex(QWidget* owner = nullptr);

    void PStGn_CamposExp(TDataSet* FDataset, const QString& pStTipoUsuario);
    void AccessExport(TDataSet* FDataset, const QString& pStTipoUsuario);

    void SpdBttnAsociaUnoClick();
    void SpdBttnAsociaTodoClick();
    void SpdBttnDisponerUnoClick();
    void SpdBttnDisponerTodoClick();

    bool Accepted() const { return m_accepted; }

    TPanel* Panel3 = nullptr;
    QLabel* ImgTarvik = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TQsListCodigo* LstCdgDatos = nullptr;
    TQsListCodigo* LstCdgSeleccion = nullptr;
    TSpeedButton* SpdBttnAsociaUno = nullptr;
    TSpeedButton* SpdBttnAsociaTodo = nullptr;
    TSpeedButton* SpdBttnDisponerUno = nullptr;
    TSpeedButton* SpdBttnDisponerTodo = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    TscExcelExport* scExcelExport1 = nullptr;
    TQAccessExport* QAccessExport1 = nullptr;

protected:
    bool event(QEvent* event) override;
    // Enter accepts (or presses the focused button), Escape cancels, as in any dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitCaptions();
    void FillExcelFields(TDataSet* dataSet);
    void FillAccessFields(TDataSet* dataSet);
    bool IsExportableField(const TField& field) const;
    static bool IsNotAuditField(const TField& field);
    void MoveToSelected(int index);
    void MoveToAvailable(int index);
    // Shows the dialog modally; true when the user accepted it.
    bool run();

    QString FUsuario;
    bool m_accepted = false;
};

} // namespace tarvik
