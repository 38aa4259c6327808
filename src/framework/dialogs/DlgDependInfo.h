#pragma once

#include "platform/ui/Form.h"

#include <QStringList>

namespace tarvik {

class TClientDataSet;
class TDataSource;
class TTarvikDBgrid;

struct TDependInfo {
    QString FileName;
    QString Ruta;
    QString Version;
    QString Fecha;
};

// "Librerías Vinculadas": our libraries with the folder each one is loaded from (or
// would be loaded from: the host's library folder), its file version and its date.
// A library is looked for among those already loaded first; none is loaded to read
// its version.
class TDlgDependInfo : public TForm {
    Q_OBJECT

public:
    explicit TDlgDependInfo(QWidget* owner = nullptr);

    // The libraries listed, in order.
    static const QStringList& Librerias();

    void getLibraryInfo(const QString& LibName, TDependInfo& Info);
    // Appends the library's row when it was found.
    void AgregarLibreria(const QString& LibName);
    // Empties the list, appends every library found, goes to the first row.
    void MostrarInfoDependencias();
    static void PrepararDataset(TClientDataSet& DataSet);

    TTarvikDBgrid* DbgMain = nullptr;
    TDataSource* DtsMain = nullptr;
    TClientDataSet* cdsMain = nullptr;
};

// The linked-libraries item of the forms' menu: the dialog made with the owner, shown
// modally and freed.
void MostrarLibreriasVinculadas(QWidget* owner);

} // namespace tarvik
