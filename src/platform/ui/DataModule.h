#pragma once

#include "platform/core/Event.h"

#include <QObject>

namespace tarvik {

// A data module: the owner of non-visual components (datasets, data sources,
// reports), found by objectName. OnCreate and OnDestroy fire as for a form.
class TDataModule : public QObject {
    Q_OBJECT

public:
    explicit TDataModule(QObject* owner = nullptr);

    void DoCreate();
    void DoDestroy();

    Event<TDataModule*> OnCreate;
    Event<TDataModule*> OnDestroy;

private:
    bool m_created = false;
    bool m_destroyed = false;
};

} // namespace tarvik
