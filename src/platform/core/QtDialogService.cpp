#include "QtDialogService.h"

#include "Application.h"
#include "WindowsPath.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

namespace tarvik {

namespace {

// Marks the dialog's lifetime as a modal window for the application's handlers.
class ModalScope {
public:
    ModalScope() { Application::instance().ModalStarted(); }
    ~ModalScope() { Application::instance().ModalFinished(); }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
};

QWidget* owner() {
    return QApplication::activeWindow();
}

// A process without widgets (a service, a command-line tool) cannot show a window;
// its dialogs are answered as cancelled.
bool canShow() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QString buttonCaption(DialogButton button) {
    switch (button) {
    case DialogButton::OK:
        return QStringLiteral("Aceptar");
    case DialogButton::Cancel:
        return QStringLiteral("Cancelar");
    case DialogButton::Yes:
        return QStringLiteral("&Sí");
    case DialogButton::No:
        return QStringLiteral("&No");
    case DialogButton::Abort:
        return QStringLiteral("&Anular");
    case DialogButton::Retry:
        return QStringLiteral("&Reintentar");
    case DialogButton::Ignore:
        return QStringLiteral("&Ignorar");
    case DialogButton::All:
        return QStringLiteral("&Todos");
    case DialogButton::NoToAll:
        return QStringLiteral("N&o a todo");
    case DialogButton::YesToAll:
        return QStringLiteral("Sí a t&odo");
    case DialogButton::Close:
        return QStringLiteral("&Cerrar");
    case DialogButton::Help:
        return QStringLiteral("Ay&uda");
    case DialogButton::None:
        break;
    }
    return {};
}

QMessageBox::ButtonRole buttonRole(DialogButton button) {
    switch (button) {
    case DialogButton::OK:
    case DialogButton::All:
        return QMessageBox::AcceptRole;
    case DialogButton::Yes:
    case DialogButton::YesToAll:
        return QMessageBox::YesRole;
    case DialogButton::No:
    case DialogButton::NoToAll:
        return QMessageBox::NoRole;
    case DialogButton::Cancel:
    case DialogButton::Close:
    case DialogButton::Abort:
        return QMessageBox::RejectRole;
    case DialogButton::Help:
        return QMessageBox::HelpRole;
    default:
        return QMessageBox::ActionRole;
    }
}

QMessageBox::Icon icon(MessageType type) {
    switch (type) {
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    case MessageType::None:
        break;
    }
    return QMessageBox::NoIcon;
}

DialogButton closedAnswer(const DialogButtons& buttons) {
    for (DialogButton candidate : {DialogButton::Cancel, DialogButton::No}) {
        if (std::find(buttons.begin(), buttons.end(), candidate) != buttons.end()) {
            return candidate;
        }
    }
    return buttons.empty() ? DialogButton::OK : buttons.front();
}

QString startPath(const FileDialogOptions& options) {
    if (options.initialFolder.isEmpty()) {
        return options.fileName;
    }
    if (options.fileName.isEmpty()) {
        return options.initialFolder;
    }
    return WindowsPath::join(options.initialFolder, WindowsPath::fileName(options.fileName));
}

} // namespace

DialogButton QtDialogService::messageBox(const MessageRequest& request) {
    const DialogButtons buttons = request.buttons.empty() ? Buttons::OK() : request.buttons;
    if (!canShow()) {
        qWarning("%s", qUtf8Printable(request.text));
        return closedAnswer(buttons);
    }
    QMessageBox box(icon(request.type), request.caption, request.text, QMessageBox::NoButton,
                    owner());
    std::map<QAbstractButton*, DialogButton> answers;
    for (DialogButton button : buttons) {
        QPushButton* pushButton = box.addButton(buttonCaption(button), buttonRole(button));
        answers[pushButton] = button;
        if (button == request.defaultButton ||
            (request.defaultButton == DialogButton::None && button == buttons.front())) {
            box.setDefaultButton(pushButton);
        }
        if (button == closedAnswer(buttons)) {
            box.setEscapeButton(pushButton);
        }
    }
    ModalScope modal;
    box.exec();
    const auto found = answers.find(box.clickedButton());
    return found == answers.end() ? closedAnswer(buttons) : found->second;
}

bool QtDialogService::inputQuery(const QString& caption, const QString& prompt, QString& value) {
    if (!canShow()) {
        return false;
    }
    QInputDialog dialog(owner());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("Aceptar"));
    dialog.setCancelButtonText(QStringLiteral("Cancelar"));
    ModalScope modal;
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    value = dialog.textValue();
    return true;
}

int QtDialogService::selectOption(const QString& caption, const QString& prompt,
                                  const QStringList& options, int defaultIndex) {
    if (!canShow()) {
        return -1;
    }
    QDialog dialog(owner());
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt, &dialog));
    auto* list = new QListWidget(&dialog);
    list->addItems(options);
    if (defaultIndex >= 0 && defaultIndex < options.size()) {
        list->setCurrentRow(defaultIndex);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    ModalScope modal;
    if (dialog.exec() != QDialog::Accepted || list->selectedItems().isEmpty()) {
        return -1;
    }
    return list->currentRow();
}

int QtDialogService::selectOptionIn(const QString&, const QString&, const QStringList&, int,
                                    const std::function<int()>& show) {
    return canShow() ? show() : -1;
}

std::optional<QString> QtDialogService::openFile(const FileDialogOptions& options) {
    if (!canShow()) {
        return std::nullopt;
    }
    ModalScope modal;
    const QString chosen = QFileDialog::getOpenFileName(owner(), options.title, startPath(options),
                                                        qtFileFilter(options.filter));
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QString> QtDialogService::saveFile(const FileDialogOptions& options) {
    if (!canShow()) {
        return std::nullopt;
    }
    QFileDialog dialog(owner(), options.title, startPath(options), qtFileFilter(options.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(options.defaultExt);
    ModalScope modal;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().first();
}

std::optional<QString> QtDialogService::selectFolder(const QString& caption,
                                                     const QString& startFolder) {
    if (!canShow()) {
        return std::nullopt;
    }
    ModalScope modal;
    const QString chosen = QFileDialog::getExistingDirectory(owner(), caption, startFolder);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QColor> QtDialogService::selectColour(const QColor& initial) {
    if (!canShow()) {
        return std::nullopt;
    }
    ModalScope modal;
    const QColor chosen = QColorDialog::getColor(initial, owner());
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen;
}

} // namespace tarvik
