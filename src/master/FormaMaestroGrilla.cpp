// The grid and record tools of the master form: table and record view, the record
// clipboard, the column sum and the column menu, the keyboard rules, the status-bar
// hints and the grid colours.
#include "FormaMaestro.h"

#include "controls/TarvikDBgrid.h"
#include "data/SClientDataSet.h"
#include "data/SDataSource.h"
#include "framework/SessionState.h"
#include "platform/core/Application.h"
#include "platform/core/DialogService.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/db/SqlScanner.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Panels.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQSDBQbe.h"

#include <QBoxLayout>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tarvik {

namespace {

// "#,###.##": thousands separated, at most two decimals, no digit for a zero integer
// part.
QString formatSum(double value) {
    // 1234567.5 becomes "1234567.50", loses its last zero, is split at the point and ends as
    // "1,234,567.5" with comma and point as separators. The sign is left out until the end so that
    // it cannot disturb the grouping.
    const TFormatSettings& format = FormatSettings();
    QString text = QString::number(std::abs(value), 'f', 2);
    // The two fixed decimals guarantee a point that stops this loop, so zeros of the integer part
    // survive: "100.00" shrinks to "100." and then to "100".
    while (text.endsWith(u'0')) {
        text.chop(1);
    }
    if (text.endsWith(u'.')) {
        text.chop(1);
    }
    const qsizetype point = text.indexOf(u'.');
    QString integer = point < 0 ? text : text.left(point);
    const QString decimals = point < 0 ? QString() : text.mid(point + 1);
    // 0.5 is shown as ".5".
    if (integer == u"0") {
        integer.clear();
    }
    // Working from right to left keeps the remaining positions valid after each insertion. For
    // "1234567" the separators go in at 4 and then at 1. Three digits or fewer get none.
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3) {
        integer.insert(i, format.ThousandSeparator);
    }
    QString result = integer;
    if (!decimals.isEmpty()) {
        result += format.DecimalSeparator + decimals;
    }
    // A zero has lost both its parts by now and needs its digit back.
    if (result.isEmpty()) {
        result = QStringLiteral("0");
    }
    // A small negative value that rounds to nothing, such as -0.004, is shown as "0" without a
    // minus sign.
    return value < 0 && result != u"0" ? u'-' + result : result;
}

// The field a data-aware control shows, or null for any other control.
TField* fieldOfControl(QWidget* control) {
    if (auto* grid = qobject_cast<TTarvikDBgrid*>(control)) {
        // For a grid the answer depends on the selected column, so it changes as the user moves
        // between cells.
        return grid->SelectedField();
    }
    if (auto* edit = qobject_cast<TDBEdit*>(control)) {
        return edit->Field();
    }
    if (auto* memo = qobject_cast<TDBMemo*>(control)) {
        return memo->Field();
    }
    if (auto* text = qobject_cast<TDBText*>(control)) {
        return text->Field();
    }
    return nullptr;
}

// The grid may hold the focus through its cell editor.
QWidget* activeControl(QWidget* form) {
    // Climbs from the focused widget towards the form and returns the first grid it meets, so that
    // fieldOfControl recognises the grid even while a cell is being edited. Without a grid on the
    // way the focused widget itself is returned, which is null if there is none.
    QWidget* focus = form->focusWidget();
    for (QWidget* w = focus; w && w != form; w = w->parentWidget()) {
        if (qobject_cast<TTarvikDBgrid*>(w)) {
            return w;
        }
    }
    return focus;
}

void setStretch(QWidget* widget, int stretch) {
    // The widget must have a parent. If the parent's layout is not a box layout, nothing changes.
    if (auto* box = qobject_cast<QBoxLayout*>(widget->parentWidget()->layout())) {
        box->setStretchFactor(widget, stretch);
    }
}

} // namespace

// Connects buttons, menu entries, grid and form to their handlers. The two helper lambdas serve
// handlers without arguments; handlers that need to know which entry was clicked are connected
// with the sender.
void TfrmFormaMaestro::conectarHerramientas() {
    const auto guardedClick = [this](auto handler) {
        return [this, handler](QObject* sender) {
            Application::instance().guarded([this, handler] { (this->*handler)(); }, sender);
        };
    };
    const auto guardedItem = [this](auto handler) {
        return [this, handler](TMenuItem* sender) {
            Application::instance().guarded([this, handler] { (this->*handler)(); }, sender);
        };
    };
    SpeedButton1->OnClick = guardedClick(&TfrmFormaMaestro::SpeedButton1Click);
    SpeedButton2->OnClick = guardedClick(&TfrmFormaMaestro::SpeedButton2Click);
    SpeedButton4->OnClick = guardedClick(&TfrmFormaMaestro::SpeedButton4Click);
    Copiar1->OnClick = guardedItem(&TfrmFormaMaestro::spCopiarClick);
    Pegar1->OnClick = guardedItem(&TfrmFormaMaestro::SpbPegarClick);
    QBE1->OnClick = guardedItem(&TfrmFormaMaestro::QBE1Click);
    Tabla1->OnClick = guardedItem(&TfrmFormaMaestro::Tabla1Click);
    ColorFoco1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this, sender] { ColorFoco1Click(sender); }, sender);
    };
    ColorFilaA1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this, sender] { ColorFilaA1Click(sender); }, sender);
    };
    ColorFilaB1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this, sender] { ColorFilaB1Click(sender); }, sender);
    };
    DesactivarColores1->OnClick = guardedItem(&TfrmFormaMaestro::DesactivarColores1Click);
    ColoresDefault1->OnClick = guardedItem(&TfrmFormaMaestro::ColoresDefault1Click);
    DBQbe1->OnClick = [this](QObject* sender) { DBQbe1Click(sender); };
    const std::pair<TMenuItem*, void (TfrmFormaMaestro::*)(QObject*)> group[] = {
        {LogRegistro1, &TfrmFormaMaestro::LogRegistro1Click},
        {LogGeneral1, &TfrmFormaMaestro::LogGeneral1Click},
        {LogRegistro2, &TfrmFormaMaestro::LogRegistro2Click},
        {LogGeneral2, &TfrmFormaMaestro::LogGeneral2Click},
    };
    for (const auto& [item, handler] : group) {
        // The init capture is needed because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        item->OnClick = [this, handler = handler](TMenuItem* sender) {
            Application::instance().guarded([this, handler, sender] { (this->*handler)(sender); },
                                            sender);
        };
    }
    DBGFrm->OnDblClick = [this](TTarvikDBgrid*) {
        Application::instance().guarded([this] { DBGFrmDblClick(); }, DBGFrm);
    };
    // The key is passed by reference, so the upper-case letter set by the handler goes back to the
    // grid.
    DBGFrm->OnKeyPress = [this](TTarvikDBgrid*, QChar& key) { DBGFrmKeyPress(key); };
    OnKeyDown = [this](TForm*, int& key, Qt::KeyboardModifiers shift) { FormKeyPress(key, shift); };
    for (TSpeedButton* button :
         {SpeedButton1, SpeedButton2, SpeedButton4, spbReporte, spbPreview, SpdBttnGraph,
          SpdBttnReportes, SpBAyuda, SpExportaExcel, spAccessExport, SpFiltroFecha}) {
        button->OnMouseEnter = [this](QObject* sender) { ObjectMouseEnter(sender); };
        button->OnMouseLeave = [this](QObject* sender) { ObjectMouseLeave(sender); };
    }
}

// Switches between table and record view: one is shown, given the stretch and focused while the
// other is hidden. The grid's tab stop flips on each switch.
void TfrmFormaMaestro::SpeedButton1Click() {
    DBGFrm->setTabStop(!DBGFrm->TabStop());
    // isHidden reports an explicit hide, whereas isVisible would also be false while a parent is
    // not shown.
    if (ScBFrm->isHidden()) {
        ScBFrm->show();
        DBGFrm->hide();
        setStretch(ScBFrm, 1);
        ScBFrm->setFocus();
    } else {
        ScBFrm->hide();
        DBGFrm->show();
        setStretch(DBGFrm, 1);
        DBGFrm->setFocus();
    }
}

void TfrmFormaMaestro::DBGFrmDblClick() {
    // Goes through the button, so a double click and a button click follow the same path.
    SpeedButton1->Click();
}

void TfrmFormaMaestro::Tabla1Click() {
    // Unlike SpeedButton1Click, this shows or hides the record view alone and leaves the grid, the
    // stretch and the focus untouched.
    ScBFrm->setVisible(ScBFrm->isHidden());
}

void TfrmFormaMaestro::QBE1Click() {
    DBQbe1->Click();
}

void TfrmFormaMaestro::DBQbe1Click(QObject*) {
    if (Bandera) {
        // The menus built from tables are loaded on this first click.
        CargarMenuReportes();
        CargarMenuGraficas();
        CargarMenuWord();
        CargarMenuReglas();
        // Cleared only after the four loads have finished. If one of them throws, the flag stays
        // set and the next click loads the menus again.
        Bandera = false;
    }
    DBGFrm->setTabStop(!DBGFrm->TabStop());
    ScBFrm->hide();
    DBGFrm->show();
    DBGFrm->setFocus();
    // An item view paints on its viewport, so the repaint is requested there and not on the grid
    // widget.
    DBGFrm->viewport()->update();
}

// Copies the current record into the session as a list of values in field order. No names are
// kept: SpeedButton4Click puts value i into field i. Without a dataset the earlier copy stays.
void TfrmFormaMaestro::SpeedButton2Click() {
    TDataSet* data = dtsFrm->DataSet();
    if (!data) {
        return;
    }
    QVariantList buffer;
    buffer.reserve(data->FieldCount() + 1);
    for (int i = 0; i < data->FieldCount(); ++i) {
        buffer.append(data->Fields()[i]->Value());
    }
    // One element more than there are fields, as the buffer has always been sized.
    buffer.append(QVariant());
    session().gVaRegistro = buffer;
}

void TfrmFormaMaestro::spCopiarClick() {
    SpeedButton2Click();
}

void TfrmFormaMaestro::SpeedButton4Click() {
    TDataSet* data = dtsFrm->DataSet();
    if (!data) {
        return;
    }
    // A record still being edited or inserted is cancelled first, which discards its unsaved
    // changes.
    if (data->State() == TDataSetState::dsEdit || data->State() == TDataSetState::dsInsert) {
        data->Cancel();
    }
    data->Insert();
    // With nothing copied yet the list is empty, and the new record receives only the three ACT_
    // fields handled below. The record is left in insert state; it is not posted here.
    const QVariantList buffer = session().gVaRegistro;
    for (int i = 0; i < data->FieldCount(); ++i) {
        TField* field = data->Fields()[i];
        const QString name = field->FieldName().toUpper();
        // The try surrounds a single field, so one that refuses its value does not keep the
        // following ones from being filled. A failed server call for ACT_HORA is passed over in
        // the same way.
        try {
            // These three fields are matched by name before the buffer is consulted, so the pasted
            // record gets the present user, the server's time and a fixed state in place of the
            // copied values.
            if (name == u"ACT_USUA") {
                field->setAsString(session().gStUsuario);
            } else if (name == u"ACT_HORA") {
                QVariantList args;
                field->setValue(invokeServer(QStringLiteral("BuscarFechaServidor"), args));
            } else if (name == u"ACT_ESTA") {
                // The test on the size covers a copy with fewer values than this dataset has
                // fields: the remaining fields keep their defaults.
                field->setAsString(QStringLiteral("A"));
            } else if (i < buffer.size()) {
                field->setValue(buffer.at(i));
            }
        } catch (const std::exception&) {
            // A read-only, calculated or unconvertible field keeps its default.
        }
    }
}

void TfrmFormaMaestro::SpbPegarClick() {
    SpeedButton4Click();
}

// Sums the column of the focused control by sending a SUM over the same FROM and conditions to the
// database. The work is done in CdsTemporal, so the displayed dataset keeps its rows and its
// position.
void TfrmFormaMaestro::SumatoriaColumna() {
    auto* data = qobject_cast<TClientDataSet*>(dtsFrm->DataSet());
    if (!data || !data->Active() || data->IsEmpty()) {
        return;
    }
    const QString alias = BuscarAliasTabla();
    // An alias without a point is raised to upper case and given one: "emp" becomes "EMP.". One
    // that already has a point is only trimmed, and an empty alias gives an empty prefix.
    const QString prefix =
        !alias.isEmpty() && !alias.contains(u'.') ? alias.toUpper() + u'.' : alias.trimmed();
    TField* field = fieldOfControl(activeControl(this));
    if (!field) {
        return;
    }
    const TFieldType type = field->DataType();
    if (type != TFieldType::ftSmallint && type != TFieldType::ftInteger &&
        type != TFieldType::ftFloat) {
        throw Exception(QStringLiteral("Funcionalidad No Aplica Para Este Tipo de Dato!!!"));
    }
    // A field that does not come from the data has no column to sum in the statement, so the call
    // ends without a message.
    if (!field->isDataField()) {
        return;
    }
    QString query = data->CommandText().trimmed();
    // The ORDER BY has to go, since sorting by a plain column does not fit a query that returns
    // one total. Only the top level is searched, so the text is not cut inside a subquery.
    const qsizetype order = indexOfSqlPhrase(query, u"ORDER BY", 0, SqlDepth::TopLevel);
    if (order >= 0) {
        query = query.left(order);
    }
    // A subquery in the select list has its own FROM, hence the top-level search here too. For
    // column X with alias A, "SELECT A.X FROM T A ORDER BY A.X" becomes " SELECT SUM(A.X)"
    // followed by "FROM T A".
    const qsizetype from = indexOfSqlWord(query, u"FROM", 0, SqlDepth::TopLevel);
    const QString fromPart = from < 0 ? QString() : query.mid(from);

    CdsTemporal->Close();
    CdsTemporal->SetCommandText(QStringLiteral(" SELECT SUM(") + prefix +
                                field->FieldName().toUpper() + QStringLiteral(")\r\n") + fromPart);
    // A parameter of the cut ORDER BY has no place in the sum.
    for (int i = 0; i < data->Params().Count(); ++i) {
        const TParam& source = data->Params()[i];
        if (TParam* target = CdsTemporal->Params().FindParam(source.Name())) {
            target->setDataType(source.DataType());
            target->setValue(source.Value());
        }
    }
    CdsTemporal->Open();
    TField* sum = CdsTemporal->Fields().isEmpty() ? nullptr : CdsTemporal->Fields()[0];
    // SUM gives null when no row has a value; no message is shown then.
    if (sum && !sum->IsNull()) {
        MessageBox(field->DisplayLabel() + QStringLiteral(" : ") + formatSum(sum->AsFloat()),
                   Application::instance().Title(), MessageType::Information, Buttons::OK());
    }
}

// Meant to run once per form: each call would add another separator line and another connection to
// the menu.
void TfrmFormaMaestro::CrearMenuColumnas() {
    auto* line = new TMenuItem(this);
    line->setCaption(QStringLiteral("-"));
    PpMGrilla->Items()->Add(line);
    refrescarMenuColumnas();
    // The grid's columns and their titles come with the query and the translation, after
    // the session start: the entries follow what the grid shows when the menu opens.
    connect(PpMGrilla->menu(), &QMenu::aboutToShow, this, [this] { refrescarMenuColumnas(); });
}

// Replaces the column entries at the end of the grid menu with the columns visible now, sorted by
// title. The fixed entries and the separator are not in m_menuColumnas and so remain.
void TfrmFormaMaestro::refrescarMenuColumnas() {
    QList<QPair<QString, int>> columns;
    for (int i = 0; i < DBGFrm->Columns().Count(); ++i) {
        if (DBGFrm->Columns()[i].Visible() && !DBGFrm->isColumnHidden(i)) {
            columns.append(
                {DBGFrm->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString(), i});
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort leaves columns with equal titles in grid order. The column number travels
    // with the title: "Zona" at 0 and "Ciudad" at 1 give the entries "Ciudad" with tag 1 and
    // "Zona" with tag 0.
    std::stable_sort(columns.begin(), columns.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    // The list is emptied before the entries are deleted, so it holds none of the old ones while
    // that happens. An entry already destroyed elsewhere reads as null through its QPointer, and
    // deleting null does nothing.
    for (const QPointer<TMenuItem>& item : std::exchange(m_menuColumnas, {})) {
        delete item.data();
    }
    // Each entry knows its column by position: titles can repeat or carry an ampersand.
    for (const auto& [title, column] : columns) {
        auto* item = new TMenuItem(this);
        item->setCaption(title);
        item->setTag(column);
        item->OnClick = [this](TMenuItem* sender) { SetupColumnaGrilla(sender); };
        PpMGrilla->Items()->Add(item);
        m_menuColumnas.append(item);
    }
}

void TfrmFormaMaestro::SetupColumnaGrilla(QObject* sender) {
    auto* item = qobject_cast<TMenuItem*>(sender);
    // The tag is a column number only for entries created by refrescarMenuColumnas, hence the
    // membership test. The range test covers a grid that has lost columns since the entry was
    // made.
    if (!item || !m_menuColumnas.contains(item) || item->Tag() >= DBGFrm->Columns().Count()) {
        return;
    }
    DBGFrm->setSelectedIndex(item->Tag());
}

void TfrmFormaMaestro::DBGFrmKeyPress(QChar& key) {
    const TField* field = DBGFrm->SelectedField();
    // A field tag of 1 marks a column typed in capitals. Only a to z are converted; letters such
    // as ñ or á pass unchanged.
    if (field && field->Tag() == 1 && key >= u'a' && key <= u'z') {
        key = key.toUpper();
    }
}

void TfrmFormaMaestro::FormKeyPress(int& key, Qt::KeyboardModifiers shift) {
    if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        return;
    }
    // Inside a table view Tab is left to the view, with the key unchanged.
    if (qobject_cast<QTableView*>(activeControl(this))) {
        return;
    }
    const bool backwards = key == Qt::Key_Backtab || shift.testFlag(Qt::ShiftModifier);
    QWidget* start = focusWidget();
    QWidget* next = start ? start : this;
    // Follows Qt's focus chain, which is a ring, and takes the first visible, enabled widget that
    // accepts Tab. The chain covers the whole window, so isAncestorOf limits the choice to widgets
    // of this form. Coming back to the starting widget ends the search.
    do {
        next = backwards ? next->previousInFocusChain() : next->nextInFocusChain();
        if (next != this && isAncestorOf(next) && next->isVisible() && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            break;
        }
    } while (next && next != start);
    // Zero tells the caller that the key has been dealt with, so the focus does not move a second
    // time.
    key = 0;
}

void TfrmFormaMaestro::ObjectMouseEnter(QObject* sender) {
    MostrarHintControl(sender);
}

void TfrmFormaMaestro::ObjectMouseLeave(QObject* sender) {
    GnMouseLeave(sender);
}

void TfrmFormaMaestro::ColorFoco1Click(QObject* sender) {
    CustomColor(sender);
}

void TfrmFormaMaestro::ColorFilaA1Click(QObject* sender) {
    CustomColor(sender);
}

void TfrmFormaMaestro::ColorFilaB1Click(QObject* sender) {
    CustomColor(sender);
}

// Identifies the colour by comparing the sender with the three menu entries, so the handlers above
// must pass their entry on unchanged. Any other sender is ignored.
void TfrmFormaMaestro::CustomColor(QObject* sender) {
    QChar item;
    TColor current = 0;
    if (sender == ColorFoco1) {
        item = u'F';
        current = DBGFrm->ColorFoco();
    } else if (sender == ColorFilaA1) {
        item = u'A';
        current = DBGFrm->ColorFilaA();
    } else if (sender == ColorFilaB1) {
        item = u'B';
        current = DBGFrm->ColorFilaB();
    } else {
        return;
    }
    const std::optional<QColor> picked = dialogService().selectColour(toQColor(current));
    // A cancelled dialog changes neither the grid nor the session's flag for changed colours.
    if (!picked) {
        return;
    }
    DBGFrm->EstablecerColores(false, item, QVariant(qlonglong(fromQColor(*picked))));
    session().gBoCambioColores = true;
}

void TfrmFormaMaestro::DesactivarColores1Click() {
    // Differs from ColoresDefault1Click only in the first argument, true here and false there;
    // both act on item G and pass no colour.
    DBGFrm->EstablecerColores(true, u'G', QVariant());
    session().gBoCambioColores = true;
}

void TfrmFormaMaestro::ColoresDefault1Click() {
    DBGFrm->EstablecerColores(false, u'G', QVariant());
    session().gBoCambioColores = true;
}

// Written for the other programs of the product; this form starts each session with
// the colours it was built with.
void TfrmFormaMaestro::GuardarColoresGrilla() {
    // A fresh product folder has no Version folder yet.
    const QString path = ProductFolder::textosIni();
    // mkpath creates missing parent folders too and also succeeds when the folder already exists,
    // so only a real failure stops the save before the file is opened.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        throw EInOutError(QStringLiteral("No se puede crear la carpeta %1")
                              .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    }
    TIniFile ini(path);
    const QString section = QStringLiteral("GRILLA");
    // Stores the colours the grid has at this moment, whether or not the session's flag says they
    // were changed.
    ini.WriteString(section, QStringLiteral("ColorFilaA"), ColorToString(DBGFrm->ColorFilaA()));
    ini.WriteString(section, QStringLiteral("ColorFilaB"), ColorToString(DBGFrm->ColorFilaB()));
    ini.WriteString(section, QStringLiteral("ColorFoco"), ColorToString(DBGFrm->ColorFoco()));
}

} // namespace tarvik
