// The master form's exports: the spreadsheet and desktop-database buttons through the
// export dialog, and the text and XML files of the main dataset.
#include "FormaMaestro.h"

#include "data/SClientDataSet.h"
#include "data/SDCOMConnection.h"
#include "data/SDataSource.h"
#include "data/TQDatasetLog.h"
#include "framework/SessionState.h"
#include "framework/dialogs/FrmEspera.h"
#include "output/FrmExcelex.h"
#include "output/MessagePump.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatFloat.h"
#include "platform/db/SqlScanner.h"
#include "platform/office/ReplacingFile.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SpeedButton.h"
#include "qbe/TQSDBQbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

namespace tarvik {

namespace {

const QString kNoRecords = QStringLiteral("No ha seleccionado registros para Exportar.");

// Both parts keep their keyword: "SELECT A FROM T WHERE B=1 ORDER BY A" gives "WHERE B=1 " and
// "ORDER BY A", the blank after the condition going only when trimming is asked for.
struct QueryParts {
    QString where;
    QString order;
};

// The where and order parts of a query, the keywords found in any letter case. A
// query without WHERE has an empty where part: nothing of its select list is carried
// over.
QueryParts splitQuery(const QString& text, bool trimmed) {
    // The statement's own keywords: a WHERE of a sub-query, in a literal or a comment,
    // or inside a name such as COD_WHERE is no split point.
    const qsizetype order = indexOfSqlPhrase(text, u"ORDER BY", 0, SqlDepth::TopLevel);
    // Searched for only ahead of ORDER BY, so the length taken below, order - where, cannot be
    // negative.
    const qsizetype where =
        indexOfSqlWord(order >= 0 ? text.left(order) : text, u"WHERE", 0, SqlDepth::TopLevel);
    QueryParts parts;
    if (order >= 0) {
        parts.order = text.mid(order);
    }
    if (where >= 0) {
        parts.where = text.mid(where, order >= 0 ? order - where : -1);
    }
    if (trimmed) {
        parts.where = parts.where.trimmed();
        parts.order = parts.order.trimmed();
    }
    return parts;
}

// The own query takes the main dataset's parameters by position, as many as both have;
// a date is given as a date-time at midnight.
void copyParams(TClientDataSet* from, TClientDataSet* to) {
    if (!from) {
        return;
    }
    const int count = std::min(from->Params().Count(), to->Params().Count());
    for (int i = 0; i < count; ++i) {
        const QVariant value = from->Params()[i].Value();
        to->Params()[i].setValue(value.typeId() == QMetaType::QDate
                                     ? QVariant(QDateTime(value.toDate(), QTime(0, 0)))
                                     : value);
    }
}

// An SClientDataSet is also a TClientDataSet, so it has to be tested first or its SQL lines would
// never be read. Any other dataset yields an empty text, and with it empty where and order parts.
QString sqlText(TDataSet* dataSet) {
    if (auto* s = qobject_cast<SClientDataSet*>(dataSet)) {
        return s->SQL().lines().join(QStringLiteral("\r\n"));
    }
    if (auto* c = qobject_cast<TClientDataSet*>(dataSet)) {
        return c->CommandText();
    }
    return {};
}

// Keeps a value and puts it back however the scope is left.
class RestoreString {
public:
    explicit RestoreString(QString& value) : m_value(value), m_saved(value) {}
    ~RestoreString() { m_value = m_saved; }
    RestoreString(const RestoreString&) = delete;
    RestoreString& operator=(const RestoreString&) = delete;

private:
    QString& m_value;
    QString m_saved;
};

// A value of the text file: one line per record and one TAB between values, so the
// characters that would break that shape are written as blanks.
// Numbers with every digit: the field's own text keeps only fifteen.
QString textValue(const TField& field) {
    QString text = field.DataType() == TFieldType::ftFloat && !field.IsNull()
                       ? ShortestNumberText(field.AsFloat())
                       : field.AsString();
    // The replacement is one for one, so "a", carriage return, line feed, "b" becomes "a", two
    // blanks, "b". The last two codes are the Unicode line and paragraph separators, which some
    // programs also treat as line ends.
    const auto breaksLine = [](QChar c) {
        return c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x2028) || c == QChar(0x2029);
    };
    // Looked for before writing: writing copies a text the record still shares.
    if (std::any_of(text.cbegin(), text.cend(), breaksLine)) {
        std::replace_if(text.begin(), text.end(), breaksLine, QChar(u' '));
    }
    return text;
}

// Appends a line in UTF-8; a line of ASCII, as most are, without a converted copy.
void appendUtf8(QByteArray& chunk, const QString& line) {
    // Room is taken for one byte per character, which is right only for ASCII. "año" has three
    // characters but needs four bytes, so at the "ñ" the chunk is cut back to its old size,
    // dropping the "a" already copied, and the whole line is converted instead.
    const qsizetype at = chunk.size();
    chunk.resize(at + line.size());
    char* out = chunk.data() + at;
    for (const QChar c : line) {
        if (c.unicode() >= 0x80) {
            chunk.resize(at);
            chunk += line.toUtf8();
            return;
        }
        *out++ = char(c.unicode());
    }
}

} // namespace

void TfrmFormaMaestro::buildExportComponents() {
    CdsTmpExpExcel = new SClientDataSet(this);
    CdsTmpExpExcel->setObjectName(QStringLiteral("CdsTmpExpExcel"));
    CdsTmpExpExcel->setProviderName(QStringLiteral("DtsPExpExcel"));
    CdsTmpExpExcel->setRemoteServer(DCOMCnction);
    CdsTmpExpExcel->setCompany(0);
    CdsTmpExpExcel->setSAuditFields(false);
    Exportar.title = QStringLiteral("TarviK - Exportar ");

    SpExportaExcel->setHint(QStringLiteral("Exportar Excel"));
    spAccessExport->setHint(QStringLiteral("Exportar MS Access"));
    SpExportaExcel->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this, sender] { SpBExcelClick(sender); }, sender);
    };
    spAccessExport->OnClick = [this](QObject* sender) {
        Application::instance().guarded([this, sender] { spAccessExportClick(sender); }, sender);
    };
}

// The handlers are set on every call, also when Exportar1 was already there; Texto1 and
// MnuIExportXML must exist by then, because they are used without a test.
void TfrmFormaMaestro::buildExportMenu(TMenuItem* parentMenu) {
    if (!Exportar1) {
        Exportar1 = new TMenuItem(this);
        Exportar1->setObjectName(QStringLiteral("Exportar1"));
        Exportar1->setCaption(QStringLiteral("E&xportar"));
        Texto1 = new TMenuItem(this);
        Texto1->setObjectName(QStringLiteral("Texto1"));
        Texto1->setCaption(QStringLiteral("Texto"));
        MnuIExportXML = new TMenuItem(this);
        MnuIExportXML->setObjectName(QStringLiteral("MnuIExportXML"));
        MnuIExportXML->setCaption(QStringLiteral("XML"));
        Exportar1->Add(Texto1);
        Exportar1->Add(MnuIExportXML);
        parentMenu->Add(Exportar1);
    }
    Texto1->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this, sender] { Texto1Click(sender); }, sender);
    };
    MnuIExportXML->OnClick = [this](TMenuItem* sender) {
        Application::instance().guarded([this, sender] { MnuIExportXMLClick(sender); }, sender);
    };
}

int TfrmFormaMaestro::ExecRemoteFunction(const QString& FunctionName, const QVariant& pDataIn,
                                         QVariant& pDataOut, QString& pStError) {
    return TFrmCliAncestro::ExecRemoteFunction(DCOMCnction, FunctionName, pDataIn, pDataOut,
                                               pStError);
}

// There are three ways out: a registered dataset reopened with the main query's conditions, the
// current dataset given to the dialog as it is, or the query in gStSqlExcel run by
// ExportarConsultaPropia. The choice box appears only when some dataset is registered.
void TfrmFormaMaestro::SpBExcelClick(QObject*) {
    // Choosing a detail clears gStSqlExcel further down; this puts it back however the method
    // ends, so that the next standard export still finds the form's query.
    RestoreString keep(gStSqlExcel);
    TDataSet* exportar = dtsFrm->DataSet();

    if (gLsDatasetExportar && gLsDatasetExportar->Count() > 0) {
        const QStringList options =
            gLsDatasetExportar->Titulos({QStringLiteral("Exportación estándar")});
        // Option 0 is the standard export and option n is the registered item n - 1, so choosing 2
        // exports item 1. A negative answer ends the method without exporting.
        const int chosen =
            InputOptionSelect(QStringLiteral("Exportar a Excel"), options, 0, QString());
        if (chosen < 0) {
            return;
        }
        if (chosen > 0) {
            TQDatasetToExportItem& item = gLsDatasetExportar->Items(chosen - 1);
            auto* detail = qobject_cast<SClientDataSet*>(item.DataSet());
            if (!detail) {
                throw Exception(
                    QStringLiteral("Debe establecer un dataset de detalle válido para exportar."));
            }
            exportar = detail;
            // The starting SQL goes in before OnBeforeExport runs, so that handler can still
            // change it; the main query's conditions are added after both.
            detail->SetCommandText(item.SQLInicial());
            if (item.OnBeforeExport) {
                item.OnBeforeExport(detail);
            }
            // Left blank, it sends the detail straight to the dialog at the end instead of through
            // ExportarConsultaPropia.
            gStSqlExcel.clear();
            auto* main = qobject_cast<TClientDataSet*>(dtsFrm->DataSet());
            QueryParts parts = splitQuery(main ? main->CommandText() : QString(), false);
            if (sqlText(detail).contains(QStringLiteral("WHERE"))) {
                const qsizetype at =
                    parts.where.indexOf(QStringLiteral("WHERE"), 0, Qt::CaseInsensitive);
                if (at >= 0) {
                    // The joined statement has room for one WHERE: if the detail already ends in
                    // "WHERE X=1" and the main query brings "WHERE B=2", the line added is "AND
                    // B=2".
                    parts.where.replace(at, 5, QStringLiteral("AND"));
                }
            }
            detail->SQL().Add(parts.where);
            detail->SQL().Add(parts.order);
            if (main) {
                for (int i = 0; i < detail->Params().Count(); ++i) {
                    TParam& param = detail->Params()[i];
                    // Matched by name, not by position as in copyParams, because the detail's SQL
                    // may bring parameters of its own; those without a namesake in the main query
                    // are left as they are.
                    if (const TParam* source = main->Params().FindParam(param.Name())) {
                        param.setDataType(source->DataType());
                        param.setValue(source->Value());
                    }
                }
            }
            detail->Open();
        }
    }

    if (!exportar) {
        throw Exception(QStringLiteral("Debe establecer un dataset válido para exportar."));
    }
    if (!exportar->Active() || exportar->IsEmpty()) {
        throw Exception(kNoRecords);
    }
    if (gStSqlExcel.trimmed().isEmpty()) {
        auto dialog = std::make_unique<TFrmExcelex>(this);
        dialog->PStGn_CamposExp(exportar, session().gStTipoUsuario);
        return;
    }
    ExportarConsultaPropia(exportar);
}

// Runs the query twice. The first run serves only to learn the structure, from which the fields
// are built by hand with the labels, visibility and formats of the source; the second brings the
// rows into them. gStSqlExcel has to stop short of a WHERE, because the conditions and the order
// of the source are appended to it.
void TfrmFormaMaestro::ExportarConsultaPropia(TDataSet* source) {
    // Closed at the end whatever happens; its fields stay until the next export.
    struct CloseAtEnd {
        SClientDataSet* dataSet;
        // An exception leaving a destructor would end the program, so a failed Close is swallowed.
        ~CloseAtEnd() {
            try {
                dataSet->Close();
            } catch (...) { // closing an in-memory copy only
            }
        }
    } closeAtEnd{CdsTmpExpExcel};
    try {
        auto* sourceCds = qobject_cast<TClientDataSet*>(source);
        std::unique_ptr<CursorGuard> cursor = std::make_unique<CursorGuard>(Cursor::SQLWait);
        Application::instance().ProcessMessages();

        CdsTmpExpExcel->Close();
        CdsTmpExpExcel->setObjectName(session().gStPrograma);
        // The leftovers of the previous export go first: its handler would still be attached while
        // the structure query opens, and its fields would stand among the new ones.
        CdsTmpExpExcel->OnCalcFields = nullptr;
        CdsTmpExpExcel->ClearFields();
        CdsTmpExpExcel->FieldDefs().Clear();

        const QueryParts parts = splitQuery(sqlText(source), true);
        // The structure comes from a query that returns no row; a main query without
        // conditions gets a WHERE of its own.
        const QString where = parts.where.isEmpty() ? QStringLiteral("WHERE 1=0 ")
                                                    : parts.where + QStringLiteral("\r\n") +
                                                          QStringLiteral(" AND 1=0 ");
        // Both forms of the where text end in a blank, which keeps the order part apart. "SELECT A
        // FROM T" with a source of "WHERE B=2 ORDER BY A" becomes "SELECT A FROM T WHERE B=2 AND
        // 1=0 ORDER BY A", with a line break before the AND.
        CdsTmpExpExcel->SetCommandText(gStSqlExcel + u' ' + where + parts.order);
        copyParams(sourceCds, CdsTmpExpExcel);
        CdsTmpExpExcel->Open();
        struct Column {
            QString name;
            TFieldType type;
            int size;
        };
        std::vector<Column> structure;
        for (TField* field : CdsTmpExpExcel->Fields()) {
            if (field->DataType() == TFieldType::ftBlob) {
                throw Exception(QStringLiteral("La consulta tiene campos Binarios los cuales no "
                                               "pueden ser exportados a MS Excel.\rValide por "
                                               "favor."));
            }
            structure.push_back({field->FieldName(), field->DataType(), field->Size()});
        }
        CdsTmpExpExcel->Close();

        const QString prefix = CdsTmpExpExcel->objectName();
        // Adds a calculated text column, unless the dataset already has a field of that name.
        auto levelColumn = [&](const QString& name, const QString& label, int size) {
            if (CdsTmpExpExcel->FindField(name)) {
                return;
            }
            auto* field = new TField(CdsTmpExpExcel, name, TFieldType::ftString, size,
                                     TFieldKind::fkCalculated, prefix + name);
            field->setDisplayLabel(label);
            field->setDisplayWidth(size);
        };
        int levels = 0;
        for (const Column& column : structure) {
            new TField(CdsTmpExpExcel, column.name, column.type, column.size);
            const QString upper = column.name.toUpper();
            // Takes COD_NIV1 to COD_NIV7 in any letter case: "cod_niv3" gives n = 3 and adds
            // DtfNmbNiv3, titled "Nombre Nivel 3", right after its code. COD_NIV8 fails the range
            // and COD_NIV10 the length.
            if (upper.size() == 8 && upper.startsWith(QStringLiteral("COD_NIV")) &&
                upper.at(7) >= u'1' && upper.at(7) <= u'7') {
                const QString n = upper.mid(7, 1);
                levelColumn(QStringLiteral("DtfNmbNiv") + n, QStringLiteral("Nombre Nivel ") + n,
                            90);
                if (n == u"7") {
                    levelColumn(QStringLiteral("DtfCodNiveles"), QStringLiteral("Códigos de Nivel"),
                                20);
                }
            }
        }
        // Counts the level codes present: a query with COD_NIV1 to COD_NIV3 gives 3, and the
        // calculation handler is attached only when all seven are there.
        for (int n = 1; n <= 7; ++n) {
            if (CdsTmpExpExcel->FindField(QStringLiteral("COD_NIV") + QString::number(n))) {
                ++levels;
            }
        }
        if (levels == 7) {
            CdsTmpExpExcel->OnCalcFields = [this](TDataSet* dataSet) {
                ExpExcelOnCalcFields(dataSet);
            };
        }
        for (TField* field : CdsTmpExpExcel->Fields()) {
            if (!field->isDataField()) {
                continue;
            }
            // A column that gStSqlExcel selects but the source lacks stops the export, as there is
            // no label or format to take over.
            TField* original = source->FindField(field->FieldName());
            if (!original) {
                throw Exception(QStringLiteral("La estructura de Dataset de exportación no es "
                                               "igual al Dataset principal. Valide por favor."));
            }
            field->setDisplayLabel(original->DisplayLabel());
            field->setVisible(original->Visible());
            if (field->DataType() == TFieldType::ftFloat &&
                original->DataType() == TFieldType::ftFloat) {
                if (!original->DisplayFormat().trimmed().isEmpty()) {
                    field->setDisplayFormat(original->DisplayFormat().trimmed());
                }
                field->setCurrency(original->Currency());
            }
        }
        cursor.reset();
        Application::instance().ProcessMessages();

        auto dialog = std::make_unique<TFrmExcelex>(this);
        CursorGuard waiting(Cursor::SQLWait);
        Application::instance().ProcessMessages();
        QString withoutStop = parts.where;
        withoutStop.remove(QStringLiteral("AND 1=0"), Qt::CaseInsensitive);
        // The two parts were trimmed, so the blanks between the pieces are written out here. When
        // the source has no conditions the where text is empty and the query runs without any.
        CdsTmpExpExcel->SetCommandText(gStSqlExcel + u' ' + withoutStop + u' ' + parts.order);
        copyParams(sourceCds, CdsTmpExpExcel);
        CdsTmpExpExcel->Open();
        if (CdsTmpExpExcel->IsEmpty()) {
            throw Exception(QStringLiteral("No se han encontrado registros para exportar."));
        }
        dialog->PStGn_CamposExp(CdsTmpExpExcel, session().gStTipoUsuario);
    } catch (const std::exception&) {
        Application::instance().ProcessMessages();
        rethrowWithContext(QStringLiteral("Error al Exportar a Excel: "));
    }
}

void TfrmFormaMaestro::ExpExcelOnCalcFields(TDataSet*) {
    // The payroll-tree data module is never created by this module.
    throw Exception(
        QStringLiteral("El DataModule del Árbol de Nómina no ha sido asignado. Valide por favor."));
}

// Works on the current dataset as it stands: neither the registered datasets nor gStSqlExcel play
// a part here.
void TfrmFormaMaestro::spAccessExportClick(QObject*) {
    TDataSet* dataSet = dtsFrm->DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) {
        throw Exception(kNoRecords);
    }
    auto dialog = std::make_unique<TFrmExcelex>(this);
    dialog->AccessExport(dataSet, session().gStTipoUsuario);
}

void TfrmFormaMaestro::Texto1Click(TMenuItem*) {
    // Exportar is shared with the XML export, so the extension and the filter are set again before
    // each dialog.
    Exportar.defaultExt = QStringLiteral("txt");
    Exportar.filter = QStringLiteral("Texto|*.txt");
    if (const std::optional<QString> chosen = dialogService().saveFile(Exportar)) {
        Exportar.fileName = *chosen;
        ExportarArchivo(1, *chosen);
    }
}

void TfrmFormaMaestro::MnuIExportXMLClick(TMenuItem*) {
    Exportar.defaultExt = QStringLiteral("xml");
    Exportar.filter = QStringLiteral("Archivos XML|*.xml");
    if (const std::optional<QString> chosen = dialogService().saveFile(Exportar)) {
        Exportar.fileName = *chosen;
        ExportarArchivo(2, *chosen);
    }
}

// The text export asks this for each field; the XML export saves the dataset's packet without
// asking. Calculated and lookup fields are left out for everybody, the three audit fields for all
// but auditors.
bool TfrmFormaMaestro::CampoExportable(const TField* Field) const {
    if (Field->FieldKind() == TFieldKind::fkCalculated ||
        Field->FieldKind() == TFieldKind::fkLookup) {
        return false;
    }
    if (session().gBoAuditor) {
        return true;
    }
    // The comparison is exact, so the audit names are put in the letter case the QBE works with:
    // ACT_HORA when SQLUpperCase is on, act_hora when it is off.
    const bool upper = DBQbe1->SQLUpperCase();
    for (const char* audit : {"act_usua", "act_hora", "act_esta"}) {
        const QString name = QString::fromLatin1(audit);
        if (Field->FieldName() == (upper ? name.toUpper() : name)) {
            return false;
        }
    }
    return true;
}

// The text export walks the records with the controls disabled and then returns to the one the
// user was on; it writes no line of column names. The new contents take the place of Archivo at
// Commit, so a failure before that leaves an earlier file as it was.
void TfrmFormaMaestro::ExportarArchivo(int Tipo, const QString& Archivo) {
    TDataSet* dataSet = dtsFrm->DataSet();
    auto* cds = qobject_cast<TClientDataSet*>(dataSet);
    // XML needs a client dataset, so a missing one is reported here; a text export without a
    // dataset goes on to the quiet return below.
    if (Tipo == 2 && !cds) {
        throw Exception(kNoRecords);
    }
    if ((Tipo != 1 && Tipo != 2) || !dataSet) {
        return;
    }
    CursorGuard cursor(Cursor::HourGlass);
    // Asked before the file is opened, so that the note about an unmodified file joins the error
    // only when there was one to keep.
    const bool existed = QFileInfo::exists(Archivo);
    auto espera =
        TFrmEspera::Mostrar(this, Tipo == 1 ? QStringLiteral("Exportando a texto, espere por "
                                                             "favor.")
                                            : QStringLiteral("Exportando a XML, espere por "
                                                             "favor."));
    struct Restore {
        TDataSet& dataSet;
        TBookmark mark;
        // The dataset may be closed or the record gone by now, and a destructor must not throw, so
        // a failed return is only reported. EnableControls stands after the try block because the
        // controls must come back even then, or the grid would stop following the data.
        ~Restore() {
            try {
                if (dataSet.Active() && dataSet.BookmarkValid(mark)) {
                    dataSet.GotoBookmark(mark);
                }
            } catch (const std::exception& e) {
                Application::instance().handleException(e);
            }
            dataSet.EnableControls();
        }
    };
    const TBookmark mark = dataSet->Active() ? dataSet->GetBookmark() : TBookmark();
    dataSet->DisableControls();
    Restore restore{*dataSet, mark};
    try {
        ReplacingFile file(Archivo);
        MessagePump pump;
        if (Tipo == 2) {
            if (!cds->SaveToStream(file.Stream(), [&pump] { pump.Pump(); })) {
                // Reports the stream's own error if it has one; the general EIO message below is
                // for a save that fails without it.
                file.CheckStream();
                throw Exception(ReplacingFile::WriteFailure(Archivo, EIO));
            }
            file.Commit();
            return;
        }
        QIODevice& out = file.Stream();
        // UTF-8 with a byte-order mark, so desktop spreadsheet programs read it right.
        out.write("\xEF\xBB\xBF");
        // The rule depends on the field and the session only: decided once.
        std::vector<const TField*> exported;
        for (const TField* field : dataSet->Fields()) {
            if (CampoExportable(field)) {
                exported.push_back(field);
            }
        }
        dataSet->First();
        QByteArray chunk;
        QString line;
        while (!dataSet->Eof()) {
            line.resize(0); // keeps its room for the next line
            for (size_t i = 0; i < exported.size(); ++i) {
                // The TAB goes before each value but the first, so an empty value keeps its place:
                // A, an empty value and B are written as A, two TABs, B.
                if (i > 0) {
                    line += u'\t';
                }
                line += textValue(*exported[i]);
            }
            line += QStringLiteral("\r\n");
            appendUtf8(chunk, line);
            // Written out once past 65536 bytes and checked at that point, so that a full disk
            // stops a long export early instead of at its end.
            if (chunk.size() > (1 << 16)) {
                out.write(chunk);
                file.CheckStream();
                chunk.resize(0);
            }
            pump.Pump();
            dataSet->Next();
        }
        // The remainder, at most 65536 bytes; without records it is empty and the file holds only
        // the byte-order mark.
        out.write(chunk);
        file.Commit();
    } catch (const std::exception&) {
        rethrowWithContext(
            {}, existed ? QStringLiteral("\r\n") + ReplacingFile::NotModified(Archivo) : QString());
    }
}

} // namespace tarvik
