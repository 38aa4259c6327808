#include "DataModule.h"

#include "platform/core/Application.h"

namespace tarvik {

TDataModule::TDataModule(QObject* owner) : QObject(owner) {}

void TDataModule::DoCreate() {
    if (m_created) {
        return;
    }
    m_created = true;
    Application::instance().guarded([this] { OnCreate(this); }, this);
}

void TDataModule::DoDestroy() {
    if (m_destroyed) {
        return;
    }
    m_destroyed = true;
    Application::instance().guarded([this] { OnDestroy(this); }, this);
}

} // namespace tarvik
