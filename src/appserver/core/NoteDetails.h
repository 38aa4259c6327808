#pragma once

#include "Schema.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace tarvik::appserver {

// A note (GN_NOTAS) and the rows that live and die with it: its attachments
// (GN_NFILE) and its mail details (GN_CONOT), found by form name (trimmed) and number.
// The server keeps them
// together: no detail without its note, no note without its details.
class NoteDetails {
public:
    static bool isNote(const TableDef& table);
    static bool isDetail(const TableDef& table);
    // FOR_NOTA and RMT_NOTA, in that order.
    static const QStringList& keyColumns();

    // Deletes every detail of the note; the engine's message when that fails.
    static std::optional<QString> deleteDetails(QSqlDatabase& db, const QVariantList& key);
    // Whether the note exists; the engine's message in `error` when that cannot be told.
    static bool noteExists(QSqlDatabase& db, const QVariantList& key, QString& error);
};

} // namespace tarvik::appserver
