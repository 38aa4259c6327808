#include "LogModuleForms.h"

#include "DtmGnRexan.h"
#include "FrmGnRexan.h"
#include "LocalServerComponent.h"

#include "platform/core/Application.h"

namespace tarvik {

namespace {

const bool registered = [] {
    setModuleFormsFactory([] { return std::make_unique<TLogModuleForms>(); });
    registerLocalServerComponent();
    return true;
}();

} // namespace

TLogModuleForms::TLogModuleForms() = default;

TLogModuleForms::~TLogModuleForms() {
    if (!m_formGuard) {
        // Freed by whoever owned its window last.
        (void)FrmGnRexan.release();
    }
}

void TLogModuleForms::CrearModulos() {
    (void)registered;
    // The data module first: the form binds its datasets at creation.
    DtmGnRexan = std::make_unique<TDtmGnRexan>();
    DtmGnRexan->DoCreate();
    FrmGnRexan = std::make_unique<TFrmGnRexan>(*DtmGnRexan);
    m_formGuard = FrmGnRexan.get();
    FrmGnRexan->DoCreate();
    // The session start; the host shows the form once it is embedded.
    FrmGnRexan->DoShow();
}

WId TLogModuleForms::windowHandle() {
    return m_formGuard ? m_formGuard->winId() : 0;
}

void TLogModuleForms::setMaximumHeight(int height) {
    if (m_formGuard) {
        m_formGuard->setMaximumHeight(height);
    }
}

void TLogModuleForms::setMaximumSize(int width, int height) {
    if (m_formGuard) {
        m_formGuard->setMaximumSize(width, height);
    }
}

void TLogModuleForms::close() {
    if (m_formGuard) {
        // The handlers run directly: the form is freed here, whatever action they choose.
        TFrmGnRexan* form = m_formGuard.data();
        TCloseAction action = TCloseAction::caFree;
        Application::instance().guarded([form, &action] { form->OnClose(form, action); }, form);
        form->DoDestroy();
        FrmGnRexan.reset();
    } else {
        (void)FrmGnRexan.release();
    }
    if (DtmGnRexan) {
        DtmGnRexan->DoDestroy();
        DtmGnRexan.reset();
    }
}

} // namespace tarvik
