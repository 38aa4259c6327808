#include "GenericFunctions.h"

#include <QList>
#include <QSqlQuery>

#include "platform/core/Exception.h"

namespace tarvik::appserver {

namespace {
struct Registered {
    QString name;
    GenericFunction function;
};

QList<Registered> buildRegistry() {
    return {
        // Answers its arguments: lets a client check the remote-function path.
        {QStringLiteral("ECO"),
         [](GenericContext&, const QVariantList& args, QVariantList& results) {
             results = args;
             return 0;
         }},
        // The next number of a form's notes, counted over every note of the form: the
        // session sees only its own user notes and the generic ones, but a number is
        // taken whoever owns its note.
        {QStringLiteral("SiguienteNumeroNota"),
         [](GenericContext& context, const QVariantList& args, QVariantList& results) {
             QSqlQuery q(context.db);
             q.setForwardOnly(true);
             if (!q.prepare(QStringLiteral("SELECT COALESCE(MAX(RMT_NOTA), 0) + 1 FROM GN_NOTAS "
                                           "WHERE RTRIM(FOR_NOTA) = RTRIM(?)"))) {
                 throw Exception(QStringLiteral("No fue posible numerar la nota"));
             }
             q.bindValue(0, args.value(0).toString());
             if (!q.exec() || !q.next()) {
                 throw Exception(QStringLiteral("No fue posible numerar la nota"));
             }
             results = {q.value(0).toInt()};
             return 0;
         }},
    };
}
} // namespace

const GenericFunction* findGenericFunction(const QString& name) {
    static const QList<Registered> registry = buildRegistry();
    for (const Registered& r : registry) {
        if (r.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return &r.function;
        }
    }
    return nullptr;
}

} // namespace tarvik::appserver
