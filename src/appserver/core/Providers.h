#pragma once

#include <QString>
#include <QStringList>

namespace tarvik::appserver {

// A named provider of the remote data module: the table its deltas resolve on and
// the statement it runs when the client sends no command text.
struct ProviderDef {
    QString name;
    // Empty: the table is the first one named after FROM in the provider's last
    // command text (the generic providers).
    QString table;
    QString defaultCommand;
};

const QList<ProviderDef>& providers();

// Case-insensitive; nullptr for an unknown name.
const ProviderDef* findProvider(const QString& name);

QStringList providerNames();

// The table of a program's main dataset, whose deltas the program's rights govern;
// empty for a program the server does not know.
QString mainTableOf(const QString& program);
// The program whose main table this is; empty for any other table.
QString programOfMainTable(const QString& table);

} // namespace tarvik::appserver
