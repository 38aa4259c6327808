// The audit-date filter and the saved-query menu of the master form: both re-open
// the main dataset from the company query with conditions of their own.
#include "FormaMaestro.h"

#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "framework/SessionState.h"
#include "master/FiltroFechas.h"
#include "master/MenuPictures.h"
#include "master/SentenciasGrupo.h"
#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/ui/BitmapResources.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/ConsultaGuardada.h"
#include "qbe/ConsultasGuardadas.h"
#include "qbe/TQSDBQbe.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace tarvik {

namespace {

// The most saved queries the drop-down list holds.
constexpr int kMaxConsultas = 11;

// The key filter and the check on leaving of the two date edits.
class DateEditFilter : public QObject {
public:
    // The form is the QObject parent, so it deletes the filter together with its other children,
    // and one instance can serve both edits.
    explicit DateEditFilter(TfrmFormaMaestro& form) : QObject(&form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const QString text = static_cast<QKeyEvent*>(event)->text();
            // Arrow and function keys carry no text and pass straight to the edit. Only a single
            // typed character is put to the form's key rule.
            if (text.size() == 1) {
                QChar key = text.at(0);
                m_form.EdtFecFiltKeyPress(key);
                // EdtFecFiltKeyPress blanks a character it refuses. Returning true then stops the
                // event here, before the edit can insert the character.
                return key.isNull();
            }
        } else if (event->type() == QEvent::FocusOut) {
            // The check on leaving can throw, and Qt does not support exceptions that escape an
            // event handler, so the call runs inside guarded. The event itself is not swallowed:
            // the false below lets the edit finish its own focus handling.
            Application::instance().guarded([this, watched] { m_form.EdtFecFiltExit(watched); },
                                            watched);
        }
        return false;
    }

private:
    TfrmFormaMaestro& m_form;
};

QLineEdit* dateEdit(QWidget* parent, const char* name, DateEditFilter* filter) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Ten characters hold a full date with separators: 2 + 1 + 2 + 1 + 4.
    edit->setMaxLength(10);
    edit->setFixedSize(87, 22);
    edit->installEventFilter(filter);
    return edit;
}

void callAfterScroll(TDataSet* data) {
    if (data->AfterScroll) {
        data->AfterScroll(data);
    }
}

} // namespace

// Builds the contents of the date panel and connects the buttons. SpFecFiltr gets no click handler
// here: SpFiltroFechaClick assigns it when it opens the panel.
void TfrmFormaMaestro::CrearFiltroFechas() {
    registerMenuPictures();
    TBtnFiltro->setIcon(QIcon(LoadBitmapResource(QStringLiteral("EJECFILTRO"))));
    auto* filter = new DateEditFilter(*this);
    EdtFecIfil = dateEdit(PnlFecFilt, "EdtFecIfil", filter);
    EdtFecFfil = dateEdit(PnlFecFilt, "EdtFecFfil", filter);
    SpFecFiltr = new TSpeedButton(PnlFecFilt);
    SpFecFiltr->setObjectName(QStringLiteral("SpFecFiltr"));
    SpFecFiltr->setFixedSize(23, 22);
    SpFecFiltr->OnMouseEnter = [this](QObject* sender) { ObjectMouseEnter(sender); };
    SpFecFiltr->OnMouseLeave = [this](QObject* sender) { ObjectMouseLeave(sender); };
    auto* row = new QHBoxLayout(PnlFecFilt);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(3);
    row->addWidget(EdtFecIfil);
    row->addWidget(EdtFecFfil);
    row->addWidget(SpFecFiltr);

    SpFiltroFecha->setGlyph(LoadBitmapResource(QStringLiteral("FECHA1")));
    SpFiltroFecha->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this] { SpFiltroFechaClick(); }, sender);
    };
    connect(TBtnFiltro, &QToolButton::clicked, this,
            [this] { Application::instance().guarded([this] { TBtnFiltroClick(); }, TBtnFiltro); });
    // TBtnFiltroClick replaces the menu entries, so their handlers are assigned each time the menu
    // is about to show and not once at creation.
    connect(PpFiltro->menu(), &QMenu::aboutToShow, this, [this] { PpFiltroPopup(); });
}

// The result goes back through the reference: an allowed key is left as it was, any other becomes
// the null character that the event filter reads as "swallow". Digits, the configured date
// separator and four control codes pass. Letters and spaces do not.
void TfrmFormaMaestro::EdtFecFiltKeyPress(QChar& key) {
    const char16_t code = key.unicode();
    const bool allowed = (key >= u'0' && key <= u'9') || key == FormatSettings().DateSeparator ||
                         code == 8 || code == 9 || code == 13 || code == 7;
    if (!allowed) {
        key = QChar();
    }
}

void TfrmFormaMaestro::EdtFecFiltExit(QObject* sender) {
    const auto* edit = qobject_cast<const QLineEdit*>(sender);
    if (edit && !TryStrToDate(edit->text())) {
        throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(edit->text()));
    }
}

// Opens the panel with today's date in both edits, so confirming it unchanged asks for a single
// day. Each opening overwrites the dates typed before.
void TfrmFormaMaestro::SpFiltroFechaClick() {
    const QString today = DateToStr(Clock::today());
    EdtFecIfil->setText(today);
    EdtFecFfil->setText(today);
    SpFecFiltr->setGlyph(LoadBitmapResource(QStringLiteral("FECHA1")));
    SpFecFiltr->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this] { SpFecFiltrClick(); }, sender);
    };
    PnlFecFilt->show();
    for (QWidget* control : {static_cast<QWidget*>(EdtFecIfil), static_cast<QWidget*>(EdtFecFfil),
                             static_cast<QWidget*>(SpFecFiltr)}) {
        control->setEnabled(true);
    }
}

// Validates both dates before it touches the dataset, so a wrong entry leaves the open data as it
// is. It then builds the statement, carries the parameter values over, sets the range and reopens.
void TfrmFormaMaestro::SpFecFiltrClick() {
    const QString alias = BuscarAliasTabla();
    const std::optional<QDate> first = TryStrToDate(EdtFecIfil->text());
    if (!first) {
        // The focus moves before the throw, because nothing after the throw would run.
        EdtFecIfil->setFocus();
        throw Exception(QStringLiteral("Formato de Fecha no válido"));
    }
    const std::optional<QDate> last = TryStrToDate(EdtFecFfil->text());
    if (!last) {
        EdtFecFfil->setFocus();
        throw Exception(QStringLiteral("Formato de Fecha no válido"));
    }
    // Equal dates are accepted and give a range of one day.
    if (*first > *last) {
        throw Exception(QStringLiteral("Fechas de Auditoria inconsistentes: La fecha inicial no "
                                       "puede ser mayor a la final"));
    }
    auto* data = datasetGrupo();
    if (!data) {
        return;
    }
    const int company = Application::instance().Tag();
    // All companies (0) have no company condition, as the company query has none.
    const QString clause = ClausulaFiltroFechas(alias, company != 0);
    // The statement starts from the session's base SQL and not from the dataset's current command,
    // so a second date filter replaces the first and does not pile up on it.
    const PrefijoConsulta cut =
        CortarPrefijo(session().gStSqlBase, alias, QString::number(company), clause);
    // The module's own parameters keep their values, and their types: a date stays a
    // date.
    for (int i = 0; i < data->Params().Count(); ++i) {
        const TParam& p = data->Params()[i];
        // Upper-case keys make the match independent of case. The map is a member and is not
        // cleared here, so a parameter missing from the present statement still has the value of
        // an earlier run.
        m_parametrosFiltro.insert(p.Name().toUpper(), {p.Value(), p.DataType()});
    }
    data->Close();
    data->SetCommandText(QString());
    data->SetCommandText(cut.prefijo + u' ' + cut.clausula + u' ' + OrdenFiltroFechas(alias));
    for (int i = 0; i < data->Params().Count(); ++i) {
        TParam& p = data->Params()[i];
        // Values return by name, not by position, since the new statement can have other
        // parameters in another order. A parameter without a kept value is left alone.
        const auto kept = m_parametrosFiltro.constFind(p.Name().toUpper());
        if (kept != m_parametrosFiltro.constEnd()) {
            p.setDataType(kept->TIP_DATO);
            p.setValue(kept->VAL_PARA);
        }
    }
    // The range must be set after the loop above: on a second run the map also holds the dates of
    // the previous filter, and restoring them later would undo the new ones.
    data->Params()
        .ParamByName(QStringLiteral("PDT_ACT_HORA_INIC"))
        .setAsDateTime(QDateTime(*first, QTime(0, 0)));
    // The upper limit is midnight of the following day. For 1 to 3 March the limits are 1 March
    // 00:00 and 4 March 00:00, so every hour of the 3rd lies between them.
    data->Params()
        .ParamByName(QStringLiteral("PDT_ACT_HORA_FINA"))
        .setAsDateTime(QDateTime(last->addDays(1), QTime(0, 0)));
    // The parameter is looked up and tested because the statement need not contain it.
    if (TParam* p = data->Params().FindParam(QStringLiteral("P_COD_EMPR"))) {
        p->setAsInteger(company);
    }
    data->Open();
    callAfterScroll(data);
    // Reached only if the query opened: after an exception the panel stays visible with the dates
    // typed.
    PnlFecFilt->hide();
}

// Rebuilds the menu from the stored queries. m_consultasMenu and the entries are filled together,
// so the tag of an entry is the index of its name; MyPopupHandler depends on that.
void TfrmFormaMaestro::TBtnFiltroClick() {
    const ConsultasGuardadas store(DBQbe1->ownerClass());
    gStDirConsultas = store.folder();
    PpFiltro->Items()->Clear();
    m_consultasMenu = store.names().mid(0, kMaxConsultas);
    for (int i = 0; i < m_consultasMenu.size(); ++i) {
        auto* item = new TMenuItem(this);
        // The entry shows the name as it is ("&" included) and runs it by position, so
        // the name reaches the file whole.
        QString caption = m_consultasMenu[i];
        item->setCaption(caption.replace(u'&', QStringLiteral("&&")));
        item->setTag(i);
        PpFiltro->Items()->Add(item);
    }
}

void TfrmFormaMaestro::PpFiltroPopup() {
    for (int i = 0; i < PpFiltro->Items()->Count(); ++i) {
        PpFiltro->Items()->Items(i)->OnClick = [this](TMenuItem* sender) {
            Application::instance().guarded([this, sender] { MyPopupHandler(sender); }, sender);
        };
    }
}

void TfrmFormaMaestro::MyPopupHandler(QObject* sender) {
    auto* item = qobject_cast<TMenuItem*>(sender);
    TDataSet* data = dtsFrm->DataSet();
    if (!item || !data) {
        return;
    }
    // The entry must still belong to the menu and its tag must be a valid index into the name
    // list; otherwise the click does nothing.
    if (PpFiltro->Items()->IndexOf(item) < 0 || item->Tag() < 0 ||
        item->Tag() >= m_consultasMenu.size()) {
        return;
    }
    const QString name = m_consultasMenu[item->Tag()];
    // The file's conditions go through the QBE's own parser and binding: no value
    // reaches the statement as text. The fields it may name are those of the open
    // dataset.
    const CondicionQbe condition = CondicionConsultaGuardada(*DBQbe1, name);
    data->Close();
    if (!condition.rechazos.isEmpty()) {
        throw Exception(QStringLiteral("La consulta guardada \"%1\" no se puede aplicar:\r\n%2")
                            .arg(name, condition.rechazos.join(QStringLiteral("\r\n"))));
    }
    // Only a condition without rejected parts gets here. The SQL and its values travel separately.
    DBQbe1->Qquery(condition.sql, condition.params);
    callAfterScroll(data);
    DBGFrm->setFocus();
}

} // namespace tarvik
