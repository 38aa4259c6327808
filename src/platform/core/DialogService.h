#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tarvik {

enum class MessageType { Information, Warning, Error, Confirmation, None };

enum class DialogButton {
    None,
    OK,
    Cancel,
    Yes,
    No,
    Abort,
    Retry,
    Ignore,
    All,
    NoToAll,
    YesToAll,
    Close,
    Help,
};

using DialogButtons = std::vector<DialogButton>;

namespace Buttons {
inline DialogButtons OK() {
    return {DialogButton::OK};
}
inline DialogButtons OKCancel() {
    return {DialogButton::OK, DialogButton::Cancel};
}
inline DialogButtons YesNo() {
    return {DialogButton::Yes, DialogButton::No};
}
inline DialogButtons YesNoCancel() {
    return {DialogButton::Yes, DialogButton::No, DialogButton::Cancel};
}
inline DialogButtons RetryCancel() {
    return {DialogButton::Retry, DialogButton::Cancel};
}
inline DialogButtons AbortRetryIgnore() {
    return {DialogButton::Abort, DialogButton::Retry, DialogButton::Ignore};
}
} // namespace Buttons

struct MessageRequest {
    MessageType type = MessageType::None;
    QString caption;
    QString text;
    DialogButtons buttons = Buttons::OK();
    // None: the first button.
    DialogButton defaultButton = DialogButton::None;
};

struct FileDialogOptions {
    QString title;
    // Proposed file name; may carry a folder.
    QString fileName;
    QString initialFolder;
    // Pairs of description and patterns separated by "|", as the forms write them:
    // "Libro de Excel (*.xlsx)|*.xlsx|Todos (*.*)|*.*".
    QString filter;
    // Added to a chosen name without extension, for saving ("xlsx").
    QString defaultExt;
};

// Every dialog of the system goes through this service, so that a test can answer
// them without a window ever waiting for a user.
class IDialogService {
public:
    virtual ~IDialogService() = default;

    // The button pressed; closing the box counts as Cancel (or No without Cancel).
    virtual DialogButton messageBox(const MessageRequest& request) = 0;
    // True when accepted; value holds the proposal and receives the answer.
    virtual bool inputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    // The index chosen, or -1 when cancelled or nothing was chosen.
    virtual int selectOption(const QString& caption, const QString& prompt,
                             const QStringList& options, int defaultIndex) = 0;
    // A selection dialog the caller built itself: show() runs it modally and returns the
    // index chosen or -1. A service that answers without windows answers it as it
    // answers selectOption.
    virtual int selectOptionIn(const QString& caption, const QString& prompt,
                               const QStringList& options, int defaultIndex,
                               const std::function<int()>& show) {
        (void)caption, (void)prompt, (void)options, (void)defaultIndex;
        return show();
    }
    virtual std::optional<QString> openFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> saveFile(const FileDialogOptions& options) = 0;
    virtual std::optional<QString> selectFolder(const QString& caption,
                                                const QString& startFolder) = 0;
    virtual std::optional<QColor> selectColour(const QColor& initial) = 0;
};

// The dialogs of the process: Qt dialogs unless a service is installed.
IDialogService& dialogService();

// Installs a service for its own lifetime (the caller keeps it alive) and puts the
// previous one back.
class DialogServiceOverride {
public:
    explicit DialogServiceOverride(IDialogService& service);
    ~DialogServiceOverride();
    DialogServiceOverride(const DialogServiceOverride&) = delete;
    DialogServiceOverride& operator=(const DialogServiceOverride&) = delete;

private:
    IDialogService* m_previous;
};

// A message box with the caption given.
DialogButton MessageBox(const QString& text, const QString& caption, MessageType type,
                        const DialogButtons& buttons);
// A message dialog captioned by its type ("Error", "Advertencia", "Información",
// "Confirmación"; the application's title for MessageType::None).
DialogButton MessageDlg(const QString& text, MessageType type, const DialogButtons& buttons);
// The plain message box with the application's title and an OK button.
void ShowMessage(const QString& text);
// A Yes/No question; true for Yes.
bool Confirm(const QString& text, const QString& caption);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

// The dialog filter written for the Qt file dialogs ("desc (*.x);;desc2 (*.y)").
QString qtFileFilter(const QString& filter);

} // namespace tarvik
