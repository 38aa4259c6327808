#pragma once

#include "TArCampos.h"

#include "platform/core/Exception.h"

#include <QPair>

class QFile;
#include <QStringList>

namespace tarvik {

// The saved queries of one form class: files "<name>.qqb" in the folder
// "Consultas/<form class>" of the product folder, each an INI file with the section
// SQL (column reference = expression) and the section ORDER (position = ordering
// entry). The master form's saved-query menu reads the same files.
class ConsultasGuardadas {
public:
    struct Contenido {
        QList<QPair<QString, QString>> sql; // column reference, expression; grid order
        QStringList orden;                  // "CAMPO - ASC", in list order
        // A value ran over several lines and was joined with blanks.
        bool limpiado = false;
    };

    explicit ConsultasGuardadas(QString formClass) : m_formClass(std::move(formClass)) {}

    QString folder() const;
    QString fileName(const QString& name) const;
    // The names of the saved queries, sorted without regard to case; empty when the
    // folder does not exist.
    QStringList names() const;
    // "SQL" and three digits: count + 1, or the next number whose file is free.
    QString newName(int count) const;

    // Writes a new query file, creating the folder. A query with no expression and
    // no ordering writes nothing. Throws EInOutError when a query of that name
    // exists: a saved query is never overwritten.
    void save(const QString& name, const Contenido& contenido) const;
    // What a file holds; a missing or unreadable file reads as empty. A line of a
    // section that is neither a key nor a header continues the value before it: the
    // break becomes a blank. The file is not written.
    Contenido load(const QString& name) const;
    // The same for a query that is to run: a file that cannot be found or read throws
    // EInOutError naming the query, never reads as an empty condition.
    Contenido leer(const QString& name) const;
    // Writes the query's file anew, whole and at once (the old one stays until the new
    // one is complete). Throws EInOutError when it cannot be written.
    void rewrite(const QString& name, const Contenido& contenido) const;
    bool remove(const QString& name) const;
    // Throws EInOutError when the new name is not a plain file name, is taken, or
    // the file cannot be renamed.
    void rename(const QString& name, const QString& newName) const;

private:
    bool exists(const QString& name) const;
    static Contenido parse(QFile& file);

    QString m_formClass;
};

// The expression cells a loaded query gives each field row: the stored expression,
// empty for a row the file does not name; a stored date placeholder follows the
// dialog's current date format.
QStringList ExpresionesCargadas(const ConsultasGuardadas::Contenido& contenido,
                                const TArCamposList& campos, const QString& formatoFecha);

// The stored placeholder of each date row that shows another date format becomes
// formatoFecha; true when something changed.
bool SeguirFormatoFecha(ConsultasGuardadas::Contenido& contenido, const TArCamposList& campos,
                        const QString& formatoFecha);

} // namespace tarvik
