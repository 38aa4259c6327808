#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/FieldType.h"
#include "platform/ui/Form.h"

#include <QList>
#include <QString>

class QLineEdit;
class QTableWidget;

namespace tarvik {

class TDataSet;
class TLabel;
class TSpeedButton;

// One updatable field of a main dataset, offered by the group update.
struct TArregloCampos {
    QString lStNombCampo;
    QString lStDescCampo;
    // "S" text, "N" number, "D" date and time, empty for other types.
    QString lStTipoCampo;
    QString lStValoCampo;
    // The column's type and size, against which a typed value is checked before it
    // goes to the server; a size of 0 sets no limit.
    TFieldType lTipoDato = TFieldType::ftUnknown;
    int lInTamano = 0;
};

// The group-update dialog: one row per updatable field (DESCRIPCION, CAMPO, TIPO,
// VALOR); the user types values into VALOR and answers "Si" or "No".
class TFrmGnUpdate : public TForm {
    Q_OBJECT

public:
    enum class TModalResult : quint8 { mrNone, mrYes, mrCancel };

    explicit TFrmGnUpdate(QWidget* parent = nullptr);

    QTableWidget* StrngGrdUpdate = nullptr;
    QLineEdit* EdtCampos = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Image1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;

    // Appends one entry per data field of the dataset, in field order, leaving out
    // the company, audit, attachment and contract columns. The last argument is kept
    // for the callers that pass the QBE button's upper-case option; it changes
    // nothing.
    void PLsGn_GenerarEstructura(const TDataSet* dataSet, QList<TArregloCampos>& lista,
                                 bool upperCase) const;
    static void PLsGn_LiberarEstructura(QList<TArregloCampos>& lista) { lista.clear(); }

    // Shows the dialog; true when the user confirmed with "Si". cambios then holds
    // the rows with a value, each value whole (a comma inside stays in its value).
    bool FboGn_EstructurarCambios(const QList<TArregloCampos>& lista,
                                  QList<TArregloCampos>& cambios);
    // Shows the dialog; true when the user confirmed at least one value, and
    // statement then holds the UPDATE of the rows the command text selects. Dates
    // travel as markers whose values ParametrosSet() holds.
    bool FboGn_EstructurarUpdate(const QList<TArregloCampos>& lista, const QString& commandText,
                                 QString& statement);
    const ParamList& ParametrosSet() const { return m_setParams; }

    TModalResult ModalResult() const { return m_result; }

    void FormShow();
    // The CAMPO and TIPO columns do not take the selection.
    void StrngGrdUpdateSelectCell(int row, int column, int previousColumn);
    void EdtCamposChange(const QString& text);
    // "Si": checks the numbers, keeps the values and closes with Yes.
    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    void FillUpdateGrid(const QList<TArregloCampos>& lista);
    bool runDialog(const QList<TArregloCampos>& lista);
    QList<TArregloCampos> rowsWithValues() const;

    TModalResult m_result = TModalResult::mrNone;
    QList<TArregloCampos> m_rows;
    QList<TArregloCampos> FCAmposBloqueo;
    ParamList m_setParams;
};

} // namespace tarvik
