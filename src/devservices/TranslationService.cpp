/*
 * Serves translations from JSON dictionaries, which are read from disk on each request that needs
 * one, so an edited file takes effect on the next request and handling changes no shared state. A
 * request is parsed, checked against the contract's namespace and SOAPAction, and routed by
 * operation name. Dictionaries are handed out whole or used to translate a list of texts. A
 * missing dictionary is an ordinary reply with code 1, whereas a malformed request or an unknown
 * operation is a SOAP fault.
 */
#include "devservices/TranslationService.h"

#include "platform/soap/SoapTypes.h"
#include "platform/soap/SoapWriter.h"
#include "translation/client/SQWsUlmab.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace tarvik::devservices {

namespace {

const QString& serviceNamespace() {
    return QWsUlmabContract().interfaceNamespace;
}
const QString& kDataContract = kUlmabDataContractNamespace;

// Makes the lookup ignore outer spaces and ASCII case. Letters outside a to z stay as they are: '
// año ' becomes 'AñO', so ñ and Ñ remain different keys.
QString keyOf(const QString& text) {
    QString key = text.trimmed();
    for (QChar& c : key) {
        if (c >= u'a' && c <= u'z') {
            c = QChar(c.unicode() - 32);
        }
    }
    return key;
}

// A nil item becomes a null string instead of being skipped, because positions carry meaning:
// language, program, then texts. An absent array gives an empty list.
QStringList stringItems(const soap::XmlElement* array) {
    QStringList items;
    if (array) {
        for (const auto& item : array->children) {
            items << (item->nil ? QString() : item->text);
        }
    }
    return items;
}

void writeStrings(QXmlStreamWriter& w, const QString& name, const QStringList& items) {
    w.writeStartElement(name);
    for (const QString& item : items) {
        w.writeStartElement(soap::kArraysNamespace, QStringLiteral("anyType"));
        // The type name is plain text to the writer, so prefix b must already be declared;
        // arrayAnswer does that on the Response element.
        w.writeAttribute(soap::kSchemaInstanceNamespace, QStringLiteral("type"),
                         QStringLiteral("b:string"));
        w.writeCharacters(item);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// pDataOUT is written even when the call fails, as an empty element, with the reason in pStError.
SoapAnswer arrayAnswer(const QString& op, int code, const QStringList& data, const QString& error) {
    SoapAnswer answer;
    answer.body = replyEnvelope([&](QXmlStreamWriter& w) {
        soap::writeStart(w, op + QStringLiteral("Response"), serviceNamespace());
        w.writeNamespace(soap::kArraysNamespace, QStringLiteral("a"));
        w.writeNamespace(soap::kSchemaInstanceNamespace, QStringLiteral("i"));
        w.writeNamespace(soap::kSchemaNamespace, QStringLiteral("b"));
        w.writeTextElement(op + QStringLiteral("Result"), QString::number(code));
        writeStrings(w, QStringLiteral("pDataOUT"), data);
        w.writeTextElement(QStringLiteral("pStError"), error);
        w.writeEndElement();
    });
    return answer;
}

SoapAnswer serviceResponse(const QString& op, int exitCode, const QString& especification) {
    SoapAnswer answer;
    answer.body = replyEnvelope([&](QXmlStreamWriter& w) {
        soap::writeStart(w, op + QStringLiteral("Response"), serviceNamespace());
        w.writeNamespace(kDataContract, QStringLiteral("a"));
        w.writeNamespace(soap::kSchemaInstanceNamespace, QStringLiteral("i"));
        w.writeStartElement(op + QStringLiteral("Result"));
        w.writeTextElement(kDataContract, QStringLiteral("Especification"), especification);
        w.writeTextElement(kDataContract, QStringLiteral("ExitCode"), QString::number(exitCode));
        w.writeEndElement();
        w.writeEndElement();
    });
    return answer;
}

} // namespace

SoapAnswer TranslationService::handle(const QByteArray& body, const QString& action) const {
    try {
        return dispatch(parseRequest(body, action));
    } catch (const ServiceFault& fault) {
        return faultAnswer(QStringLiteral("Client"), fault.text());
    } catch (const std::exception& e) {
        return faultAnswer(QStringLiteral("Server"), QString::fromLocal8Bit(e.what()));
    }
}

// Returns null for a rejected name, a missing file and an unreadable one alike; callers tell these
// from an empty dictionary with isNull, not isEmpty.
QString TranslationService::dictionary(const QString& language, const QString& program) const {
    // Names become path parts: only plain names, never a way out of the folder.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    if (!plain.match(language).hasMatch() || !plain.match(program).hasMatch()) {
        return {};
    }
    QFile file(QDir(m_folder).filePath(language + u'/' + program + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    // An empty file can convert to a null string, which callers would take as no dictionary, so it
    // is replaced by an empty string that is not null.
    if (text.isNull()) {
        text = QStringLiteral("");
    }
    return text;
}

SoapAnswer TranslationService::dispatch(const SoapRequest& request) const {
    const QString op = request.operation->name;
    if (request.operation->namespaceUri != serviceNamespace()) {
        throw ServiceFault(QStringLiteral("La operación %1 no pertenece al espacio de nombres %2")
                               .arg(op, serviceNamespace()));
    }
    const QString expectedAction = QWsUlmabContract().soapAction(op);
    if (!request.action.isEmpty() && request.action != expectedAction) {
        throw ServiceFault(QStringLiteral("SOAPAction %1 no corresponde a la operación %2")
                               .arg(request.action, op));
    }
    if (op == u"GetEspecificactionByLenguage") {
        const soap::XmlElement* lang = request.operation->child(u"LangId");
        const soap::XmlElement* program = request.operation->child(u"ProgramId");
        const QString text = dictionary(lang ? lang->text.trimmed() : QString(),
                                        program ? program->text.trimmed() : QString());
        if (text.isNull()) {
            return serviceResponse(op, 1, QString());
        }
        return serviceResponse(op, 0, text);
    }
    if (op == u"Diccionario" || op == u"Translate") {
        const QStringList input = stringItems(request.operation->child(u"pDataIN"));
        // The first two items are the language and the program; the texts to translate may be
        // absent, which gives an empty result.
        if (input.size() < 2) {
            return arrayAnswer(op, 1, {}, QStringLiteral("Faltan el idioma y el programa"));
        }
        const QString text = dictionary(input.at(0).trimmed(), input.at(1).trimmed());
        if (text.isNull()) {
            // The two-argument arg fills both places in one pass, so a %2 inside the language is
            // not replaced by the program.
            return arrayAnswer(
                op, 1, {},
                QStringLiteral("No hay diccionario del idioma %1 para el programa %2")
                    .arg(input.at(0), input.at(1)));
        }
        if (op == u"Diccionario") {
            return arrayAnswer(op, 0, {text}, QString());
        }
        // Translate: the texts after language and program, through the plain-text section.
        QHash<QString, QString> texts;
        // Text that is not a JSON object gives an empty root and so no entries; Translate then
        // returns its inputs unchanged.
        const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonArray entries = root.value(QStringLiteral("texto"))
                                       .toObject()
                                       .value(QStringLiteral("traducciones"))
                                       .toArray();
        for (const QJsonValue& entry : entries) {
            const QJsonObject object = entry.toObject();
            // When two originals reduce to the same key, the later one wins.
            texts.insert(keyOf(object.value(QStringLiteral("original")).toString()),
                         object.value(QStringLiteral("traducido")).toString().trimmed());
        }
        QStringList output;
        for (qsizetype i = 2; i < input.size(); ++i) {
            // Each text gives one output, in the same order. With pDataIN of ES, MENU, ' save '
            // and Exit, and a dictionary holding only Save as Guardar, ' save ' has key SAVE and
            // gives Guardar, while Exit has no entry and returns as sent.
            output << texts.value(keyOf(input.at(i)), input.at(i));
        }
        return arrayAnswer(op, 0, output, QString());
    }
    if (op == u"TranslateByAPI") {
        // A known operation that is not offered, so the client gets ExitCode 1 with a message and
        // not a fault.
        return serviceResponse(op, 1,
                               QStringLiteral("La traducción automática no está disponible"));
    }
    throw ServiceFault(QStringLiteral("Operación desconocida: %1").arg(op));
}

} // namespace tarvik::devservices
