/*
 * Implements the client side of the document-storage service: conversion of its records to and
 * from XML, its contract, and a proxy for its operations. Public operations go through record(),
 * bytes() or message() to invoke(), which sends the body and guarantees a reply with content.
 * Keys, parameters and file bytes are written by small body writers that refer to the caller's
 * data only while the call runs. The record writers, the readers and makeContract() describe the
 * same fields, so a change to one has to be carried to the others.
 */
#include "loginterface/docservices/SMTOMServiceManager.h"

#include <optional>

#include "platform/soap/SoapWriter.h"

#include <climits>
#include <type_traits>

namespace tarvik {

using soap::XmlElement;

namespace {

// Short name for the namespace of the record fields. Fields inside a record are written in it,
// while the request element around them is written in the service namespace.
const QString& dc() {
    return kMTOMDataContractNamespace;
}

// The position of a name is the numeric value of its T_OPTIONS enumerator, for example SaveToFile
// is 4. toString() and optionFromString() convert by this position alone, so reordering or
// inserting a name without the same change in the enumeration would send wrong options. The
// contract publishes the same list.
const QStringList& optionNames() {
    static const QStringList names = {
        QStringLiteral("SaveAll"),        QStringLiteral("SaveToData"),
        QStringLiteral("SaveToDataFile"), QStringLiteral("SaveToDataService"),
        QStringLiteral("SaveToFile"),     QStringLiteral("SaveToFileService"),
        QStringLiteral("SaveToService")};
    return names;
}

// Writes a field only if it was specified, so absent and empty remain different on the wire: a
// QString set to empty still produces its element.
template <class T>
void put(QXmlStreamWriter& w, const QString& name, const soap::Specified<T>& field,
         const QString& ns) {
    if (!field.isSpecified()) {
        return;
    }
    // The branch must be chosen at compile time, because both would otherwise have to compile for
    // each T, and a text cannot go through xsdInt().
    if constexpr (std::is_same_v<T, QString>) {
        soap::writeTextElement(w, name, field.value(), ns);
    } else {
        soap::writeTextElement(w, name, soap::xsdInt(field.value()), ns);
    }
}

// Chosen over the template below for text fields, as a non-template overload wins. A missing
// element leaves the field untouched, while a nil one assigns an empty text.
void get(const XmlElement& e, QStringView name, soap::Specified<QString>& field) {
    if (const XmlElement* c = e.child(name)) {
        field = c->nil ? QString() : c->text;
    }
}

// Reads the numeric fields. Here nil counts as missing and leaves the field untouched, since a
// number has no empty value.
template <class T>
void get(const XmlElement& e, QStringView name, soap::Specified<T>& field) {
    const XmlElement* c = e.child(name);
    if (!c || c->nil) {
        return;
    }
    // The value is parsed into 64 bits for every T, and the range is checked only for 4-byte
    // types. So 3000000000 throws for an int field but is accepted for a 64-bit one, and the cast
    // below never cuts off digits.
    qint64 value = 0;
    if (!soap::parseXsdInt(c->text, &value) ||
        (sizeof(T) == 4 && (value < INT_MIN || value > INT_MAX))) {
        throw soap::ESoapReplyError(
            QStringLiteral("%1 no es un número entero: %2").arg(c->name, c->text));
    }
    field = static_cast<T>(value);
}

// Only the outer element gets its name from the caller; the fields inside keep the names and
// namespace of the T_SALIDA record.
void putSalida(QXmlStreamWriter& w, const QString& name, const T_SALIDA2& salida) {
    soap::writeStart(w, name);
    salida.writeFields(w, dc());
    w.writeEndElement();
}

// Holds no state but the shared THTTPRIO, through which the headers of sendHeader() reach the next
// operation. The operations ending in W, and GetFileFromStorageGUID, take their key as a parameter
// in the body instead.
class MTOMServiceManagerProxy : public IMTOMServiceManager {
public:
    explicit MTOMServiceManagerProxy(std::shared_ptr<soap::THTTPRIO> rio) : m_rio(std::move(rio)) {}

    void sendHeader(const soap::TSOAPHeader& header) override { m_rio->sendHeader(header); }

    // The message object is both input and output: its set parts are sent, and on success it is
    // replaced as a whole by the answer. The parts are written in the order of the contract type
    // ObjectFileMTOM.
    void LoadFileOnNativeStorage(ObjectFileMTOM& m) override {
        soap::SoapReply reply =
            message(QStringLiteral("LoadFileOnNativeStorage"), QStringLiteral("ObjectFileMTOM"),
                    [&](QXmlStreamWriter& w) {
                        if (m.InfoFile) {
                            soap::writeStart(w, QStringLiteral("InfoFile"));
                            m.InfoFile->writeFields(w);
                            w.writeEndElement();
                        }
                        if (m.InfoMessage) {
                            putSalida(w, QStringLiteral("InfoMessage"), *m.InfoMessage);
                        }
                        putBytes(w, m.ObjectFile);
                    });
        // The answer is gathered in a separate object so that an exception while reading it leaves
        // the caller's message as it was sent.
        ObjectFileMTOM answer;
        if (const XmlElement* e = reply.body->child(u"InfoFile"); e && !e->nil) {
            answer.InfoFile = T_FILE_DATABASE2::fromXml(*e);
        }
        if (const XmlElement* e = reply.body->child(u"InfoMessage"); e && !e->nil) {
            answer.InfoMessage = T_SALIDA2::fromXml(*e);
        }
        // The local child() is used here because the bytes are moved out, which needs a non-const
        // element. A missing element leaves ObjectFile unspecified; a nil one makes it an empty
        // array.
        if (XmlElement* e = child(reply.body, u"ObjectFile")) {
            answer.ObjectFile = e->nil ? TByteDynArray() : std::move(e->binary);
        }
        // Replaces everything, including parts the service did not return: an InfoFile that was
        // sent but is absent from the reply is unset afterwards.
        m = std::move(answer);
    }

    // Works like LoadFileOnNativeStorage(), with the other file record and an additional option.
    // The request element is called ObjectFileSOAP, after the message type and not after the
    // operation.
    void LoadFileInServer(ObjectFileSOAP& m) override {
        soap::SoapReply reply =
            message(QStringLiteral("LoadFileInServer"), QStringLiteral("ObjectFileSOAP"),
                    [&](QXmlStreamWriter& w) {
                        if (m.InfoFile) {
                            soap::writeStart(w, QStringLiteral("InfoFile"));
                            m.InfoFile->writeFields(w);
                            w.writeEndElement();
                        }
                        if (m.InfoMessage) {
                            putSalida(w, QStringLiteral("InfoMessage"), *m.InfoMessage);
                        }
                        putBytes(w, m.ObjectFile);
                        // The option travels as its name, not as a number, and is left out when
                        // the caller did not specify one.
                        if (m.OptionsFile.isSpecified()) {
                            soap::writeTextElement(w, QStringLiteral("OptionsFile"),
                                                   toString(m.OptionsFile.value()));
                        }
                    });
        ObjectFileSOAP answer;
        if (const XmlElement* e = reply.body->child(u"InfoFile"); e && !e->nil) {
            answer.InfoFile = T_INFO_FILE2::fromXml(*e);
        }
        if (const XmlElement* e = reply.body->child(u"InfoMessage"); e && !e->nil) {
            answer.InfoMessage = T_SALIDA2::fromXml(*e);
        }
        if (XmlElement* e = child(reply.body, u"ObjectFile")) {
            answer.ObjectFile = e->nil ? TByteDynArray() : std::move(e->binary);
        }
        // Surrounding white space is removed first because optionFromString() compares the text
        // exactly. A name it does not know throws, and the caller's message is then still
        // unchanged.
        if (const XmlElement* e = reply.body->child(u"OptionsFile"); e && !e->nil) {
            answer.OptionsFile = optionFromString(e->text.trimmed());
        }
        m = std::move(answer);
    }

    // The bytes are a single body parameter here. The answer is a record whose code the caller has
    // to check, since a refusal by the service does not throw.
    T_SALIDA2 LoadFileOnNativeStorageVelmira(const TByteDynArray& b) override {
        return record(QStringLiteral("LoadFileOnNativeStorageVelmira"), file(b));
    }
    T_SALIDA2 MigrateFileOnNativeStorage(const TByteDynArray& b) override {
        return record(QStringLiteral("MigrateFileOnNativeStorage"), file(b));
    }
    T_SALIDA2 ViewListOfAttachments() override {
        return record(QStringLiteral("ViewListOfAttachments"));
    }
    // This operation has no body parameters, so whatever identifies the file has to be given
    // through sendHeader() beforehand. GetFileFromNativeStorageW() takes the key as an argument
    // instead.
    TByteDynArray GetFileFromNativeStorage() override {
        return bytes(QStringLiteral("GetFileFromNativeStorage"));
    }
    T_SALIDA2 DropFileOnNativeStorage() override {
        return record(QStringLiteral("DropFileOnNativeStorage"));
    }
    T_SALIDA2 DropAllFilesOnNativeStorage() override {
        return record(QStringLiteral("DropAllFilesOnNativeStorage"));
    }
    T_SALIDA2 CreateItemsAppSettings() override {
        return record(QStringLiteral("CreateItemsAppSettings"));
    }
    T_SALIDA2 SetDBConnectionAppSettings(const QString& CONN, const QString& PROVIDER) override {
        // Both elements are written even when their text is empty, in the order in which the
        // contract lists the parameters. The captured arguments stay valid because record()
        // completes the call before returning.
        return record(QStringLiteral("SetDBConnectionAppSettings"), [&](QXmlStreamWriter& w) {
            soap::writeTextElement(w, QStringLiteral("CONN"), CONN);
            soap::writeTextElement(w, QStringLiteral("PROVIDER"), PROVIDER);
        });
    }
    T_SALIDA2 SetImpersonationAppSettings(const QString& USER, const QString& PASSWORD,
                                          const QString& DOMAIN) override {
        return record(QStringLiteral("SetImpersonationAppSettings"), [&](QXmlStreamWriter& w) {
            soap::writeTextElement(w, QStringLiteral("USER"), USER);
            soap::writeTextElement(w, QStringLiteral("PASSWORD"), PASSWORD);
            soap::writeTextElement(w, QStringLiteral("DOMAIN"), DOMAIN);
        });
    }
    T_SALIDA2 IsServiceOnline() override { return record(QStringLiteral("IsServiceOnline")); }
    TByteDynArray GetFileUploadFromDataBase() override {
        return bytes(QStringLiteral("GetFileUploadFromDataBase"));
    }
    T_SALIDA2 DeleteFileOnDataBase() override {
        return record(QStringLiteral("DeleteFileOnDataBase"));
    }
    T_SALIDA2 DeleteAllFileOnDataBase() override {
        return record(QStringLiteral("DeleteAllFileOnDataBase"));
    }
    T_SALIDA2 GetFileNameFromDataBase() override {
        return record(QStringLiteral("GetFileNameFromDataBase"));
    }
    // The key is sent under the element name P_KEY_FILE whatever its type. The same holds for the
    // other operations with a key argument; only the fields inside differ.
    T_SALIDA2 GetFileNameFromGuidW(const T_KEY_HEADER_ATACHMENT2& k) override {
        return record(QStringLiteral("GetFileNameFromGuidW"), key(k));
    }
    T_SALIDA2 GetFileNameFromDataBaseW(const T_KEY_FILE2& k) override {
        return record(QStringLiteral("GetFileNameFromDataBaseW"), key(k));
    }
    TByteDynArray GetFileUploadFromDataBaseW(const T_KEY_FILE2& k) override {
        return bytes(QStringLiteral("GetFileUploadFromDataBaseW"), key(k));
    }
    T_SALIDA2 DeleteFileOnDataBaseW(const T_KEY_FILE2& k) override {
        return record(QStringLiteral("DeleteFileOnDataBaseW"), key(k));
    }
    T_SALIDA2 DropFileOnNativeStorageW(const T_KEY_DETAIL_ATACHMENT2& k) override {
        return record(QStringLiteral("DropFileOnNativeStorageW"), key(k));
    }
    TByteDynArray GetFileFromNativeStorageW(const T_KEY_DETAIL_ATACHMENT2& k) override {
        return bytes(QStringLiteral("GetFileFromNativeStorageW"), key(k));
    }
    TByteDynArray GetFileFromStorageGUID(const T_KEY_HEADER_ATACHMENT2& k) override {
        return bytes(QStringLiteral("GetFileFromStorageGUID"), key(k));
    }
    T_SALIDA2 ViewListOfAttachmentsW(const T_KEY_HEADER_ATACHMENT2& k) override {
        return record(QStringLiteral("ViewListOfAttachmentsW"), key(k));
    }

private:
    // Returns the first child of that name, or null. The parent is dereferenced unchecked, which
    // relies on invoke() having refused replies without a body.
    static XmlElement* child(XmlElement* parent, QStringView name) {
        for (const auto& c : parent->children) {
            if (c->name == name) {
                return c.get();
            }
        }
        return nullptr;
    }

    // An unspecified array writes nothing, whereas a specified but empty one still writes an
    // ObjectFile element.
    static void putBytes(QXmlStreamWriter& w, const soap::Specified<TByteDynArray>& b) {
        if (b.isSpecified()) {
            soap::writeBase64Element(w, QStringLiteral("ObjectFile"), b.value());
        }
    }

    // The returned writer keeps a reference to the array, not a copy, so that large files are not
    // duplicated. It must be run while the array exists; the callers pass it straight into
    // record(), which is finished before their argument goes away.
    static soap::BodyWriter file(const TByteDynArray& b) {
        return [&b](QXmlStreamWriter& w) {
            soap::writeBase64Element(w, QStringLiteral("P_ObjectFileSOAP"), b);
        };
    }

    // Accepts each key record that has writeFields(). Like file(), it stores only a reference, so
    // the writer must not be kept beyond the call it was made for.
    template <class K>
    static soap::BodyWriter key(const K& k) {
        return [&k](QXmlStreamWriter& w) {
            soap::writeStart(w, QStringLiteral("P_KEY_FILE"));
            k.writeFields(w);
            w.writeEndElement();
        };
    }

    // Sends one request and returns a reply whose body is not null. The operation name selects the
    // SOAP action, while the element name is passed separately because the two message operations
    // wrap their content in the message type's name. The last argument names the reply elements
    // whose content is wanted as bytes.
    soap::SoapReply invoke(const QString& op, const QString& element,
                           const soap::BodyWriter& fields, QSet<QString> binary) {
        soap::THTTPRIO::Call call;
        const soap::ServiceContract& contract = MTOMServiceContract();
        call.soapAction = contract.soapAction(op);
        // The lambda refers to locals and parameters of this function, which is sufficient because
        // m_rio->invoke() runs before they end.
        call.body = [&](QXmlStreamWriter& w) {
            soap::writeStart(w, element, contract.interfaceNamespace);
            if (fields) {
                fields(w);
            }
            w.writeEndElement();
        };
        call.binaryElements = std::move(binary);
        soap::SoapReply reply = m_rio->invoke(call);
        // Checked once here, so that the callers can use reply.body without a test of their own.
        if (!reply.body) {
            throw soap::ESoapReplyError(
                QStringLiteral("La respuesta de %1 llegó sin contenido").arg(op));
        }
        return reply;
    }

    // For the two operations that exchange a whole message. ObjectFile is named as binary, so that
    // its bytes can be taken from the binary member of the element.
    soap::SoapReply message(const QString& op, const QString& element,
                            const soap::BodyWriter& fields) {
        return invoke(op, element, fields, {QStringLiteral("ObjectFile")});
    }

    // The request element bears the operation's name and the answer is expected in that name plus
    // Result, for example IsServiceOnlineResult. A missing or nil answer throws, so the caller
    // never mistakes it for a record with unset fields.
    T_SALIDA2 record(const QString& op, const soap::BodyWriter& fields = {}) {
        soap::SoapReply reply = invoke(op, op, fields, {});
        const XmlElement* result = reply.body->child(op + QStringLiteral("Result"));
        if (!result || result->nil) {
            throw soap::ESoapReplyError(
                QStringLiteral("La respuesta de %1 no trae el elemento %1Result").arg(op));
        }
        return T_SALIDA2::fromXml(*result);
    }

    // Differs from record() in two ways: the result element is announced as binary, and a missing
    // or nil one gives an empty array instead of an exception. The bytes are moved out of the
    // local reply.
    TByteDynArray bytes(const QString& op, const soap::BodyWriter& fields = {}) {
        const QString resultName = op + QStringLiteral("Result");
        soap::SoapReply reply = invoke(op, op, fields, {resultName});
        XmlElement* result = child(reply.body, resultName);
        return result && !result->nil ? std::move(result->binary) : TByteDynArray();
    }

    std::shared_ptr<soap::THTTPRIO> m_rio;
};

} // namespace

// Describes the service in data: first helpers that shorten the entries, then the types, then the
// operations. Field order in the types follows the order in which the writeFields() methods emit
// them.
static soap::ServiceContract makeContract() {
    using soap::ContractField;
    using soap::XsdType;
    // The remaining helpers for simple fields build on this one. Numbers are declared not nillable
    // and texts nillable, which suits the readers: only a nil text has a meaning of its own there.
    const auto field = [](const char* name, XsdType type, bool nillable = false) {
        return ContractField{QLatin1String(name), type, {}, true, nillable, false};
    };
    const auto text = [&field](const char* name) { return field(name, XsdType::String, true); };
    const auto integer = [&field](const char* name) { return field(name, XsdType::Int); };
    // Declares a field of a named type. The type name is what counts; XsdType::String only fills
    // the slot. The name has to be that of a type added to the contract below.
    const auto of = [](const char* name, const char* type, bool nillable = true) {
        return ContractField{
            QLatin1String(name), XsdType::String, QLatin1String(type), true, nillable, false};
    };
    // The element name equals the type name unless another one is given.
    const auto record = [](const char* name, const QString& ns, QList<ContractField> fields,
                           const char* element = nullptr) {
        soap::ContractType t;
        t.name = QLatin1String(name);
        t.ns = ns;
        t.fields = std::move(fields);
        t.element = element ? QLatin1String(element) : QLatin1String(name);
        return t;
    };
    // Within this function the name dc means this reference and hides the function dc(); both give
    // the same namespace.
    const QString& dc = kMTOMDataContractNamespace;
    soap::ServiceContract c;
    c.interfaceName = QStringLiteral("IMTOMServiceManager");
    c.interfaceNamespace = kMTOMServiceNamespace;
    c.soapActionPattern =
        kMTOMServiceNamespace + QStringLiteral("/IMTOMServiceManager/%operationName%");
    c.service = QStringLiteral("SMTOMServiceManager");
    c.port = QStringLiteral("BasicHttpBinding_IMTOMServiceManager");
    // The records come first and the two messages last. The messages refer to T_FILE_DATABASE,
    // T_INFO_FILE, T_SALIDA and T_OPTIONS by name, and they lie in the service namespace, while
    // the records lie in the data-contract namespace.
    c.types << record("T_SALIDA", dc, {integer("CODIGO_SALIDA"), text("DESCRIPCION_SALIDA")})
            << record("T_KEY_HEADER_ATACHMENT", dc, {integer("EMPRESA"), text("GUID")})
            << record("T_KEY_FILE", dc,
                      {integer("CODIGO_EMPLEADO"), integer("CODIGO_EMPRESA"),
                       text("CODIGO_PROGRAMA"), integer("IDFLUJO"), integer("REGISTRO")})
            << record("T_KEY_DETAIL_ATACHMENT", dc,
                      {integer("DETAIL"), integer("EMPRESA"), integer("HEADER")})
            << record("T_FILE_DATABASE", dc,
                      {integer("EMPRESA"), text("FILE"), text("GUID"), text("LLAVE"),
                       text("PROGRAMA"), text("TABLA"), integer("Tipo")})
            << record("T_INFO_FILE", dc,
                      {integer("CODIGO_EMPRESA"), text("CODIGO_MODULO"), text("CODIGO_PROGRAMA"),
                       text("EXTENSION"), text("FECHA_DIGITALIZACION"), text("FECHA_PRODUCCION"),
                       field("IDENTIFICACION_EMPLEADO", XsdType::Long), text("IP"), text("MAQUINA"),
                       text("NOMBRE_ARCHIVO"), text("NOMBRE_PRESENTACION"),
                       integer("NUMERO_FOLIOS"), integer("REGISTRO"), integer("TIPO_DOCUMENTO"),
                       text("USUARIO")})
            << record("ObjectFileMTOM", kMTOMServiceNamespace,
                      {of("InfoFile", "T_FILE_DATABASE"), of("InfoMessage", "T_SALIDA", false),
                       field("ObjectFile", XsdType::Base64)})
            << record("ObjectFileSOAP", kMTOMServiceNamespace,
                      {of("InfoFile", "T_INFO_FILE", false), of("InfoMessage", "T_SALIDA", false),
                       field("ObjectFile", XsdType::Base64),
                       of("OptionsFile", "T_OPTIONS", false)});
    // The enumeration takes its values from optionNames(), so the published names are exactly
    // those toString() sends and optionFromString() accepts.
    soap::ContractType options;
    options.name = QStringLiteral("T_OPTIONS");
    options.ns = dc;
    options.kind = soap::ContractType::Kind::Enumeration;
    options.values = optionNames();
    options.element = QStringLiteral("T_OPTIONS");
    c.types << options;

    // Templates for results and the upload parameter. The two results have an empty name until
    // op() sets it on its copy.
    const ContractField salida = of("", "T_SALIDA");
    const ContractField bytes = field("", XsdType::Base64, true);
    const ContractField upload = field("P_ObjectFileSOAP", XsdType::Base64, true);
    // Adds one operation. The result is an optional taken by value, so naming it changes neither
    // the template nor the next entry; without a result the list stays empty.
    const auto op = [&c](const char* name, std::optional<ContractField> result,
                         QList<ContractField> parameters = {}, const char* message = nullptr) {
        soap::ContractOperation o;
        o.name = QLatin1String(name);
        o.parameters = std::move(parameters);
        if (result) {
            // Must follow the same rule as record() and bytes() in the proxy, which append Result
            // to the operation name when they search the reply.
            result->name = o.name + QStringLiteral("Result");
            o.results << *result;
        }
        if (message) {
            o.messageType = QLatin1String(message);
        }
        c.operations << o;
    };
    // A message operation has neither result nor parameters. Its message type stands for the
    // content, and the proxy uses that type both to send and to read. LoadFileInServer is the
    // other one.
    op("LoadFileOnNativeStorage", std::nullopt, {}, "ObjectFileMTOM");
    op("LoadFileOnNativeStorageVelmira", salida, {upload});
    op("MigrateFileOnNativeStorage", salida, {upload});
    op("ViewListOfAttachments", salida);
    op("GetFileFromNativeStorage", bytes);
    op("DropFileOnNativeStorage", salida);
    op("DropAllFilesOnNativeStorage", salida);
    op("CreateItemsAppSettings", salida);
    op("SetDBConnectionAppSettings", salida, {text("CONN"), text("PROVIDER")});
    op("SetImpersonationAppSettings", salida, {text("USER"), text("PASSWORD"), text("DOMAIN")});
    op("IsServiceOnline", salida);
    op("LoadFileInServer", std::nullopt, {}, "ObjectFileSOAP");
    op("GetFileUploadFromDataBase", bytes);
    op("DeleteFileOnDataBase", salida);
    op("DeleteAllFileOnDataBase", salida);
    op("GetFileNameFromDataBase", salida);
    // The key type of each entry has to agree with the parameter type of the proxy method, because
    // the proxy writes the fields of its own argument without consulting this table.
    op("GetFileNameFromGuidW", salida, {of("P_KEY_FILE", "T_KEY_HEADER_ATACHMENT")});
    op("GetFileNameFromDataBaseW", salida, {of("P_KEY_FILE", "T_KEY_FILE")});
    op("GetFileUploadFromDataBaseW", bytes, {of("P_KEY_FILE", "T_KEY_FILE")});
    op("DeleteFileOnDataBaseW", salida, {of("P_KEY_FILE", "T_KEY_FILE")});
    op("DropFileOnNativeStorageW", salida, {of("P_KEY_FILE", "T_KEY_DETAIL_ATACHMENT")});
    op("GetFileFromNativeStorageW", bytes, {of("P_KEY_FILE", "T_KEY_DETAIL_ATACHMENT")});
    op("GetFileFromStorageGUID", bytes, {of("P_KEY_FILE", "T_KEY_HEADER_ATACHMENT")});
    op("ViewListOfAttachmentsW", salida, {of("P_KEY_FILE", "T_KEY_HEADER_ATACHMENT")});
    return c;
}

// Built on first use and then shared. Initialisation of a static local happens once even if
// several threads arrive together.
const soap::ServiceContract& MTOMServiceContract() {
    static const soap::ServiceContract contract = makeContract();
    return contract;
}

// The option must lie within the list, 0 to 6, as at() does not accept an index outside it.
QString toString(T_OPTIONS option) {
    return optionNames().at(static_cast<int>(option));
}

// The reverse of toString(): SaveToFile is found at index 4 and becomes the enumerator with value
// 4. The comparison is case-sensitive, and a text not in the list gives -1 from indexOf() and
// throws.
T_OPTIONS optionFromString(const QString& text) {
    const qsizetype index = optionNames().indexOf(text);
    if (index < 0) {
        throw soap::ESoapReplyError(QStringLiteral("T_OPTIONS no tiene el valor %1").arg(text));
    }
    return static_cast<T_OPTIONS>(index);
}

// Fields that were not specified are left out, so a key may be sent with only the parts the caller
// set. This applies to the other writeFields() methods below too.
void T_KEY_HEADER_ATACHMENT2::writeFields(QXmlStreamWriter& w) const {
    put(w, QStringLiteral("EMPRESA"), EMPRESA, dc());
    put(w, QStringLiteral("GUID"), GUID, dc());
}

// The order is that of the contract type T_KEY_FILE and should be changed only together with it,
// since a sequence in an XML schema fixes the order of its elements.
void T_KEY_FILE2::writeFields(QXmlStreamWriter& w) const {
    put(w, QStringLiteral("CODIGO_EMPLEADO"), CODIGO_EMPLEADO, dc());
    put(w, QStringLiteral("CODIGO_EMPRESA"), CODIGO_EMPRESA, dc());
    put(w, QStringLiteral("CODIGO_PROGRAMA"), CODIGO_PROGRAMA, dc());
    put(w, QStringLiteral("IDFLUJO"), IDFLUJO, dc());
    put(w, QStringLiteral("REGISTRO"), REGISTRO, dc());
}

void T_KEY_DETAIL_ATACHMENT2::writeFields(QXmlStreamWriter& w) const {
    put(w, QStringLiteral("DETAIL"), DETAIL, dc());
    put(w, QStringLiteral("EMPRESA"), EMPRESA, dc());
    put(w, QStringLiteral("HEADER"), HEADER, dc());
}

void T_FILE_DATABASE2::writeFields(QXmlStreamWriter& w) const {
    put(w, QStringLiteral("EMPRESA"), EMPRESA, dc());
    // The element is named FILE; the member carries an underscore, and FILE itself is the stream
    // type of the C library.
    put(w, QStringLiteral("FILE"), FILE_, dc());
    put(w, QStringLiteral("GUID"), GUID, dc());
    put(w, QStringLiteral("LLAVE"), LLAVE, dc());
    put(w, QStringLiteral("PROGRAMA"), PROGRAMA, dc());
    put(w, QStringLiteral("TABLA"), TABLA, dc());
    put(w, QStringLiteral("Tipo"), Tipo, dc());
}

// Reads the fields by name, so their order in the reply does not matter. The type of each member
// picks the text or the number overload of get(). Missing fields stay unspecified, and a malformed
// number ends the whole read with an exception.
T_FILE_DATABASE2 T_FILE_DATABASE2::fromXml(const XmlElement& e) {
    T_FILE_DATABASE2 r;
    get(e, u"EMPRESA", r.EMPRESA);
    get(e, u"FILE", r.FILE_);
    get(e, u"GUID", r.GUID);
    get(e, u"LLAVE", r.LLAVE);
    get(e, u"PROGRAMA", r.PROGRAMA);
    get(e, u"TABLA", r.TABLA);
    get(e, u"Tipo", r.Tipo);
    return r;
}

void T_INFO_FILE2::writeFields(QXmlStreamWriter& w) const {
    put(w, QStringLiteral("CODIGO_EMPRESA"), CODIGO_EMPRESA, dc());
    put(w, QStringLiteral("CODIGO_MODULO"), CODIGO_MODULO, dc());
    put(w, QStringLiteral("CODIGO_PROGRAMA"), CODIGO_PROGRAMA, dc());
    put(w, QStringLiteral("EXTENSION"), EXTENSION, dc());
    // Both dates are text fields and are passed on as they stand; no format is checked or
    // converted here.
    put(w, QStringLiteral("FECHA_DIGITALIZACION"), FECHA_DIGITALIZACION, dc());
    put(w, QStringLiteral("FECHA_PRODUCCION"), FECHA_PRODUCCION, dc());
    // Declared as a long in the contract, unlike the other numbers of this record, so it can hold
    // identifications above 2147483647.
    put(w, QStringLiteral("IDENTIFICACION_EMPLEADO"), IDENTIFICACION_EMPLEADO, dc());
    put(w, QStringLiteral("IP"), IP, dc());
    put(w, QStringLiteral("MAQUINA"), MAQUINA, dc());
    put(w, QStringLiteral("NOMBRE_ARCHIVO"), NOMBRE_ARCHIVO, dc());
    put(w, QStringLiteral("NOMBRE_PRESENTACION"), NOMBRE_PRESENTACION, dc());
    put(w, QStringLiteral("NUMERO_FOLIOS"), NUMERO_FOLIOS, dc());
    put(w, QStringLiteral("REGISTRO"), REGISTRO, dc());
    put(w, QStringLiteral("TIPO_DOCUMENTO"), TIPO_DOCUMENTO, dc());
    put(w, QStringLiteral("USUARIO"), USUARIO, dc());
}

// The counterpart of writeFields() above, with the same rules as T_FILE_DATABASE2::fromXml(). A
// field added to the record needs a line in both methods and in the contract.
T_INFO_FILE2 T_INFO_FILE2::fromXml(const XmlElement& e) {
    T_INFO_FILE2 r;
    get(e, u"CODIGO_EMPRESA", r.CODIGO_EMPRESA);
    get(e, u"CODIGO_MODULO", r.CODIGO_MODULO);
    get(e, u"CODIGO_PROGRAMA", r.CODIGO_PROGRAMA);
    get(e, u"EXTENSION", r.EXTENSION);
    get(e, u"FECHA_DIGITALIZACION", r.FECHA_DIGITALIZACION);
    get(e, u"FECHA_PRODUCCION", r.FECHA_PRODUCCION);
    get(e, u"IDENTIFICACION_EMPLEADO", r.IDENTIFICACION_EMPLEADO);
    get(e, u"IP", r.IP);
    get(e, u"MAQUINA", r.MAQUINA);
    get(e, u"NOMBRE_ARCHIVO", r.NOMBRE_ARCHIVO);
    get(e, u"NOMBRE_PRESENTACION", r.NOMBRE_PRESENTACION);
    get(e, u"NUMERO_FOLIOS", r.NUMERO_FOLIOS);
    get(e, u"REGISTRO", r.REGISTRO);
    get(e, u"TIPO_DOCUMENTO", r.TIPO_DOCUMENTO);
    get(e, u"USUARIO", r.USUARIO);
    return r;
}

std::shared_ptr<IMTOMServiceManager> GetIMTOMServiceManager(const QString& Addr,
                                                            std::shared_ptr<soap::THTTPRIO> HTTPRIO,
                                                            const soap::CallOptions& options) {
    // The options apply only to a THTTPRIO created here. One supplied by the caller keeps the
    // options it already has.
    if (!HTTPRIO) {
        HTTPRIO = std::make_shared<soap::THTTPRIO>();
        HTTPRIO->setOptions(options);
    }
    // The address is set in both cases, so a supplied THTTPRIO is redirected for everyone who
    // shares it. Addr is used as given, with no default put in place of an empty one.
    HTTPRIO->setUrl(Addr);
    return std::make_shared<MTOMServiceManagerProxy>(std::move(HTTPRIO));
}

} // namespace tarvik
