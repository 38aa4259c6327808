#pragma once

#include "loginterface/exports/ModuleForms.h"

#include <QPointer>
#include <memory>

namespace tarvik {

class TDtmGnRexan;
class TFrmGnRexan;

// The log data module and form behind the entry functions. The library registers it
// at load; a host may reparent the form into its own window, so the form is watched
// and never freed twice.
class TLogModuleForms : public ModuleForms {
public:
    TLogModuleForms();
    ~TLogModuleForms() override;

    void CrearModulos() override;
    WId windowHandle() override;
    void setMaximumHeight(int height) override;
    void setMaximumSize(int width, int height) override;
    void close() override;

    TDtmGnRexan* dataModule() const { return DtmGnRexan.get(); }
    TFrmGnRexan* form() const { return m_formGuard.data(); }

private:
    std::unique_ptr<TDtmGnRexan> DtmGnRexan;
    std::unique_ptr<TFrmGnRexan> FrmGnRexan;
    QPointer<TFrmGnRexan> m_formGuard;
};

} // namespace tarvik
