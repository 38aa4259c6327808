// The XML data packet of a client dataset:
//
//   <DATAPACKET Version="1">
//     <METADATA KeyFields="A;B">
//       <FIELD Name="A" Type="integer" Size="0" Required="1" ReadOnly="0" ProviderFlags="7"/>
//     </METADATA>
//     <ROWDATA>
//       <ROW State="unmodified|modified|inserted|deleted" Position="n">
//         <V>value</V> <V Null="1"/> ...      the current values, one per field
//         <OLD><V>...</V></OLD>               modified and deleted rows: the values read
//       </ROW>
//     </ROWDATA>
//   </DATAPACKET>
//
// Values are written losslessly: ISO dates and times with milliseconds, floats as the
// shortest text that reads back as the same number, booleans as 1 and 0, blobs in
// base64. A carriage return is written as a character reference, so a reader keeps
// CR LF inside a value; a character XML 1.0 cannot carry (the control characters but
// TAB, LF and CR, a lone surrogate, U+FFFE and U+FFFF) is written as a blank. A
// deleted row has only OLD, and Position tells where it stood.

#include "ClientDataSet.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace tarvik {

namespace {
const QString kDataPacket = QStringLiteral("DATAPACKET");

// Serves writing and reading alike: readRow compares State with these names, so changing one makes
// files already saved unreadable.
QString statusName(TUpdateStatus status) {
    switch (status) {
    case TUpdateStatus::usModified:
        return QStringLiteral("modified");
    case TUpdateStatus::usInserted:
        return QStringLiteral("inserted");
    case TUpdateStatus::usDeleted:
        return QStringLiteral("deleted");
    case TUpdateStatus::usUnmodified:
        break;
    }
    return QStringLiteral("unmodified");
}

// Gives the text that valueFromText turns back into the same type. Nulls must be handled by the
// caller, as writeValues does: a null boolean would come out as "0" here, just like false.
QString valueText(TFieldType type, const QVariant& value) {
    switch (type) {
    case TFieldType::ftBoolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TFieldType::ftFloat:
        // Shortest form: 0.1 is written as "0.1" and still reads back as the same double.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case TFieldType::ftDate:
        return value.toDate().toString(Qt::ISODate);
    case TFieldType::ftTime:
        return value.toTime().toString(Qt::ISODateWithMs);
    case TFieldType::ftDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case TFieldType::ftBlob:
        return QString::fromLatin1(value.toByteArray().toBase64());
    default:
        return value.toString();
    }
}

QVariant valueFromText(TFieldType type, const QString& text) {
    // Base64 is undone here; the other types go through toFieldValue, and readValue catches the
    // EConvertError of a text that does not fit.
    if (type == TFieldType::ftBlob) {
        return QByteArray::fromBase64(text.toLatin1());
    }
    return toFieldValue(type, text);
}

// The text as XML 1.0 carries it: see the head of this file.
QString xmlSafe(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        // A high surrogate followed by a low one is a single character beyond U+FFFF and is kept.
        // Both units are passed together, since the second one tested alone would be blanked.
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() &&
            QChar::isLowSurrogate(out.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed) {
            // One unit replaces one unit, so the length of the text and the loop index stay right.
            out[i] = u' ';
        }
    }
    return out;
}

void writeText(QXmlStreamWriter& xml, const QString& text) {
    const QString safe = xmlSafe(text);
    qsizetype from = 0;
    // Writes the runs between carriage returns as plain text and each return as a reference:
    // "a\r\nb" goes out as "a", reference 13, then the line feed with "b". A bare return would be
    // read back as a line feed.
    for (qsizetype cr = safe.indexOf(u'\r'); cr >= 0; cr = safe.indexOf(u'\r', from)) {
        xml.writeCharacters(safe.mid(from, cr - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = cr + 1;
    }
    xml.writeCharacters(safe.mid(from));
}

void writeValues(QXmlStreamWriter& xml, const QList<FieldInfo>& columns,
                 const QVariantList& values) {
    // Runs over the columns, not the values: a value missing at the end is written as null, so a
    // row has as many V elements as readRow asks for.
    for (int c = 0; c < columns.size(); ++c) {
        const QVariant& value = values.value(c);
        xml.writeStartElement(QStringLiteral("V"));
        // The attribute tells a null from an empty string, as neither has any text.
        if (isNullValue(value)) {
            xml.writeAttribute(QStringLiteral("Null"), QStringLiteral("1"));
        } else {
            writeText(xml, valueText(columns[c].type, value));
        }
        xml.writeEndElement();
    }
}

// Holds the flag true for the guard's lifetime and sets it to false on leaving, also when an
// exception passes through.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;
    ~FlagGuard() { m_flag = false; }

private:
    bool& m_flag;
};

// One ROW element as read. values stays empty for a deleted row, and old is required for modified
// and deleted rows only. The rows are collected in this form first, so a file that proves invalid
// halfway has not touched the dataset.
struct LoadedRow {
    TUpdateStatus status = TUpdateStatus::usUnmodified;
    int position = -1;
    QVariantList values;
    QVariantList old;
};

// Pulls the elements from the file one after another into the caller's lists and knows nothing of
// the dataset. Whatever it rejects leaves through fail, as an EDatabaseError naming the file.
class PacketReader {
public:
    PacketReader(QFile& file, const QString& fileName) : m_xml(&file), m_fileName(fileName) {}

    [[noreturn]] void fail(const QString& why) const {
        throw EDatabaseError(QStringLiteral("El archivo '%1' no es un paquete de datos válido: %2")
                                 .arg(m_fileName, why));
    }

    // METADATA has to precede ROWDATA, because readRow counts and converts the values by the
    // columns read so far. Other elements are skipped with all they contain.
    void read(QList<FieldInfo>& columns, QStringList& keyFields, QList<LoadedRow>& rows) {
        if (!m_xml.readNextStartElement() || m_xml.name() != kDataPacket) {
            fail(QStringLiteral("falta el elemento DATAPACKET"));
        }
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"METADATA") {
                keyFields = m_xml.attributes()
                                .value(QStringLiteral("KeyFields"))
                                .toString()
                                .split(u';', Qt::SkipEmptyParts);
                readFields(columns);
            } else if (m_xml.name() == u"ROWDATA") {
                while (m_xml.readNextStartElement()) {
                    rows.append(readRow(columns));
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // readNextStartElement returns false for broken XML as well as for the end of an element,
        // so the loops above end quietly in both cases. Only this test tells a truncated file from
        // a complete one.
        if (m_xml.hasError()) {
            fail(m_xml.errorString());
        }
        if (columns.isEmpty()) {
            fail(QStringLiteral("no describe ningún campo"));
        }
    }

private:
    void readFields(QList<FieldInfo>& columns) {
        while (m_xml.readNextStartElement()) {
            const QXmlStreamAttributes a = m_xml.attributes();
            FieldInfo info;
            info.name = a.value(QStringLiteral("Name")).toString();
            info.type = fieldTypeFromName(a.value(QStringLiteral("Type")).toString());
            info.size = a.value(QStringLiteral("Size")).toInt();
            info.required = a.value(QStringLiteral("Required")) == u"1";
            info.readOnly = a.value(QStringLiteral("ReadOnly")) == u"1";
            info.providerFlags = quint8(a.value(QStringLiteral("ProviderFlags")).toUInt());
            // A column without a name or a known type is refused here, before any value is
            // converted by it.
            if (info.name.isEmpty() || info.type == TFieldType::ftUnknown) {
                fail(QStringLiteral("campo sin nombre o de tipo desconocido"));
            }
            columns.append(info);
            // Moves past the end of FIELD; otherwise the next readNextStartElement would meet that
            // end tag, return false and finish the loop after one field.
            m_xml.skipCurrentElement();
        }
    }

    // Reads the V element the reader stands on as the value of the next column.
    void readValue(const QList<FieldInfo>& columns, QVariantList& values) {
        // The number of values read so far is the index of the next column: with three columns a
        // fourth V fails here, as does an element of another name.
        if (m_xml.name() != u"V" || values.size() >= columns.size()) {
            fail(QStringLiteral("fila con más valores que campos"));
        }
        const bool null = m_xml.attributes().value(QStringLiteral("Null")) == u"1";
        // Read for a null too, since this call is what moves the reader to the end of V.
        const QString text = m_xml.readElementText();
        try {
            values.append(null ? QVariant() : valueFromText(columns[values.size()].type, text));
        } catch (const EConvertError& e) {
            fail(e.message());
        }
    }

    QVariantList readValues(const QList<FieldInfo>& columns) {
        QVariantList values;
        while (m_xml.readNextStartElement()) {
            readValue(columns, values);
        }
        return values;
    }

    LoadedRow readRow(const QList<FieldInfo>& columns) {
        LoadedRow row;
        const QString state = m_xml.attributes().value(QStringLiteral("State")).toString();
        // A missing or unreadable Position gives 0. Only deleted rows make use of it.
        row.position = m_xml.attributes().value(QStringLiteral("Position")).toInt();
        bool known = false;
        for (const TUpdateStatus status : {TUpdateStatus::usUnmodified, TUpdateStatus::usModified,
                                           TUpdateStatus::usInserted, TUpdateStatus::usDeleted}) {
            if (state == statusName(status)) {
                row.status = status;
                known = true;
            }
        }
        // An unknown state is refused rather than taken for unmodified, which would lose a pending
        // change without notice.
        if (!known) {
            fail(QStringLiteral("estado de fila desconocido '%1'").arg(state));
        }
        QVariantList current;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"OLD") {
                row.old = readValues(columns);
                continue;
            }
            readValue(columns, current);
        }
        // An unmodified or inserted row needs a full set of current values, a deleted row a full
        // OLD, a modified row both. A row with too few values ends here, one with too many already
        // in readValue.
        const bool needsCurrent = row.status != TUpdateStatus::usDeleted;
        const bool needsOld =
            row.status == TUpdateStatus::usModified || row.status == TUpdateStatus::usDeleted;
        if ((needsCurrent && current.size() != columns.size()) ||
            (needsOld && row.old.size() != columns.size())) {
            fail(QStringLiteral("fila incompleta"));
        }
        row.values = current;
        return row;
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
};
} // namespace

void TClientDataSet::SaveToFile(const QString& fileName) {
    if (!Active()) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos cerrado"));
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw EDatabaseError(QStringLiteral("No se puede escribir el archivo '%1': %2")
                                 .arg(fileName, file.errorString()));
    }
    // Without the commit QSaveFile discards what was written and the earlier file stays, so a
    // failed SaveToStream must not reach it.
    if (!SaveToStream(file) || !file.commit()) {
        throw EDatabaseError(QStringLiteral("No se puede escribir el archivo '%1': %2")
                                 .arg(fileName, file.errorString()));
    }
}

bool TClientDataSet::SaveToStream(QIODevice& device, const std::function<void()>& eachRow) {
    if (!Active()) {
        throw EDatabaseError(
            QStringLiteral("No se puede realizar esta operación en un conjunto de datos cerrado"));
    }
    // Posts an open edit before the first byte is written, so that the row and its log entry are
    // both in the packet.
    CheckBrowseMode();
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(kDataPacket);
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("1"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    // Looks at the first index only, which is where InternalOpen and LoadFromFile put the primary
    // key.
    if (IndexDefs().Count() > 0 && IndexDefs()[0].Options().testFlag(TIndexOption::ixPrimary)) {
        xml.writeAttribute(QStringLiteral("KeyFields"), xmlSafe(IndexDefs()[0].Fields()));
    }
    for (const FieldInfo& info : m_columns) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("Name"), xmlSafe(info.name));
        xml.writeAttribute(QStringLiteral("Type"), fieldTypeName(info.type));
        xml.writeAttribute(QStringLiteral("Size"), QString::number(info.size));
        xml.writeAttribute(QStringLiteral("Required"),
                           info.required ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("ReadOnly"),
                           info.readOnly ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("ProviderFlags"), QString::number(info.providerFlags));
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    // Stops at the first failed write instead of running through the remaining rows.
    for (qsizetype r = 0; r < m_rows.rowCount() && !xml.hasError(); ++r) {
        const ChangeLog::Entry* entry = m_log.find(m_ids[std::size_t(r)]);
        xml.writeStartElement(QStringLiteral("ROW"));
        xml.writeAttribute(QStringLiteral("State"),
                           statusName(entry ? entry->status : TUpdateStatus::usUnmodified));
        writeValues(xml, m_columns, m_rows.row(r));
        // An inserted row has no originals to write, and deleted rows are no longer in m_rows.
        if (entry && entry->status == TUpdateStatus::usModified) {
            xml.writeStartElement(QStringLiteral("OLD"));
            writeValues(xml, m_columns, m_log.originalValues(*entry));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        // The callback must not insert or remove rows: the loop walks m_rows and m_ids by
        // position.
        if (eachRow) {
            eachRow();
        }
    }
    // Deleted rows follow the standing ones, newest first. LoadFromFile depends on this order to
    // rebuild their sequence.
    for (const ChangeLog::Entry& entry : m_log.undoOrder()) {
        if (entry.status != TUpdateStatus::usDeleted) {
            continue;
        }
        xml.writeStartElement(QStringLiteral("ROW"));
        xml.writeAttribute(QStringLiteral("State"), statusName(entry.status));
        xml.writeAttribute(QStringLiteral("Position"), QString::number(entry.position));
        xml.writeStartElement(QStringLiteral("OLD"));
        writeValues(xml, m_columns, m_log.originalValues(entry));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}

void TClientDataSet::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw EDatabaseError(QStringLiteral("No se puede abrir el archivo '%1': %2")
                                 .arg(fileName, file.errorString()));
    }
    QList<FieldInfo> columns;
    QStringList keyFields;
    QList<LoadedRow> rows;
    // The whole file is parsed before Close, so an invalid one throws while the open dataset still
    // has its rows and pending changes.
    PacketReader(file, fileName).read(columns, keyFields, rows);

    Close();
    QList<TFieldType> types;
    for (const FieldInfo& info : columns) {
        types.append(info.type);
    }
    // Opens on an empty store, which sets m_nextId to 0 and clears the log; the loop below then
    // adds each row together with its id.
    openRows(columns, RowStore(types));
    // Deleted rows were written newest first; they go back oldest first.
    QList<const LoadedRow*> deleted;
    for (const LoadedRow& row : rows) {
        if (row.status == TUpdateStatus::usDeleted) {
            // prepend turns the order round: D2, D1 in the file become D1, D2 here. noteDelete
            // then gives D2 the higher lastMove again, and undo puts it back first, as before the
            // save. The pointers stay valid because rows is not changed any more.
            deleted.prepend(&row);
            continue;
        }
        const quint32 id = m_nextId++;
        m_rows.appendRow(row.values);
        m_ids.push_back(id);
        if (row.status == TUpdateStatus::usModified) {
            // The log gets the values once read from the server, while m_rows already holds the
            // edited ones.
            m_log.noteModify(id, row.old);
        } else if (row.status == TUpdateStatus::usInserted) {
            m_log.noteInsert(id);
        }
    }
    for (const LoadedRow* row : deleted) {
        // A deleted row gets an id although it is not in m_ids; revertEntry puts the row back
        // under it.
        m_log.noteDelete(m_nextId++, row->old, row->position);
    }
    FieldDefs().assign(columns);
    IndexDefs().Clear();
    if (!keyFields.isEmpty()) {
        IndexDefs().Add(QStringLiteral("PRIMARY"), keyFields.join(u';'),
                        TIndexOption::ixPrimary | TIndexOption::ixUnique);
    }
    // With the flag set InternalOpen binds the fields to the rows loaded above instead of fetching
    // others from the provider. The guard ends with this method, so the next Open is an ordinary
    // one.
    FlagGuard loading(m_loadMode);
    Open();
}

} // namespace tarvik
