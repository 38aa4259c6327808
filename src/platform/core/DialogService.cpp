/*
 * Routes the message, confirmation and input helpers through whichever dialog service is current.
 * An installed override wins over the built-in Qt service, and the helpers look it up on each
 * call, so a change takes effect at once. The filter conversion at the end stands apart and uses
 * no service.
 */
#include "DialogService.h"

#include "Application.h"
#include "QtDialogService.h"

namespace tarvik {

namespace {

// Returns a reference to the pointer, so the override class can both read and replace it.
IDialogService*& installedDialogs() {
    static IDialogService* service = nullptr;
    return service;
}

QString typeCaption(MessageType type) {
    switch (type) {
    case MessageType::Information:
        return QStringLiteral("Información");
    case MessageType::Warning:
        return QStringLiteral("Advertencia");
    case MessageType::Error:
        return QStringLiteral("Error");
    case MessageType::Confirmation:
        return QStringLiteral("Confirmación");
    case MessageType::None:
        break;
    }
    return Application::instance().Title();
}

} // namespace

IDialogService& dialogService() {
    static QtDialogService qtDialogs;
    IDialogService* installed = installedDialogs();
    return installed ? *installed : qtDialogs;
}

// Each override remembers the one before it, so nested overrides must be destroyed in reverse
// order of creation.
DialogServiceOverride::DialogServiceOverride(IDialogService& service)
    : m_previous(installedDialogs()) {
    installedDialogs() = &service;
}

DialogServiceOverride::~DialogServiceOverride() {
    installedDialogs() = m_previous;
}

DialogButton MessageBox(const QString& text, const QString& caption, MessageType type,
                        const DialogButtons& buttons) {
    return dialogService().messageBox({type, caption, text, buttons, DialogButton::None});
}

DialogButton MessageDlg(const QString& text, MessageType type, const DialogButtons& buttons) {
    return MessageBox(text, typeCaption(type), type, buttons);
}

void ShowMessage(const QString& text) {
    MessageBox(text, Application::instance().Title(), MessageType::None, Buttons::OK());
}

bool Confirm(const QString& text, const QString& caption) {
    // Any answer other than Yes, closing the box included, counts as a refusal.
    return MessageBox(text, caption, MessageType::Confirmation, Buttons::YesNo()) ==
           DialogButton::Yes;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    return dialogService().inputQuery(caption, prompt, value);
}

QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QString patterns = parts.at(i + 1).trimmed();
        patterns.replace(u';', u' ');
        const QString suffix = u'(' + patterns + u')';
        entries.append(description.endsWith(suffix) ? description : description + u' ' + suffix);
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace tarvik
