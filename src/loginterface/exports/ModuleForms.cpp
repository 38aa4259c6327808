#include "ModuleForms.h"

namespace tarvik {

namespace {

ModuleFormsFactory& formsFactory() {
    static ModuleFormsFactory factory;
    return factory;
}

MasterFormFactory& masterFactory() {
    static MasterFormFactory factory;
    return factory;
}

} // namespace

void setModuleFormsFactory(ModuleFormsFactory factory) {
    formsFactory() = std::move(factory);
}

const ModuleFormsFactory& moduleFormsFactory() {
    return formsFactory();
}

void setMasterFormFactory(MasterFormFactory factory) {
    masterFactory() = std::move(factory);
}

const MasterFormFactory& masterFormFactory() {
    return masterFactory();
}

} // namespace tarvik
