#include "GenericFunctions.h"

#include <QList>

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
