/*
 * Answers SOAP requests about documents kept in an in-memory table, which is filled once from the
 * folder's index and extended by uploads. A request is parsed, checked against the contract's
 * namespace and SOAPAction, then routed by operation name; a standard exception on the way becomes
 * a SOAP fault. Replies are small envelopes or, for a document's content, base64 streamed by a
 * callback that runs after the request was handled. The table and the serial counter are guarded
 * by one non-recursive mutex: listing and uploading lock it themselves, while the key lookup needs
 * it already held.
 */
#include "devservices/DocumentIntegrationService.h"

#include "loginterface/docservices/SHTTPRIOServiceManager.h"
#include "platform/soap/SoapTypes.h"
#include "platform/soap/SoapWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

namespace tarvik::devservices {

namespace {

const QString& kDataContract = kHTTPRIODataContractNamespace;
// A multiple of 3, so a full piece encodes without padding: 49152 bytes give 65536 characters.
// Otherwise '=' signs would land in the middle of the streamed text.
constexpr qint64 kBase64Block = 48 * 1024; // bytes of the file per streamed piece

// Radicados compare as numbers: 12345678901 and 12345678901.0 are one key.
QString normalRadicado(const QString& text) {
    double value = 0;
    if (soap::parseXsdDouble(text, &value)) {
        return soap::xsdDouble(value);
    }
    return text.trimmed();
}

// The index may give a key as a JSON number or a string. QJsonValue::toString is empty for a
// number, so numbers are formatted first; null or a missing key ends up empty.
QString jsonText(const QJsonValue& value) {
    if (value.isDouble()) {
        return soap::xsdDouble(value.toDouble());
    }
    return value.toString().trimmed();
}

} // namespace

const QString& DocumentIntegrationService::serviceNamespace() {
    return HTTPRIOServiceContract().interfaceNamespace;
}

// A missing index means an empty table, while one that cannot be opened or parsed, or that holds a
// bad file name, throws, so no service object exists.
DocumentIntegrationService::DocumentIntegrationService(QString folder)
    : m_folder(std::move(folder)) {
    QFile index(QDir(m_folder).filePath(QStringLiteral("index.json")));
    if (!index.exists()) {
        return;
    }
    if (!index.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot open " + index.fileName().toStdString());
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        throw std::runtime_error("invalid index.json: " + error.errorString().toStdString());
    }
    for (const QJsonValue& value :
         document.object().value(QStringLiteral("documentos")).toArray()) {
        const QJsonObject object = value.toObject();
        Entry entry;
        entry.radicado = normalRadicado(jsonText(object.value(QStringLiteral("radicado"))));
        entry.expediente = jsonText(object.value(QStringLiteral("expediente")));
        entry.identificador = jsonText(object.value(QStringLiteral("identificador")));
        // An empty name throws below, so each indexed entry has a file. The rest of the class
        // relies on it: an empty file marks an upload.
        entry.file = object.value(QStringLiteral("archivo")).toString();
        // Only plain names of the folder itself: the index never reaches outside it.
        if (entry.file.isEmpty() || entry.file.contains(u'/') || entry.file.contains(u'\\') ||
            entry.file == u"." || entry.file == u"..") {
            throw std::runtime_error("index.json: invalid file name " + entry.file.toStdString());
        }
        m_entries.push_back(std::move(entry));
    }
}

// ServiceFault is caught first because it is also a std::exception and would otherwise be reported
// as a Server fault.
SoapAnswer DocumentIntegrationService::handle(const QByteArray& body, const QString& action) {
    try {
        const SoapRequest request =
            parseRequest(body, action, {QStringLiteral("P_ObjectFileSOAP")});
        return dispatch(request);
    } catch (const ServiceFault& fault) {
        return faultAnswer(QStringLiteral("Client"), fault.text());
    } catch (const std::exception& e) {
        return faultAnswer(QStringLiteral("Server"), QString::fromLocal8Bit(e.what()));
    }
}

SoapAnswer DocumentIntegrationService::dispatch(const SoapRequest& request) {
    const QString op = request.operation->name;
    if (request.operation->namespaceUri != serviceNamespace()) {
        throw ServiceFault(QStringLiteral("La operación %1 no pertenece al espacio de nombres %2")
                               .arg(op, serviceNamespace()));
    }
    const QString expectedAction = HTTPRIOServiceContract().soapAction(op);
    if (!request.action.isEmpty() && request.action != expectedAction) {
        throw ServiceFault(QStringLiteral("SOAPAction %1 no corresponde a la operación %2")
                               .arg(request.action, op));
    }
    if (op == u"IsServiceOnline") {
        return record(op, 0, QStringLiteral("Servicio en línea"));
    }
    if (op == u"GetInterfaceInstalledOnServer") {
        SoapAnswer answer;
        answer.body = replyEnvelope([&](QXmlStreamWriter& w) {
            soap::writeStart(w, op + QStringLiteral("Response"), serviceNamespace());
            soap::writeTextElement(w, op + QStringLiteral("Result"), QStringLiteral("1"));
            w.writeEndElement();
        });
        return answer;
    }
    if (op == u"GetURLDocumentViewerOnServer") {
        return record(op, 0, m_viewerUrl);
    }
    if (op == u"GetInfoSerialToUploadFile") {
        // Reading and incrementing under the lock keeps two requests from getting the same number.
        // record takes no lock, so it can run inside this one.
        std::lock_guard lock(m_mutex);
        return record(op, 0, QString::number(m_nextSerial++));
    }
    if (op == u"ViewListSerialsBySerie" || op == u"ViewListSerialsByDependency") {
        return record(op, 0, listBy(QStringLiteral("radicado")));
    }
    if (op == u"GetInfoDocumentBySerie") {
        return record(op, 0, listBy(QStringLiteral("identificador")));
    }
    if (op == u"GetInfoExpedienteBySerie") {
        return record(op, 0, listBy(QStringLiteral("expediente")));
    }
    if (op == u"LoadInIntegrationServer") {
        return upload(request, op, false);
    }
    if (op == u"LoadInSGDServerWithSerial") {
        return upload(request, op, true);
    }
    if (op == u"GetFileNameByKey" || op == u"DeleteFileByKey" || op == u"GetFileUploadByKey") {
        std::unique_lock lock(m_mutex);
        // The pointer leads into m_entries and holds only under the lock, since an upload may
        // reallocate the vector; the download branch therefore copies the entry before unlocking.
        Entry* entry = find(request);
        if (op == u"GetFileUploadByKey") {
            if (!entry) {
                throw ServiceFault(QStringLiteral("No existe un documento para la llave indicada"));
            }
            const Entry copy = *entry;
            lock.unlock();
            return bytesAnswer(op, copy);
        }
        if (!entry) {
            return record(op, 1, QStringLiteral("No existe un documento para la llave indicada"));
        }
        if (op == u"DeleteFileByKey") {
            // Only the flag changes. The file stays in the folder, so a new service object over
            // the same index lists the document again.
            entry->deleted = true;
            return record(op, 0, QStringLiteral("Documento eliminado"));
        }
        return record(op, 0, entry->file.isEmpty() ? entry->identificador : entry->file);
    }
    throw ServiceFault(QStringLiteral("Operación desconocida: %1").arg(op));
}

// All three parts must match, and an absent header counts as empty: an entry with radicado
// 12345678901 and expediente E-1 is not found by its radicado alone. When keys repeat, the
// earliest entry not deleted wins. The caller holds m_mutex.
DocumentIntegrationService::Entry* DocumentIntegrationService::find(const SoapRequest& request) {
    const QString radicado = normalRadicado(request.headerText(u"RADICADO"));
    const QString expediente = request.headerText(u"EXPEDIENTE");
    const QString identificador = request.headerText(u"IDENTIFICADOR");
    // Three empty parts would otherwise match an entry that has no key at all.
    if (radicado.isEmpty() && expediente.isEmpty() && identificador.isEmpty()) {
        return nullptr;
    }
    for (Entry& entry : m_entries) {
        if (!entry.deleted && entry.radicado == radicado && entry.expediente == expediente &&
            entry.identificador == identificador) {
            return &entry;
        }
    }
    return nullptr;
}

QString DocumentIntegrationService::filePath(const Entry& entry) const {
    return QDir(m_folder).filePath(entry.file);
}

// Takes the mutex, so callers must not hold it. Repeats and empty values stay in: expedientes E-1,
// empty and E-2 give E-1,,E-2. A name other than radicado or expediente selects identificador.
QString DocumentIntegrationService::listBy(const QString& what) const {
    std::lock_guard lock(m_mutex);
    QStringList values;
    for (const Entry& entry : m_entries) {
        if (entry.deleted) {
            continue;
        }
        values << (what == u"radicado"     ? entry.radicado
                   : what == u"expediente" ? entry.expediente
                                           : entry.identificador);
    }
    return values.join(u',');
}

SoapAnswer DocumentIntegrationService::record(const QString& op, int code,
                                              const QString& text) const {
    SoapAnswer answer;
    answer.body = replyEnvelope([&](QXmlStreamWriter& w) {
        soap::writeStart(w, op + QStringLiteral("Response"), serviceNamespace());
        w.writeNamespace(kDataContract, QStringLiteral("a"));
        w.writeNamespace(soap::kSchemaInstanceNamespace, QStringLiteral("i"));
        w.writeStartElement(op + QStringLiteral("Result"));
        w.writeTextElement(kDataContract, QStringLiteral("CODIGO_SALIDA"), QString::number(code));
        w.writeTextElement(kDataContract, QStringLiteral("DESCRIPCION_SALIDA"), text);
        w.writeEndElement();
        w.writeEndElement();
    });
    return answer;
}

// Cuts a finished envelope in two at a placeholder and fixes the total length up front; produce
// then serves prefix, base64 and suffix by offset. The file is opened here, where a failure still
// reaches handle as an exception and becomes a fault.
SoapAnswer DocumentIntegrationService::bytesAnswer(const QString& op, const Entry& entry) const {
    const QByteArray envelope = replyEnvelope([&](QXmlStreamWriter& w) {
        soap::writeStart(w, op + QStringLiteral("Response"), serviceNamespace());
        soap::writeTextElement(w, op + QStringLiteral("Result"), QStringLiteral("@"));
        w.writeEndElement();
    });
    // The base64 text is streamed in place of the marker, so the reply never sits in memory.
    const qsizetype marker = envelope.indexOf(">@<");
    const auto prefix = std::make_shared<std::string>(envelope.first(marker + 1).toStdString());
    const auto suffix = std::make_shared<std::string>(envelope.sliced(marker + 2).toStdString());

    // std::function needs a copyable callable and QFile cannot be copied, hence the shared
    // pointers. They also keep the data alive after entry is gone.
    auto file = std::make_shared<QFile>(filePath(entry));
    const auto memory = std::make_shared<QByteArray>(entry.bytes);
    qint64 size = memory->size();
    if (!entry.file.isEmpty()) {
        if (!file->open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot open " + file->fileName().toStdString());
        }
        size = file->size();
    }
    // Base64 turns each started group of 3 bytes into 4 characters: 4 bytes give (4 + 2) / 3 * 4 =
    // 8. An empty document gives 0, so produce goes straight from prefix to suffix.
    const size_t encoded = static_cast<size_t>((size + 2) / 3 * 4);
    SoapAnswer answer;
    answer.length = prefix->size() + encoded + suffix->size();
    const bool fromFile = !entry.file.isEmpty();
    answer.produce = [=](size_t offset, std::string& chunk) {
        if (offset < prefix->size()) {
            chunk = prefix->substr(offset);
            return true;
        }
        if (offset < prefix->size() + encoded) {
            // Pieces end on 3-byte boundaries, so every offset here starts a base64 quantum.
            const qint64 position = static_cast<qint64>(offset - prefix->size()) / 4 * 3;
            // The second piece, for example, starts 65536 characters into the base64 text, and
            // 65536 / 4 * 3 = 49152 is where the first read stopped.
            QByteArray piece;
            if (fromFile) {
                if (!file->seek(position)) {
                    return false;
                }
                piece = file->read(kBase64Block);
            } else {
                piece = memory->mid(position, kBase64Block);
            }
            if (piece.isEmpty()) {
                return false;
            }
            chunk = piece.toBase64().toStdString();
            return true;
        }
        chunk = suffix->substr(offset - prefix->size() - encoded);
        return true;
    };
    return answer;
}

// The serial flag only decides whether EXPEDIENTE is kept; without it the entry is found only by a
// key with no expediente. The GUID header is stored as identificador, which find compares with the
// IDENTIFICADOR header. A missing or nil file element gives an empty document, not an error.
SoapAnswer DocumentIntegrationService::upload(const SoapRequest& request, const QString& op,
                                              bool serial) {
    const soap::XmlElement* file = request.operation->child(u"P_ObjectFileSOAP");
    Entry entry;
    entry.bytes = file && !file->nil ? file->binary : QByteArray();
    entry.radicado = normalRadicado(request.headerText(u"RADICADO"));
    entry.expediente = serial ? request.headerText(u"EXPEDIENTE") : QString();
    entry.identificador = request.headerText(u"GUID");
    std::lock_guard lock(m_mutex);
    // Built before the entry is moved into the table, since its fields cannot be relied on
    // afterwards.
    const QString text = QStringLiteral("Documento cargado: %1 bytes, radicado %2")
                             .arg(entry.bytes.size())
                             .arg(entry.radicado);
    m_entries.push_back(std::move(entry));
    return record(op, 0, text);
}

} // namespace tarvik::devservices
