#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tarvik::appserver {

// What a server function of the Generic method sees of its session.
struct GenericContext {
    QSqlDatabase& db;
    QString user;
    int company = 0;
};

// A server function: the arguments after the function name, the results after the
// error text. Returns the status the client receives (0 success).
using GenericFunction =
    std::function<int(GenericContext& context, const QVariantList& args, QVariantList& results)>;

// The functions registered by name (compared without regard to case); nullptr
// when there is none.
const GenericFunction* findGenericFunction(const QString& name);

} // namespace tarvik::appserver
