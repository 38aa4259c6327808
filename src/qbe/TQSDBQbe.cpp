/*
 * Reads the command text of a dataset, offers its fields in the TQQBE dialog and reopens the
 * dataset with the conditions the dialog returns. The initial text is kept in FSQLOrig, and each
 * query starts again from that copy, so conditions of earlier queries do not pile up. Click drives
 * the exchange: it makes sure the text is captured, builds the field lists, runs the dialog and
 * passes the result to Qquery or QqueryJoin. What AnalizarSQL finds in the text decides how
 * conditions name their columns. Expressions and filter choices stay in members, so the next use
 * of the dialog starts from them.
 */
#include "TQSDBQbe.h"

#include "AsignarSQL.h"
#include "QbeDates.h"
#include "TQQBE.h"

#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/db/SqlScanner.h"
#include "platform/ui/BitmapResources.h"
#include "platform/ui/Form.h"

#include <QHash>
#include <QPainter>
#include <algorithm>

namespace tarvik {

namespace {

// Two 25 x 25 images side by side: a magnifier over a table, normal and disabled.
QPixmap paintQbeGlyph() {
    QPixmap glyph(50, 25);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    for (int image = 0; image < 2; ++image) {
        const int x = image * 25;
        const QColor ink = image == 0 ? QColor(0, 0, 128) : QColor(160, 160, 160);
        p.setPen(QPen(ink, 1));
        for (int row = 0; row < 4; ++row) {
            p.drawLine(x + 3, 5 + row * 4, x + 15, 5 + row * 4);
        }
        p.setPen(QPen(ink, 2));
        p.drawEllipse(QPoint(x + 13, 11), 6, 6);
        p.drawLine(x + 17, 15, x + 22, 21);
    }
    return glyph;
}

// The separators of the word scans in AnalizarSQL. Any other character, a tab included, counts as
// part of a word.
bool isBlank(QChar c) {
    return c == u' ' || c == u'\r' || c == u'\n' || c == QChar(0);
}

} // namespace

TQSDBQbe::TQSDBQbe(QWidget* parent) : TSpeedButton(parent) {
    // The name is registered by the first button created; later ones find it in place.
    if (!hasBitmapResource(QStringLiteral("QBE"))) {
        registerBitmapResource(QStringLiteral("QBE"), paintQbeGlyph);
    }
    setFixedSize(28, 28);
    setFlat(true);
    setGlyph(LoadBitmapResource(QStringLiteral("QBE")));
    setNumGlyphs(2);
    setHint(QStringLiteral("Query By Example"));
    // The form's own OnClick runs inside Click, before the dialog opens.
    disconnect(this, &QToolButton::clicked, this, nullptr);
    // Errors raised by openReporting leave Click as exceptions, so the call is made through
    // guarded.
    connect(this, &QToolButton::clicked, this,
            [this] { Application::instance().guarded([this] { Click(); }, this); });
}

void TQSDBQbe::Inicializar(bool Auditor) {
    // Drops the expressions remembered from earlier uses. The two flags have to be reset before
    // the capture, because AnalizarSQL only ever sets them to true.
    gArCampos.clear();
    FAuditor = Auditor;
    FExJoin = false;
    FExAlias = false;
    captureOriginalSql();
}

void TQSDBQbe::AnalizarSQL() {
    const auto* client = qobject_cast<const TClientDataSet*>(m_dataset.data());
    AnalizarSQL(client ? client->CommandText() : QString());
}

void TQSDBQbe::AnalizarSQL(const QString& text) {
    GStTabEmpr.clear();
    // Searching at the top level passes over a FROM inside a subquery of the select list.
    const qsizetype from = indexOfSqlWord(text, u"FROM", 0, SqlDepth::TopLevel);
    QString s = from >= 0 ? text.mid(from) : text;
    const qsizetype where = indexOfSqlWord(s, u"WHERE", 0, SqlDepth::TopLevel);
    if (where >= 0) {
        // Commas and table names in the conditions must not count as part of the table list.
        s.truncate(where);
    }
    FBoBiEmple = s.contains(QLatin1String("BI_EMPLE"));
    FBoNmContr = s.contains(QLatin1String("NM_CONTR"), Qt::CaseInsensitive);
    if (s.contains(u',')) {
        FExJoin = true;
    }

    // The last word before the first comma: the first table's alias, or its name.
    bool keyword = true;
    bool inWord = false;
    bool seenWord = false;
    // With "FROM CARGOS C, AREAS A" the scan skips FROM, collects CARGOS, replaces it with C when
    // a second word starts, and stops at the comma: GStTabEmpr is "C" and FExAlias is true. With
    // "FROM CARGOS" alone the name stays and FExAlias is not set.
    for (const QChar c : s) {
        if (c == u',') {
            break;
        }
        if (keyword) {
            keyword = !isBlank(c);
            continue;
        }
        if (isBlank(c)) {
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (seenWord) {
                FExAlias = true;
                GStTabEmpr.clear();
            }
            inWord = true;
            seenWord = true;
        }
        GStTabEmpr += c;
    }

    // Only a join needs the select items; without one, referenceOf builds the reference from the
    // field name.
    if (!FExJoin) {
        return;
    }
    // One entry per select-list item: the item's last word (its alias when it has one).
    const QString t = from >= 0 ? text.left(from) : text;
    FCampos.Clear();
    QString word;
    inWord = false;
    keyword = true;
    const auto keep = [this](const QString& kept) {
        if (!kept.contains(QLatin1String("DISTINCT"), Qt::CaseInsensitive)) {
            FCampos.Add(kept);
        }
    };
    for (const QChar c : t) {
        if (keyword) {
            keyword = !isBlank(c);
            continue;
        }
        if (c == u',') {
            keep(word);
            word.clear();
            inWord = false;
        } else if (isBlank(c)) {
            inWord = false;
        } else {
            if (!inWord) {
                // The word is cleared when the next one starts, not at the blank, so blanks before
                // a comma do not lose it. "SELECT C.COD, A.NOMBRE NOM FROM" yields "C.COD" and
                // "NOM".
                word.clear();
                inWord = true;
            }
            word += c;
        }
    }
    // No comma follows the last item, so it is kept after the loop.
    keep(word);
}

namespace {
// The letter goes into the type column of the dialog, where "D" makes a double click open the date
// picker. Types not named here count as "I".
QString kindLetter(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return QStringLiteral("S");
    case TFieldType::ftMemo:
        return QStringLiteral("M");
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        return QStringLiteral("D");
    default:
        return QStringLiteral("I");
    }
}
} // namespace

void TQSDBQbe::LlenarCampos() {
    const QString casCont = QStringLiteral("CAS_CONT");
    const TField* cas = m_dataset ? m_dataset->FindField(casCont) : nullptr;
    const int listed = m_excluirCampos.IndexOf(casCont);
    // Keeps the exclusion list in step with the field: a visible CAS_CONT is taken off it, a
    // hidden or absent one is added once.
    if (cas != nullptr && cas->Visible()) {
        if (listed >= 0) {
            m_excluirCampos.Delete(listed);
        }
    } else if (listed < 0) {
        m_excluirCampos.Add(casCont);
    }

    // gArCampos still holds the expressions of the last use here. They have to be collected before
    // buildCampos replaces the list.
    QHash<QString, QString> remembered;
    for (const TArCampos& c : gArCampos) {
        const QString value = c.lStValoCampo.trimmed();
        if (value.isEmpty()) {
            continue;
        }
        QString key = c.lStNombCampo;
        const qsizetype point = key.indexOf(u'.');
        if (point >= 0) {
            key = key.mid(point + 1, 8);
        }
        remembered.insert(key.trimmed().toUpper(), value);
    }
    gArCampos = buildCampos(remembered);
}

namespace {
bool isAuditColumn(const QString& upperName) {
    return upperName == QStringLiteral("ACT_USUA") || upperName == QStringLiteral("ACT_HORA") ||
           upperName == QStringLiteral("ACT_ESTA");
}
} // namespace

// In a join the select item at the same position is used, so the dataset's fields have to follow
// the order of the select list; past its end the plain name serves. With only an alias C, the
// field COD becomes "C.COD".
QString TQSDBQbe::referenceOf(int index, const QString& fieldName) const {
    if (FExJoin) {
        return index < FCampos.Count() ? FCampos[index] : fieldName;
    }
    if (FExAlias) {
        return GStTabEmpr + u'.' + fieldName;
    }
    return fieldName;
}

TArCamposList TQSDBQbe::camposOfrecidos() const {
    return buildCampos({});
}

TArCamposList TQSDBQbe::buildCampos(const QHash<QString, QString>& remembered) const {
    TArCamposList campos;
    if (!m_dataset) {
        return campos;
    }
    const QString casCont = QStringLiteral("CAS_CONT");
    const TField* cas = m_dataset->FindField(casCont);
    const bool casShown = cas != nullptr && cas->Visible();
    // CAS_CONT is judged by its own visibility and not by the list, so camposOfrecidos gives the
    // right answer even before LlenarCampos has adjusted the list.
    const auto excluded = [&](const QString& name) {
        if (name.compare(casCont, Qt::CaseInsensitive) == 0) {
            return !casShown;
        }
        for (int i = 0; i < m_excluirCampos.Count(); ++i) {
            if (m_excluirCampos[i].trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    const QList<TField*>& fields = m_dataset->Fields();
    // The index counts skipped fields too, because referenceOf uses it as the position in the
    // select list.
    for (int index = 0; index < int(fields.size()); ++index) {
        const TField* field = fields[index];
        const QString name = field->FieldName().toUpper();
        // COD_EMPR is offered only with Refrescar on, and the audit columns only to an auditor.
        // Blob, calculated, lookup and hidden fields are left out for everyone.
        if (field->FieldKind() == TFieldKind::fkCalculated ||
            field->FieldKind() == TFieldKind::fkLookup || field->DataType() == TFieldType::ftBlob ||
            !field->Visible() || name == QStringLiteral("ADJ_GUID") ||
            excluded(field->FieldName().trimmed()) ||
            (name == QStringLiteral("COD_EMPR") && !m_refrescar) ||
            (!FAuditor && isAuditColumn(name))) {
            continue;
        }
        TArCampos c;
        c.lStNombCampo = referenceOf(index, field->FieldName());
        c.lStTipoCampo = kindLetter(field->DataType());
        c.lStValoCampo = remembered.value(name);
        c.lStDescCampo = field->DisplayLabel();
        c.lTipoDato = field->DataType();
        campos.append(c);
    }
    return campos;
}

// Unlike buildCampos, this ignores visibility, the exclusion list and the rules for ADJ_GUID and
// COD_EMPR. The expressions stay empty.
TArCamposList TQSDBQbe::columnasConsulta() const {
    TArCamposList columnas;
    if (!m_dataset) {
        return columnas;
    }
    const QList<TField*>& fields = m_dataset->Fields();
    for (int index = 0; index < int(fields.size()); ++index) {
        const TField* field = fields[index];
        // The audit columns stay the auditor's, as in the field list.
        if (!field->isDataField() || field->DataType() == TFieldType::ftBlob ||
            (!FAuditor && isAuditColumn(field->FieldName().toUpper()))) {
            continue;
        }
        TArCampos c;
        c.lStNombCampo = referenceOf(index, field->FieldName());
        c.lStTipoCampo = kindLetter(field->DataType());
        c.lStDescCampo = field->DisplayLabel();
        c.lTipoDato = field->DataType();
        columnas.append(c);
    }
    return columnas;
}

QWidget* TQSDBQbe::ownerForm() const {
    // The nearest form wins, so a button on a form embedded in another belongs to the inner one.
    // Without any form above it, the window is taken.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (qobject_cast<TForm*>(w) != nullptr) {
            return w;
        }
    }
    return window();
}

QString TQSDBQbe::ownerClass() const {
    const QString name = QString::fromLatin1(ownerForm()->metaObject()->className());
    // Cuts the namespace: "tarvik::TFicha" gives "TFicha". A name without a colon stays whole,
    // since -1 + 1 is 0.
    return name.mid(name.lastIndexOf(u':') + 1);
}

void TQSDBQbe::ensureInitialised() {
    if (FInicializo) {
        return;
    }
    captureOriginalSql();
}

void TQSDBQbe::captureOriginalSql() {
    // With Refrescar on, the analysis is left to the moment a query restores or joins the text.
    if (!m_refrescar) {
        AnalizarSQL();
    }
    const auto* client = qobject_cast<const TClientDataSet*>(m_dataset.data());
    FSQLOrig.Clear();
    FSQLOrig.Add(client ? client->CommandText() : QString());
    FInicializo = true;
}

int TQSDBQbe::clausWhere() const {
    // A WHERE is already there when Tag is not zero, and Qquery writes one when a company is set.
    // So FCodEmpr "0" with Tag 0 gives 1, while "12" gives 0.
    return !restringeEmpresa(FCodEmpr) && Tag() == 0 ? 1 : 0;
}

QString TQSDBQbe::prefijoTabla() const {
    return qbe::prefijoTabla(GStTabEmpr.left(255), camposOfrecidos());
}

QString TQSDBQbe::formatoFechaEfectivo() const {
    return qbe::formatoFechaDialogo(m_formatoFecha);
}

void TQSDBQbe::Click() {
    TSpeedButton::Click();
    // Comes after the form's own handler, so a dataset, Tag or company code set there counts in
    // the values copied below.
    ensureInitialised();
    LlamarQBEData d;
    d.clauswhere = clausWhere();
    d.boBiEmple = FBoBiEmple;
    d.boNmContr = FBoNmContr;
    d.permiteFiltro = m_permiteFiltro;
    d.tabla = GStTabEmpr.left(255);
    d.restingir = m_restingir;
    d.formatoFecha = m_formatoFecha;
    d.filtroContr = FBoFiltroAdicionalContr;
    d.filtroEmple = FBoFiltroAdicionalEmple;
    d.contr = FFiltrosContr;
    d.emple = FFiltrosEmple;
    d.indicador = FStValorIndicador.left(255);

    auto dialog = std::make_unique<TQQBE>(ownerForm(), ownerClass());
    LlenarCampos();
    d.campos = gArCampos;
    d.columnas = columnasConsulta();
    const bool accepted = dialog->FboGn_LlamarQBE(d);
    // The dialog is destroyed before the query runs, which may throw.
    dialog.reset();
    // Copied back before the acceptance check, so whatever the dialog left in the field list is
    // kept after a cancel too. The filters and the indicator are kept only on acceptance.
    gArCampos = d.campos;
    if (!accepted) {
        return;
    }
    FBoFiltroAdicionalContr = d.filtroContr;
    FBoFiltroAdicionalEmple = d.filtroEmple;
    FFiltrosContr = d.contr;
    FFiltrosEmple = d.emple;
    FStValorIndicador = d.indicador;
    FStFormatoDialogo = d.formatoUsado;
    // Any second-page choice needs the joined text; otherwise the conditions are simply appended
    // to the initial text.
    if (!d.filtroContr && !d.filtroEmple && d.indicador.isEmpty()) {
        Qquery(d.sql, d.params);
    } else {
        QqueryJoin(d.sql, d.params);
    }
}

// Closes the dataset and puts the initial text back. Null means there is no dataset or it is not a
// TClientDataSet, and callers must not go on.
TClientDataSet* TQSDBQbe::restoreInitialText() {
    if (!m_dataset) {
        return nullptr;
    }
    m_dataset->Close();
    auto* client = qobject_cast<TClientDataSet*>(m_dataset.data());
    if (!client) {
        return nullptr;
    }
    client->SetCommandText(QString());
    client->SetCommandText(FSQLOrig.Text());
    if (m_refrescar) {
        AnalizarSQL();
    }
    return client;
}

void TQSDBQbe::openReporting(TClientDataSet& client, const ParamList& params) {
    try {
        // Parameters are looked up by name in the current command text, so the final text has to
        // be set before this call. A database error while binding is reported like one from Open.
        for (const ParamValue& p : params) {
            TParam& param = client.Params().ParamByName(p.name);
            param.setDataType(p.type);
            param.setValue(p.value);
        }
        client.Open();
    } catch (const EDatabaseError& e) {
        // The message takes the failing text before the dataset is closed, and lastError returns
        // it afterwards.
        FMensajeError =
            e.message() + QStringLiteral("\rCriterio de Busqueda :\r") + client.CommandText();
        client.Close();
        throw Exception(FMensajeError);
    }
}

void TQSDBQbe::Qquery(const QString& pStConsulta) {
    Qquery(pStConsulta, {});
}

void TQSDBQbe::Qquery(const QString& pStConsulta, const ParamList& params) {
    // The code is written into the command text: it must be a number.
    const bool company = restringeEmpresa(FCodEmpr);
    TClientDataSet* client = restoreInitialText();
    if (client == nullptr) {
        return;
    }
    if (company) {
        const QString connective = Tag() == 0 ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        const QString column = FExAlias || FExJoin ? GStTabEmpr + QStringLiteral(".COD_EMPR")
                                                   : QStringLiteral("COD_EMPR");
        // With Tag 0, reference C and code " 12 " this gives " WHERE C.COD_EMPR = 12"; with
        // another Tag it starts with " AND ". Only the restriction is upper-cased, not the initial
        // text.
        const QString restriction =
            (connective + column + QStringLiteral(" = ") + FCodEmpr.trimmed()).toUpper();
        client->SetCommandText(client->CommandText().trimmed() + restriction);
    }
    if (OnSetupParametros) {
        OnSetupParametros();
    }
    // The text is read again after the handler, so a change the handler made to it is kept.
    client->SetCommandText(client->CommandText().trimmed() + pStConsulta);
    openReporting(*client, params);
}

void TQSDBQbe::QqueryJoin(const QString& pStConsulta, const ParamList& params) {
    restringeEmpresa(FCodEmpr);
    const bool tieneCodEmpr = m_dataset && m_dataset->FindField(QStringLiteral("COD_EMPR"));
    if (!qobject_cast<TClientDataSet*>(m_dataset.data())) {
        return;
    }
    // The joined text is built before the dataset is touched: a filter it refuses
    // leaves the dataset as it was before the query.
    if (m_refrescar) {
        // The table reference is copied into d below, before restoreInitialText would analyse the
        // text, so the analysis has to happen here.
        AnalizarSQL(FSQLOrig.Text());
    }
    QqueryJoinData d;
    d.sqlOrig = FSQLOrig.Text();
    d.tabEmpr = GStTabEmpr;
    d.codEmpr = FCodEmpr;
    d.tag = Tag();
    d.existeContrato = std::any_of(gArCampos.begin(), gArCampos.end(), [](const TArCampos& c) {
        // A substring test, so a reference with a prefix such as "C.NRO_CONT" counts as well.
        return c.lStNombCampo.toUpper().contains(QLatin1String("NRO_CONT"));
    });
    d.tieneCodEmpr = tieneCodEmpr;
    d.filtroContr = FBoFiltroAdicionalContr;
    d.filtroEmple = FBoFiltroAdicionalEmple;
    d.contr = FFiltrosContr;
    d.emple = FFiltrosEmple;
    d.indicador = FStValorIndicador;
    // The values were typed in the format the dialog last used, which therefore goes before the
    // configured one.
    d.formatoFecha = FStFormatoDialogo.isEmpty() ? m_formatoFecha : FStFormatoDialogo;
    d.consulta = pStConsulta;
    d.consultaParams = params;
    // The qualified name is needed: unqualified, it would find the member function of the same
    // name.
    tarvik::QqueryJoin(d);
    // Cannot be null here, as the cast above has already succeeded.
    TClientDataSet* client = restoreInitialText();
    // Replaces the whole text, where Qquery appends to it. The handler below therefore sees the
    // finished statement, while in Qquery it runs before the conditions are added.
    client->SetCommandText(d.commandText);
    if (OnSetupParametros) {
        OnSetupParametros();
    }
    openReporting(*client, d.params);
}

} // namespace tarvik
