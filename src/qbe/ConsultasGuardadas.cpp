/*
 * Keeps each saved query in its own settings-style file, in a folder per form class, with the
 * expressions under [SQL] and the ordering under [ORDER]. save creates a file and rewrite replaces
 * its contents, while leer and load both hand the opened file to parse. Names are compared without
 * regard to case through names and exists. The two free functions fit loaded contents to a form's
 * fields and to the current date format.
 */
#include "ConsultasGuardadas.h"

#include "QbeDates.h"

#include "platform/core/IniFile.h"
#include "platform/core/ProductFolder.h"
#include "platform/core/Strings.h"
#include "platform/core/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace tarvik {

namespace {
const QString kExtension = QStringLiteral(".qqb");
const QString kSql = QStringLiteral("SQL");
const QString kOrder = QStringLiteral("ORDER");

// parse takes each line as an entry of its own, so a value must not hold line breaks. A run of
// them becomes a single space: "A\r\n\r\nB" gives "A B".
QString oneLine(const QString& text) {
    QString out;
    bool inBreak = false;
    for (const QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            if (!inBreak) {
                out += u' ';
            }
            inBreak = true;
        } else {
            out += c;
            inBreak = false;
        }
    }
    return out.trimmed();
}
} // namespace

QString ConsultasGuardadas::folder() const {
    return QDir(ProductFolder::consultasFolder()).filePath(m_formClass);
}

QString ConsultasGuardadas::fileName(const QString& name) const {
    return QDir(folder()).filePath(name + kExtension);
}

// The extension is matched in any case and cut off, while the name keeps its own spelling. A
// missing folder simply means no queries.
QStringList ConsultasGuardadas::names() const {
    QStringList result;
    const QDir dir(folder());
    if (!dir.exists()) {
        return result;
    }
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        const QString file = info.fileName();
        if (file.size() > kExtension.size() && file.endsWith(kExtension, Qt::CaseInsensitive)) {
            result.append(file.left(file.size() - kExtension.size()));
        }
    }
    std::sort(result.begin(), result.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return result;
}

// Goes through names instead of testing the path, so "Ventas" is found as "VENTAS" even where the
// file system tells them apart.
bool ConsultasGuardadas::exists(const QString& name) const {
    const QStringList all = names();
    return std::any_of(all.begin(), all.end(),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// Starts after count and moves on while the name is taken: count 4 tries SQL005, then SQL006.
// Three digits is a minimum width, so 1000 gives SQL1000.
QString ConsultasGuardadas::newName(int count) const {
    for (int number = count + 1;; ++number) {
        const QString name = QStringLiteral("SQL%1").arg(number, 3, 10, QLatin1Char('0'));
        if (!exists(name)) {
            return name;
        }
    }
}

// Never overwrites: an existing name throws, even when there is nothing to store.
void ConsultasGuardadas::save(const QString& name, const Contenido& contenido) const {
    if (exists(name)) {
        throw EInOutError(QStringLiteral("Ya existe una consulta llamada «%1»").arg(name));
    }
    bool any = false;
    for (const auto& [key, value] : contenido.sql) {
        any = any || !value.trimmed().isEmpty();
    }
    // Without a filled expression or an ordering no file is created, and the caller gets no error.
    // An ordering alone is enough to save.
    if (!any && contenido.orden.isEmpty()) {
        return;
    }
    QDir().mkpath(folder());
    TIniFile ini(fileName(name));
    for (const auto& [key, value] : contenido.sql) {
        if (!value.trimmed().isEmpty()) {
            ini.WriteString(kSql, key, oneLine(value));
        }
    }
    // The positions serve only as distinct keys; parse ignores them and keeps the order of the
    // lines.
    for (int i = 0; i < contenido.orden.size(); ++i) {
        ini.WriteString(kOrder, QString::number(i), contenido.orden[i]);
    }
}

// Unlike load, reports a missing or unreadable file by throwing, so the caller cannot mistake it
// for a query without conditions.
ConsultasGuardadas::Contenido ConsultasGuardadas::leer(const QString& name) const {
    QString path = fileName(name);
    if (!QFileInfo::exists(path)) {
        // The list shows a file whose extension is in capitals under the same name.
        const QDir dir(folder());
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
            if (info.fileName().compare(name + kExtension, Qt::CaseInsensitive) == 0) {
                path = info.filePath();
                break;
            }
        }
    }
    QFile file(path);
    // Also turns away a folder that bears the query's name.
    if (!QFileInfo(path).isFile()) {
        throw EInOutError(QStringLiteral("No se encontró la consulta guardada «%1»").arg(name));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw EInOutError(QStringLiteral("No se pudo leer la consulta guardada «%1»: %2")
                              .arg(name, file.errorString()));
    }
    return parse(file);
}

// Gives empty contents when the file cannot be opened, and looks only for the exact file name.
ConsultasGuardadas::Contenido ConsultasGuardadas::load(const QString& name) const {
    QFile file(fileName(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parse(file);
}

// Reads line by line so that a value broken over several lines can be recovered: "NOMBRE=uno"
// followed by "dos" yields "uno dos" and sets limpiado.
ConsultasGuardadas::Contenido ConsultasGuardadas::parse(QFile& file) {
    Contenido contenido;
    enum class Section : quint8 { Other, Sql, Order };
    Section section = Section::Other;
    // The value a line without a key continues, by section and position; none after a
    // header or a key that is not kept.
    Section openSection = Section::Other;
    // Index into the list named by openSection; -1 means that a line without a key has nothing to
    // continue and is dropped.
    qsizetype open = -1;
    // "\r\n" comes first in the pattern so that the pair counts as one break.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    for (const QString& raw : decodeText(file.readAll()).split(breaks)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A header without its closing bracket runs to the end of the line, so "[SQL" still
            // opens the section.
            const QString header = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            section = header.compare(kSql, Qt::CaseInsensitive) == 0     ? Section::Sql
                      : header.compare(kOrder, Qt::CaseInsensitive) == 0 ? Section::Order
                                                                         : Section::Other;
            open = -1;
            continue;
        }
        // These lines leave open alone, so a value can continue past a blank line or a comment.
        if (line.isEmpty() || line.startsWith(u';') || section == Section::Other) {
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Only the first sign separates: "EDAD==5" gives key EDAD and value "=5". A line that
        // begins with the sign has no key and is ignored, since the continuation below wants no
        // sign at all.
        if (eq > 0) {
            const QString key = line.left(eq).trimmed();
            const QString value = line.mid(eq + 1).trimmed();
            open = -1;
            openSection = section;
            if (section == Section::Order) {
                contenido.orden.append(value);
                open = contenido.orden.size() - 1;
                continue;
            }
            // The first of two equal keys is the one read, as in any settings file.
            const bool seen =
                std::any_of(contenido.sql.begin(), contenido.sql.end(), [&](const auto& pair) {
                    return pair.first.compare(key, Qt::CaseInsensitive) == 0;
                });
            // For a repeated key open stays -1, so the lines that continue it are dropped with it.
            if (!seen) {
                contenido.sql.append({key, value});
                open = contenido.sql.size() - 1;
            }
            continue;
        }
        if (open >= 0 && eq < 0) {
            QString& value =
                openSection == Section::Order ? contenido.orden[open] : contenido.sql[open].second;
            value = (value + u' ' + line).trimmed();
            contenido.limpiado = true;
        }
    }
    return contenido;
}

// Replaces the whole file, numbering the ordering from 0 again. Values pass through oneLine, so
// reading the result back finds no lines to join.
void ConsultasGuardadas::rewrite(const QString& name, const Contenido& contenido) const {
    QString text = u'[' + kSql + QStringLiteral("]\n");
    for (const auto& [key, value] : contenido.sql) {
        if (!value.trimmed().isEmpty()) {
            text += key + u'=' + oneLine(value) + u'\n';
        }
    }
    if (!contenido.orden.isEmpty()) {
        text += u'[' + kOrder + QStringLiteral("]\n");
        for (int i = 0; i < contenido.orden.size(); ++i) {
            text += QString::number(i) + u'=' + oneLine(contenido.orden[i]) + u'\n';
        }
    }
    QSaveFile file(fileName(name));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure at any of
    // these steps leaves the previous query intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        throw EInOutError(QStringLiteral("No se pudo guardar la consulta «%1»: %2")
                              .arg(name, file.errorString()));
    }
}

bool ConsultasGuardadas::remove(const QString& name) const {
    return QFile::remove(fileName(name));
}

void ConsultasGuardadas::rename(const QString& name, const QString& newName) const {
    const QString target = newName.trimmed();
    // The name becomes a file name within folder(), so separators and ".." that could lead
    // elsewhere are refused.
    if (target.isEmpty() || target.contains(u'/') || target.contains(u'\\') ||
        target.contains(u':') || target.contains(QLatin1String(".."))) {
        throw EInOutError(QStringLiteral("«%1» no es un nombre de consulta válido").arg(newName));
    }
    // A change of case only, such as "ventas" to "Ventas", skips the exists test, which would find
    // the query itself.
    if (target.compare(name, Qt::CaseInsensitive) != 0 && exists(target)) {
        throw EInOutError(QStringLiteral("No se pudo renombrar la consulta «%1»: ya existe una "
                                         "consulta llamada «%2»")
                              .arg(name, target));
    }
    if (!QFile::rename(fileName(name), fileName(target))) {
        throw EInOutError(
            QStringLiteral("No se pudo renombrar la consulta «%1» como «%2»").arg(name, target));
    }
}

// Returns one cell per field, in the order of campos, and an empty one where the query stores
// nothing. Stored keys that match no field are left out.
QStringList ExpresionesCargadas(const ConsultasGuardadas::Contenido& contenido,
                                const TArCamposList& campos, const QString& formatoFecha) {
    QStringList cells;
    for (const TArCampos& campo : campos) {
        QString value;
        for (const auto& [key, stored] : contenido.sql) {
            if (key.compare(campo.lStNombCampo, Qt::CaseInsensitive) == 0) {
                value = stored;
                break;
            }
        }
        // The builder skips a date row only when it holds the current format, so a placeholder
        // saved under another one would be read as a condition.
        if (campo.lStTipoCampo == u"D" && qbe::isDatePlaceholder(value) &&
            value.trimmed() != formatoFecha.trimmed()) {
            value = formatoFecha;
        }
        cells.append(value);
    }
    return cells;
}

// Makes the same replacement in the contents themselves and returns whether a text changed, so a
// caller can tell if there is something to write back.
bool SeguirFormatoFecha(ConsultasGuardadas::Contenido& contenido, const TArCamposList& campos,
                        const QString& formatoFecha) {
    bool changed = false;
    for (const TArCampos& campo : campos) {
        if (campo.lStTipoCampo != u"D") {
            continue;
        }
        for (auto& [key, stored] : contenido.sql) {
            if (key.compare(campo.lStNombCampo, Qt::CaseInsensitive) == 0) {
                if (qbe::isDatePlaceholder(stored) && stored.trimmed() != formatoFecha.trimmed()) {
                    stored = formatoFecha;
                    changed = true;
                }
                // Stops at the first matching key, the one ExpresionesCargadas reads.
                break;
            }
        }
    }
    return changed;
}

} // namespace tarvik
