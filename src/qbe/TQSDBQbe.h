#pragma once

#include "QqueryJoin.h"
#include "TArCampos.h"

#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/ui/SpeedButton.h"

#include <QHash>
#include <QPointer>
#include <functional>

namespace tarvik {

class TClientDataSet;

// The query-by-example button of a form. It watches the form's main dataset, keeps
// that dataset's initial command text and rewrites it for each query: the initial
// text, then the company restriction, then the caller's text. A non-zero Tag says
// the initial text already has a WHERE clause, so restrictions join with " AND ".
class TQSDBQbe : public TSpeedButton {
    Q_OBJECT

public:
    explicit TQSDBQbe(QWidget* parent = nullptr);

    bool PermiteFiltro() const { return m_permiteFiltro; }
    void setPermiteFiltro(bool on) { m_permiteFiltro = on; }
    QString FormatoFecha() const { return m_formatoFecha; }
    void setFormatoFecha(const QString& format) { m_formatoFecha = format; }
    TDataSet* Dataset() const { return m_dataset.data(); }
    void setDataset(TDataSet* dataSet) { m_dataset = dataSet; }
    // The command text is analysed again each time it is restored; the company
    // column is then offered as a query field.
    bool Refrescar() const { return m_refrescar; }
    void setRefrescar(bool on) { m_refrescar = on; }
    TStrings& ExcluirCampos() { return m_excluirCampos; }
    void setExcluirCampos(const TStrings& fields) { m_excluirCampos.Assign(fields); }
    // The dialog refuses to run a query with no expression.
    // Stored with the form; the master form's text export reads it.
    bool SQLUpperCase() const { return m_sqlUpperCase; }
    void setSQLUpperCase(bool on) { m_sqlUpperCase = on; }
    bool Restingir() const { return m_restingir; }
    void setRestingir(bool on) { m_restingir = on; }
    // Runs after the company restriction is added, before the dataset is opened.
    std::function<void()> OnSetupParametros;

    // The company queries are restricted to; empty or "0" for none.
    QString FCodEmpr;

    // Prepares the button for the dataset's current command text.
    void Inicializar(bool Auditor);
    // Restores the initial command text, adds the company restriction, appends
    // pStConsulta (which begins with a blank) and opens the dataset. A database
    // failure while opening is raised again with the command text that failed.
    void Qquery(const QString& pStConsulta);
    // As Qquery, then binds the values the ":QBE" markers of pStConsulta stand for.
    void Qquery(const QString& pStConsulta, const ParamList& params);
    // The query joined with the contract and employee tables for the filters chosen
    // in the dialog, pStConsulta and its parameters last.
    void QqueryJoin(const QString& pStConsulta, const ParamList& params);

    // Rebuilds the field list offered by the dialog from the dataset's fields, keeping
    // the expressions typed before for fields of the same name.
    void LlenarCampos();
    // The fields the dialog offers for the dataset's current fields, without expressions.
    TArCamposList camposOfrecidos() const;
    // Every column of the main query a condition may name, the hidden ones included.
    TArCamposList columnasConsulta() const;
    // The form that owns the button, and its class name, which names the folder of its
    // saved queries. The host's window is never the owner.
    QWidget* ownerForm() const;
    QString ownerClass() const;
    // Captures the dataset's initial command text when that has not happened yet.
    void ensureInitialised();
    // 1 when the dialog's text opens with " where ", else 0 (" and ").
    int clausWhere() const;
    // The prefix the dialog gives column references without a point.
    QString prefijoTabla() const;
    // The date format the dialog's values are read in: FormatoFecha, or the process's
    // short date format when that is blank.
    QString formatoFechaEfectivo() const;
    // The form's own OnClick first, then the whole query-by-example exchange.
    void Click();

    const TArCamposList& campos() const { return gArCampos; }
    TArCamposList& campos() { return gArCampos; }

    // The dialog's second-page choices, kept from one use to the next.
    bool FBoFiltroAdicionalContr = false;
    bool FBoFiltroAdicionalEmple = false;
    std::array<QString, 20> FFiltrosContr;
    std::array<QString, 8> FFiltrosEmple;
    QString FStValorIndicador;

    // What the analysis of the initial command text found.
    bool isInitialised() const { return FInicializo; }
    bool auditor() const { return FAuditor; }
    QString mainTableReference() const { return GStTabEmpr; }
    bool hasJoin() const { return FExJoin; }
    bool hasAlias() const { return FExAlias; }
    bool namesContracts() const { return FBoNmContr; }
    bool namesEmployees() const { return FBoBiEmple; }
    const TStrings& selectItems() const { return FCampos; }
    const TStrings& initialCommandText() const { return FSQLOrig; }
    QString lastError() const { return FMensajeError; }

private:
    // Reads the dataset's statement (unless refreshing) and keeps it as the original.
    void captureOriginalSql();
    // Analyses the dataset's current command text, or the given one.
    void AnalizarSQL();
    void AnalizarSQL(const QString& text);
    // How a condition names the dataset's field at index.
    QString referenceOf(int index, const QString& fieldName) const;
    // The offered fields, each with the expression remembered under its upper-cased name.
    TArCamposList buildCampos(const QHash<QString, QString>& remembered) const;
    TClientDataSet* restoreInitialText();
    void openReporting(TClientDataSet& client, const ParamList& params);

    bool m_permiteFiltro = false;
    QString m_formatoFecha;
    QPointer<TDataSet> m_dataset;
    bool m_refrescar = false;
    bool m_restingir = false;
    bool m_sqlUpperCase = false;
    TStringList m_excluirCampos;

    TStringList FSQLOrig;
    QString GStTabEmpr;
    bool FExJoin = false;
    bool FExAlias = false;
    TStringList FCampos;
    bool FBoNmContr = false;
    bool FBoBiEmple = false;
    bool FAuditor = false;
    bool FInicializo = false;
    QString FMensajeError;
    TArCamposList gArCampos;
    // The date format the dialog last used, for reading the filter values.
    QString FStFormatoDialogo;
};

} // namespace tarvik
