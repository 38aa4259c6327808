#include "HostParamsLibrary.h"

namespace tarvik {

namespace {

class NoHostParams : public IHostParamsLibrary {
public:
    QString GetParams() override { return {}; }
    void SetParams(const QString&) override {}
};

IHostParamsLibrary*& current() {
    static NoHostParams none;
    static IHostParamsLibrary* library = &none;
    return library;
}

} // namespace

IHostParamsLibrary& hostParamsLibrary() {
    return *current();
}

HostParamsLibraryOverride::HostParamsLibraryOverride(IHostParamsLibrary& library)
    : m_previous(std::exchange(current(), &library)) {}

HostParamsLibraryOverride::~HostParamsLibraryOverride() {
    current() = m_previous;
}

} // namespace tarvik
