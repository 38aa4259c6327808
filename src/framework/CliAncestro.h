#pragma once

#include "framework/QDatasetToExportList.h"
#include "framework/QListComponents.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Form.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <memory>

class QTabWidget;

namespace tarvik {

class SDCOMConnection;
class TClientDataSet;
class TCustomRemoteServer;
class TDataModule;

// The registries shared by the forms of the module. The master form creates the
// component registry when it is created and frees both when it is destroyed; the
// export list is created on its first use.
extern std::unique_ptr<TQListComponents> gLsComponentes;
extern std::unique_ptr<TQDatasetToExportList> gLsDatasetExportar;

// The ancestor of every client form: the toolbox of operations all forms share.
class TFrmCliAncestro : public TForm {
    Q_OBJECT

public:
    explicit TFrmCliAncestro(QWidget* parent = nullptr);

    // The server's generic function FunctionName with the elements of pDataIn as its
    // arguments. Never throws: a failure returns 1 with the reason in pStError (the
    // server's own text when it gave one). pDataOut receives the answer's elements
    // after the first, which is the error text.
    int ExecRemoteFunction(SDCOMConnection* DCOMConn, const QString& FunctionName,
                           const QVariant& pDataIn, QVariant& pDataOut, QString& pStError);
    static int ExecRemoteFunctionTS(SDCOMConnection* DCOMConn, const QString& FunctionName,
                                    const QVariant& pDataIn, QVariant& pDataOut, QString& pStError);
    static int ExecRemoteFunctionTS(TCustomRemoteServer* server, const QString& FunctionName,
                                    const QVariant& pDataIn, QVariant& pDataOut, QString& pStError);

    // Loads the user's dictionary from the translation service into the translation
    // components. Database errors of the two look-ups reach the caller; a failure of
    // the service leaves the forms untranslated.
    void InicLanguage(TClientDataSet* pCdsTemporal, const QString& gStCodiUsua,
                      const QString& gStNombProg);
    void Traducir(TForm* aForm);
    void Traducir(TDataModule* aDataModule);

    // The index of the option chosen, or -1 when nothing was chosen or the dialog was
    // cancelled.
    static int InputOptionSelect(const QString& title, const QStringList& options, int defaultIndex,
                                 const QString& prompt);

    // The part of S between the markers A and B ("[BOF]" and "[EOF]" stand for the
    // ends of S), with or without the markers. Empty when a marker is missing.
    QString CopyFromTo(const QString& S, const QString& A, const QString& B, bool IncludeAB) const;
    // The element ValIndex of a list when it is neither empty nor null, else the
    // default when that is neither, else an invalid value.
    static QVariant ValOfVarArray(const QVariant& Value, int ValIndex,
                                  const QVariant& DefaultValue = QVariant());
    static void CenterControl(QWidget* aControl, QWidget* aParent, bool doVertical);
    // Enables or disables a control and everything inside it, colouring the ones that
    // have a Color property; clNone for a colour leaves Color alone.
    static void PropagateEnable(QWidget* pControl, bool Value, TColor aClEnabled,
                                TColor aClDisabled);
    static void PropagateEnable(std::initializer_list<QWidget*> controls, bool Value,
                                TColor aClEnabled, TColor aClDisabled);
    static void SetPageControlTab(QTabWidget* aPageControl, int aPageIndex,
                                  bool ActivePageTabVisible, bool HideTabs);

    void ExportarConDetalle_Agregar(TClientDataSet* aDataSet, const QString& aTitulo,
                                    TNotifyEvent aOnBeforeExport);
    void ExportarConDetalle_Eliminar(TClientDataSet* aDataSet);

    // The colour value that stands for "no colour".
    static constexpr TColor clNone = TColor(0x1FFFFFFF);

private:
    void translateWith(QObject* target);
};

} // namespace tarvik
