// The master form's dataset hooks, its exception handler, modal windows and closing.
#include "FormaMaestro.h"

#include "controls/QNavegador.h"
#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "data/TQDatasetLog.h"
#include "data/TQDatasetLogList.h"
#include "framework/SessionState.h"
#include "notes/TQNotas.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/HostLibraries.h"
#include "platform/ui/Panels.h"
#include "qbe/TQSDBQbe.h"

#include <QTableView>

namespace tarvik {

namespace {
const QString kAyudaEstandar = QStringLiteral("TarviK");
} // namespace

// The hint and exception handlers stand alone, while the modal and dataset handlers run this
// form's part first and then call the previous handler. For the dataset events that order matters:
// an EAbort thrown by one of the Before methods leaves the lambda before the previous handler is
// reached. The dataset part can be installed again for another main dataset, because the old hooks
// are taken off first.
void TfrmFormaMaestro::InstalarEventos() {
    Application& app = Application::instance();
    // The form's handlers stand in for the previous ones while the form lives.
    m_hintHook.hook(app.OnHint, [this](const auto&) { MostrarAyuda(); });
    m_exceptionHook.hook(
        app.OnException,
        [this](const auto&, QObject* sender, const std::exception* e) { AppException(sender, e); });
    m_modalBeginHook.hook(app.OnModalBegin, [this](const auto& previous) {
        ApplicationEventsModalBegin();
        if (previous) {
            previous();
        }
    });
    m_modalEndHook.hook(app.OnModalEnd, [this](const auto& previous) {
        ApplicationEventsModalEnd();
        if (previous) {
            previous();
        }
    });
    // BeforeDeleteMaestro asks the question itself; with the navigator's confirmation left on, a
    // delete from its button would be asked twice.
    QNvgdrFrm->setConfirmDelete(false);

    releaseMainDataSetHooks();
    TDataSet* main = mainDataSet();
    if (!main) {
        return;
    }
    m_hookedDataSet = main;
    m_afterOpen.hook(main->AfterOpen, [this](const auto& previous, TDataSet* dataSet) {
        AfterOpenMaestro(dataSet);
        if (previous) {
            previous(dataSet);
        }
    });
    m_beforeDelete.hook(main->BeforeDelete, [this](const auto& previous, TDataSet* dataSet) {
        BeforeDeleteMaestro(dataSet);
        if (previous) {
            previous(dataSet);
        }
    });
    m_beforeEdit.hook(main->BeforeEdit, [this](const auto& previous, TDataSet* dataSet) {
        BeforeEditMaestro(dataSet);
        if (previous) {
            previous(dataSet);
        }
    });
    m_beforeInsert.hook(main->BeforeInsert, [this](const auto& previous, TDataSet* dataSet) {
        BeforeInsertMaestro(dataSet);
        if (previous) {
            previous(dataSet);
        }
    });
    // A dataset that goes first takes its events with it: nothing is left to unhook.
    m_hookedDataSetGone = connect(main, &QObject::destroyed, this, [this] {
        m_afterOpen.release();
        m_beforeDelete.release();
        m_beforeEdit.release();
        m_beforeInsert.release();
    });
}

// Undoes the dataset half of InstalarEventos, and may be called when nothing is hooked yet. While
// the dataset exists, reset takes the form's handlers off its events. Once it is destroyed the
// QPointer is null and the hooks only let go, since there are no events left to write to.
void TfrmFormaMaestro::releaseMainDataSetHooks() {
    // Cut first, so that the later destruction of the old dataset cannot release hooks that by
    // then belong to a new one.
    disconnect(m_hookedDataSetGone);
    if (m_hookedDataSet) {
        m_afterOpen.reset();
        m_beforeDelete.reset();
        m_beforeEdit.reset();
        m_beforeInsert.reset();
    } else {
        m_afterOpen.release();
        m_beforeDelete.release();
        m_beforeEdit.release();
        m_beforeInsert.release();
    }
    m_hookedDataSet = nullptr;
}

void TfrmFormaMaestro::MostrarAyuda() {
    const QString hint = Application::instance().Hint();
    PD->setCaption(hint.isEmpty() ? kAyudaEstandar : hint);
}

void TfrmFormaMaestro::MostrarHintControl(QObject* sender) {
    const auto* control = qobject_cast<const QWidget*>(sender);
    if (control && !control->toolTip().isEmpty()) {
        PD->setCaption(control->toolTip());
    }
}

void TfrmFormaMaestro::GnMouseEnter(QObject* sender) {
    MostrarHintControl(sender);
}

void TfrmFormaMaestro::GnMouseLeave(QObject*) {
    PD->setCaption(kAyudaEstandar);
}

namespace {
// Auto-edit follows the edit permission; without a record there is nothing to edit.
void followRecords(TDataSource* source, TDataSet* dataSet, TDBNavigator* navigator) {
    // Only the letter N refuses; any other value, an empty one included, permits the edit.
    // BeforeEditMaestro reads the permission the same way.
    const bool mayEdit = session().gStPermModificar != u"N";
    source->setAutoEdit(mayEdit);
    if (!dataSet || dataSet->IsEmpty()) {
        navigator->button(TNavigateBtn::nbEdit)->setEnabled(false);
        source->setAutoEdit(false);
    }
}
} // namespace

void TfrmFormaMaestro::AfterOpenMaestro(TDataSet* dataSet) {
    followRecords(dtsFrm, dataSet, QNvgdrFrm);
    Panel4->setCaption(QString::number(dataSet ? dataSet->RecordCount() : 0));
}

// Repeats the check made after opening, so that auto-edit goes off once the last record is deleted
// and comes back, permission allowing, when there is a record again.
void TfrmFormaMaestro::dtsFrmDataChange(TField*) {
    followRecords(dtsFrm, dtsFrm->DataSet(), QNvgdrFrm);
}

// The permission is tested before the question, so a user who may not delete is not asked at all.
// Both refusals throw EAbort, which AppException swallows without a message.
void TfrmFormaMaestro::BeforeDeleteMaestro(TDataSet*) {
    if (session().gStPermBorrar == u"N") {
        throw EAbort();
    }
    const DialogButton answer =
        MessageBox(QStringLiteral("Eliminar Registro ?"), Application::instance().Title(),
                   MessageType::Confirmation, Buttons::OKCancel());
    if (answer == DialogButton::Cancel) {
        throw EAbort();
    }
}

void TfrmFormaMaestro::BeforeEditMaestro(TDataSet*) {
    if (session().gStPermModificar == u"N") {
        throw EAbort();
    }
}

void TfrmFormaMaestro::BeforeInsertMaestro(TDataSet*) {
    if (session().gStPermInsertar == u"N") {
        throw EAbort();
    }
}

void TfrmFormaMaestro::EnlazarBeforePost(TDataSet* dataSet) {
    if (!dataSet) {
        return;
    }
    auto entry = std::make_unique<BeforePostEntry>();
    entry->dataSet = dataSet;
    entry->hook.hook(dataSet->BeforePost, [this](const auto& previous, TDataSet* posted) {
        BeforePostMaestro(posted);
        if (previous) {
            previous(posted);
        }
    });
    // Compared in the destroyed handler below, where the QPointer has already been cleared and can
    // no longer tell which entry belongs to the dataset.
    entry->identity = dataSet;
    connect(dataSet, &QObject::destroyed, this, [this](QObject* gone) {
        for (const auto& item : ListaBeforePost) {
            if (item->identity == gone) {
                // The entry itself stays in the list; its null QPointer matches no dataset that
                // posts later.
                item->hook.release();
            }
        }
    });
    ListaBeforePost.push_back(std::move(entry));
}

// Stamps ACT_HORA with the server's clock instead of the workstation's, so that records posted
// from different machines can be compared. Only datasets linked through EnlazarBeforePost are
// stamped, and one without that field is left as it is.
void TfrmFormaMaestro::BeforePostMaestro(TDataSet* dataSet) {
    for (const auto& entry : ListaBeforePost) {
        if (entry->dataSet != dataSet) {
            continue;
        }
        if (TField* stamp = dataSet->FindField(QStringLiteral("ACT_HORA"))) {
            QVariantList args;
            stamp->setValue(invokeServer(QStringLiteral("BuscarFechaServidor"), args).toDateTime());
        }
        return;
    }
}

void TfrmFormaMaestro::DBGFrmKeyDown(int& key, Qt::KeyboardModifiers) {
    TDataSet* data = dtsFrm->DataSet();
    if (!data || session().gStPermInsertar != u"N") {
        return;
    }
    // Tab moves to the next record only from the last column: with five columns, it counts as Down
    // at index 4 and is left alone at 0 to 3.
    const bool lastColumn = DBGFrm->SelectedIndex() == DBGFrm->Columns().Count() - 1;
    if (key != Qt::Key_Down && !(key == Qt::Key_Tab && lastColumn)) {
        return;
    }
    // The grid appends a record past the last one: keep it from getting there.
    DisableControlsGuard controls(*data);
    // Tries the move to learn whether a next record exists. From record 3 of 5 it reaches 4, Prior
    // returns to 3 and the grid handles the key itself; from record 5 Next sets Eof, and zeroing
    // the key consumes it.
    data->Next();
    if (data->Eof()) {
        key = 0;
    } else {
        data->Prior();
    }
}

void TfrmFormaMaestro::AppException(QObject*, const std::exception* e) {
    CursorGuard cursor(Cursor::Default);
    if (dynamic_cast<const EAbort*>(e)) {
        return;
    }
    // Loaded at the first error that has to be shown and kept for the later ones.
    if (!gHQVeError) {
        try {
            gHQVeError = std::make_unique<HostLibrary>(QStringLiteral(TARVIK_QVEERROR_FILE));
        } catch (const EHostLibrary&) {
            throw Exception(QStringLiteral(
                "No se ha sido posible cargar la librería de Errores: QVeError.dll."));
        }
    }
    using ShowError =
        void(TarvikWindow, const char16_t*, const char16_t*, int32_t, const void*, const char16_t*);
    ShowError* show = nullptr;
    try {
        show = gHQVeError->entry<ShowError>("PGnMostrarError");
    } catch (const EHostLibrary&) {
        // A library without the entry shows nothing; the handler must not throw for it.
        return;
    }
    // G stands when the handler is called without an exception, and the message then stays empty.
    // Otherwise the casts are tried in order and the first match decides the letter; an
    // out-of-memory error is thrown on instead of shown.
    QString kind = QStringLiteral("G");
    QString message;
    if (e) {
        message = QString::fromUtf8(e->what());
        if (dynamic_cast<const EOutOfResources*>(e)) {
            kind = QStringLiteral("R");
        } else if (dynamic_cast<const EOutOfMemory*>(e)) {
            throw EOutOfMemory(message);
        } else if (dynamic_cast<const EDatabaseError*>(e)) {
            kind = QStringLiteral("D");
        } else if (dynamic_cast<const EConvertError*>(e)) {
            kind = QStringLiteral("C");
        } else {
            kind = QStringLiteral("X");
        }
    }
    // The texts are kept in named locals because the raw UTF-16 pointers given to the library must
    // stay valid until the call returns.
    const QString title = NotasTarvik->TituloForma();
    show(TarvikWindow(winId()), reinterpret_cast<const char16_t*>(title.utf16()),
         reinterpret_cast<const char16_t*>(kind.utf16()), 0, e,
         reinterpret_cast<const char16_t*>(message.utf16()));
}

// The data grids of the form itself: a table inside a dialog the form owns is that
// dialog's, and must stay usable while it is the modal window.
QList<TTarvikDBgrid*> TfrmFormaMaestro::grillasDeLaForma() const {
    QList<TTarvikDBgrid*> grids;
    for (TTarvikDBgrid* grid : findChildren<TTarvikDBgrid*>()) {
        if (grid->window() == window()) {
            grids.append(grid);
        }
    }
    return grids;
}

void TfrmFormaMaestro::ApplicationEventsModalBegin() {
    setEnabled(false);
    for (TTarvikDBgrid* grid : grillasDeLaForma()) {
        grid->setEnabled(false);
    }
    // A dialog the form owns is a window of its own, and so is the box it opens: disabling
    // the form must not disable them too, or the modal window could not be answered.
    for (QWidget* window : findChildren<QWidget*>()) {
        if (window->isWindow()) {
            window->setEnabled(true);
        }
    }
    Application::instance().ProcessMessages();
}

void TfrmFormaMaestro::ApplicationEventsModalEnd() {
    setEnabled(true);
    // Needed besides enabling the form: Qt leaves a child that was disabled by its own
    // setEnabled(false) disabled when its parent is enabled again.
    for (TTarvikDBgrid* grid : grillasDeLaForma()) {
        grid->setEnabled(true);
    }
    Application::instance().ProcessMessages();
}

void TfrmFormaMaestro::FormClose(TCloseAction&) {
    if (session().gBoCambioColores &&
        Confirm(QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla"),
                Application::instance().Title())) {
        // A settings file that cannot be written is reported; the form closes all the same.
        Application::instance().guarded([this] { GuardarColoresGrilla(); }, this);
    }
    try {
        QVariantList args{QString(session().gStPrograma)};
        invokeServer(QStringLiteral("ActualizarSalidas"), args);
    } catch (...) {
        // The form closes whatever the server says.
    }
}

// The application object outlives the form and the hooked lambdas capture this, so the hooks must
// come off here; a hint or an error arriving later would otherwise call into a destroyed form.
void TfrmFormaMaestro::FormDestroy() {
    releaseMainDataSetHooks();
    m_hintHook.reset();
    m_exceptionHook.reset();
    m_modalBeginHook.reset();
    m_modalEndHook.reset();
    Lista.clear();
    // A linked dataset destroyed between here and the end of the form still reaches the lambda of
    // EnlazarBeforePost, which then walks an empty list.
    ListaBeforePost.clear();
    session().gSlCodVari.clear();
    // The registries are global, so only the form that owns them clears them; dropping the flag
    // makes a second call skip this block.
    if (m_registriesOwned) {
        gLsDatasetExportar.reset();
        gLsDatasetLog.reset();
        gLsComponentes.reset();
        m_registriesOwned = false;
    }
}

} // namespace tarvik
