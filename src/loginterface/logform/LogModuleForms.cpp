#include "LogModuleForms.h"

#include "DtmGnRexan.h"
#include "FrmGnRexan.h"
#include "LocalServerComponent.h"

#include "platform/core/Application.h"

#include <QPointer>

namespace tarvik {

namespace {

// The bare master form of PFormCreate: started like the log form, placed in the host's
// window when that window belongs to this process.
class BareMasterForm : public MasterForm {
public:
    explicit BareMasterForm(WId hostWindow) {
        QWidget* host = QWidget::find(hostWindow);
        auto form = std::make_unique<TfrmFormaMaestro>(host);
        form->setObjectName(QStringLiteral("frmFormaMaestro"));
        m_form = form.get();
        m_owned = std::move(form);
        m_form->DoCreate();
        if (host) {
            m_form->setAlign(TAlign::alClient);
        }
        m_form->show();
        // Shown inside a window that is not on the screen yet, it would start later.
        m_form->DoShow();
    }
    ~BareMasterForm() override {
        if (!m_form) {
            // The host freed its window, and the form with it.
            (void)m_owned.release();
            return;
        }
        TfrmFormaMaestro* form = m_form.data();
        TCloseAction action = TCloseAction::caFree;
        Application::instance().guarded([form, &action] { form->OnClose(form, action); }, form);
        form->DoDestroy();
        m_owned.reset();
    }
    QObject* form() const override { return m_form.data(); }

private:
    std::unique_ptr<TfrmFormaMaestro> m_owned;
    QPointer<TfrmFormaMaestro> m_form;
};

const bool registered = [] {
    setModuleFormsFactory([] { return std::make_unique<TLogModuleForms>(); });
    setMasterFormFactory(
        [](WId hostWindow) { return std::make_unique<BareMasterForm>(hostWindow); });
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
    // Application-owned, so the session start's pass over the application's data modules
    // translates it.
    DtmGnRexan = std::make_unique<TDtmGnRexan>(&Application::instance());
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
