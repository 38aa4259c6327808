#pragma once

#include "platform/db/DataSource.h"

#include <QPointer>

namespace tarvik {

// The data source with the host's stored navigator reference.
class SDataSource : public TDataSource {
    Q_OBJECT

public:
    using TDataSource::TDataSource;

    QObject* SNavigator() const { return m_navigator.data(); }
    void setSNavigator(QObject* navigator) { m_navigator = navigator; }
    // Kept for the stored form settings; it has no effect.
    void UpdateComponentRequiredColor() {}

private:
    QPointer<QObject> m_navigator;
};

} // namespace tarvik
