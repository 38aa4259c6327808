/*
 * Lists a fixed set of libraries in a grid, with the folder, version and date of those that can be
 * found. The constructor builds the fields, the data source and the grid around one in-memory
 * dataset, but the rows are read when the form is shown. MostrarInfoDependencias then recreates
 * the dataset and passes each name to AgregarLibreria, which appends a row only if getLibraryInfo
 * found a folder.
 */
#include "DlgDependInfo.h"

#include "ModalForm.h"
#include "VersionInfo.h"
#include "controls/TarvikDBgrid.h"
#include "platform/core/HostLibrary.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <link.h>
#include <memory>

namespace tarvik {

namespace {

// One entry describes both a dataset field and its grid column: size is the length of the string
// field, width that of the column on screen.
struct Column {
    const char* field;
    const char* label;
    int size;
    int width;
};

const Column kColumns[] = {
    {"LIB_NOMB", "Nombre", 255, 140},
    {"LIB_FILE", "Ruta", 1024, 205},
    {"LIB_VERS", "Versión", 80, 78},
    {"LIB_FECH", "Fecha", 80, 147},
};

// The file of an already loaded library of that name; empty when none is loaded.
QString loadedPath(const QString& libName) {
    // Carries the wanted name in and the path out through the callback's void pointer, since
    // dl_iterate_phdr takes a plain function and the lambda cannot capture.
    struct Search {
        QByteArray name;
        QString path;
    } search{libName.toUtf8(), {}};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program is reported with an empty name and is passed over. Returning 0 goes
            // on to the next object; any other value stops the walk.
            if (!info->dlpi_name || !*info->dlpi_name) {
                return 0;
            }
            const QString path = QString::fromUtf8(info->dlpi_name);
            // The whole file name must match: "libQVeNota.so.1" is not taken for "libQVeNota.so".
            if (QFileInfo(path).fileName().toUtf8() == s->name) {
                s->path = path;
                return 1;
            }
            return 0;
        },
        &search);
    return search.path;
}

} // namespace

TDlgDependInfo::TDlgDependInfo(QWidget* owner) : TForm(owner) {
    setObjectName(QStringLiteral("DlgDependInfo"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setBorderStyle(TFormBorderStyle::bsSizeable);
    setCaption(QStringLiteral("Librerías Vinculadas"));
    setMinimumSize(629, 194);

    cdsMain = new TClientDataSet(this);
    cdsMain->setObjectName(QStringLiteral("cdsMain"));
    // The fields must exist before PrepararDataset runs below: it clears the field definitions,
    // which leaves these objects to describe the columns.
    for (const Column& column : kColumns) {
        auto* field = new TField(cdsMain, QString::fromLatin1(column.field), TFieldType::ftString,
                                 column.size);
        field->setObjectName(QStringLiteral("cdsMain") + QString::fromLatin1(column.field));
        field->setDisplayLabel(QString::fromUtf8(column.label));
    }
    DtsMain = new TDataSource(this);
    DtsMain->setObjectName(QStringLiteral("DtsMain"));
    DtsMain->setDataSet(cdsMain);
    DbgMain = new TTarvikDBgrid(this);
    DbgMain->setObjectName(QStringLiteral("DbgMain"));
    DbgMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgMain->setDataSource(DtsMain);
    for (const Column& spec : kColumns) {
        TColumn& column = DbgMain->Columns().Add();
        column.setFieldName(QString::fromLatin1(spec.field));
        column.Title().setCaption(QString::fromUtf8(spec.label));
        column.setWidth(spec.width);
        column.setReadOnly(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DbgMain);
    resize(629, 194);

    PrepararDataset(*cdsMain);
    // Reading on show, not in the constructor, makes the list reflect the libraries loaded at that
    // moment.
    OnShow = [this](TForm*) { MostrarInfoDependencias(); };
    DoCreate();
}

const QStringList& TDlgDependInfo::Librerias() {
    static const QStringList names{
        QStringLiteral("libQGnRexan.so"),    QStringLiteral("libQVeParams.so"),
        QStringLiteral("libQVeError.so"),    QStringLiteral("libQVeManRepo.so"),
        QStringLiteral("libQVerGrafica.so"), QStringLiteral("libQVeCorreo.so"),
        QStringLiteral("libQVeNota.so"),
    };
    return names;
}

void TDlgDependInfo::PrepararDataset(TClientDataSet& DataSet) {
    // On the constructor's call the dataset is still closed; on show it is open and has to be
    // closed before it can be created again, which also drops the old rows.
    if (DataSet.Active()) {
        DataSet.Close();
    }
    DataSet.FieldDefs().Clear();
    DataSet.CreateDataSet();
}

void TDlgDependInfo::getLibraryInfo(const QString& LibName, TDependInfo& Info) {
    // Reset first, so each early return leaves an empty Ruta, which AgregarLibreria reads as not
    // found.
    Info = TDependInfo();
    // Only plain file names are looked up: a name with a folder would read elsewhere.
    if (LibName.isEmpty() || LibName.contains(u'/') || LibName.contains(u'\\')) {
        return;
    }
    QString path = loadedPath(LibName);
    if (path.isEmpty()) {
        const QString candidate = HostLibrary::filePath(LibName);
        // The host's folder gives only a candidate path; it counts when a file really is there.
        if (QFileInfo(candidate).isFile()) {
            path = candidate;
        }
    }
    if (path.isEmpty()) {
        return;
    }
    Info.FileName = LibName;
    // The closing slash lets the folder be joined to the name by plain concatenation:
    // "/opt/app/bin/../lib" becomes "/opt/app/lib/".
    Info.Ruta = QDir::cleanPath(QFileInfo(path).absolutePath()) + u'/';
    try {
        TVersionInfo version;
        // Name and folder are already set and the two fields below are filled only after this
        // returns, so a throw leaves both version and date empty.
        GetVersionInfo(Info.Ruta + LibName, version);
        Info.Version = version.FileVersion;
        Info.Fecha = version.FileDate;
    } catch (const std::exception&) {
        // A library without version data is listed with its name and folder only.
    }
}

void TDlgDependInfo::AgregarLibreria(const QString& LibName) {
    TDependInfo info;
    getLibraryInfo(LibName, info);
    if (info.Ruta.trimmed().isEmpty()) {
        return;
    }
    // A row left in edit or insert state is discarded, so that Append starts from a settled
    // dataset.
    if (cdsMain->State() == TDataSetState::dsEdit || cdsMain->State() == TDataSetState::dsInsert) {
        cdsMain->Cancel();
    }
    cdsMain->Append();
    cdsMain->FieldByName(QStringLiteral("LIB_NOMB"))->setAsString(info.FileName);
    cdsMain->FieldByName(QStringLiteral("LIB_FILE"))->setAsString(info.Ruta);
    cdsMain->FieldByName(QStringLiteral("LIB_VERS"))->setAsString(info.Version);
    cdsMain->FieldByName(QStringLiteral("LIB_FECH"))->setAsString(info.Fecha);
    cdsMain->Post();
}

void TDlgDependInfo::MostrarInfoDependencias() {
    PrepararDataset(*cdsMain);
    {
        // Holds back the grid while rows are added. The block ends after First, so the controls
        // wake up with the cursor already on the first row.
        DisableControlsGuard quiet(*cdsMain);
        for (const QString& name : Librerias()) {
            AgregarLibreria(name);
        }
        cdsMain->First();
    }
}

void MostrarLibreriasVinculadas(QWidget* owner) {
    // Freed right after it is shown, before its owner.
    auto dialog = std::make_unique<TDlgDependInfo>(owner);
    ShowModal(*dialog);
    // Runs while the dialog is still whole; the pointer deletes it on leaving the function.
    dialog->DoDestroy();
}

} // namespace tarvik
