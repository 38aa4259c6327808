#pragma once

#include "platform/db/DataPacket.h"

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
ParsedStatement parseParameters(const QString& commandText);

// Prepares the statement on the query and binds each marker from params (matched by
// name without regard to case, a leading ':' ignored); a name without a value binds
// null. Throws EServerError with the prepare failure or a value that does not fit
// its declared type.
void prepareAndBind(QSqlQuery& query, const ParsedStatement& statement, const ParamList& params,
                    const QString& failureMessage, const QString& originalText);

// The words of the text outside quotes and comments, upper-cased, in order.
QStringList sqlWords(const QString& text);

// The first word, upper-cased ("SELECT", "UPDATE", ...).
QString firstKeyword(const QString& text);

} // namespace tarvik::appserver
