#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/SqlScanner.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

namespace tarvik::appserver {

// A command text with its ":NAME" parameters turned into positional markers, so
// values are always bound and never pasted into the text. Quoted text, quoted
// identifiers and "::" casts are left alone; comments are dropped.
struct ParsedStatement {
    QString sql;
    QStringList names; // one per marker, in order; a name may repeat
};
// Markers "?" for the SQL drivers, or "$1", "$2" ... for PostgreSQL's own calls.
enum class MarkerStyle { Question, Numbered };
ParsedStatement parseParameters(const QString& commandText,
                                MarkerStyle style = MarkerStyle::Question);

// Prepares the statement on the query and binds each marker from params (matched by
// name without regard to case, a leading ':' ignored); a name without a value binds
// null. Throws EServerError with the prepare failure or a value that does not fit
// its declared type.
void prepareAndBind(QSqlQuery& query, const ParsedStatement& statement, const ParamList& params,
                    const QString& failureMessage, const QString& originalText);

// The value bound for each marker of the statement, converted as prepareAndBind
// converts it (an invalid QVariant of the null type for a null).
QVariantList boundValues(const ParsedStatement& statement, const ParamList& params,
                         const QString& originalText);

} // namespace tarvik::appserver
