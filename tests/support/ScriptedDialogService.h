#pragma once

#include "platform/core/DialogService.h"

#include <deque>

namespace tarvik {

enum class DialogKind { Message, Input, Option, OpenFile, SaveFile, Folder, Colour };

// One prepared answer for the next dialog.
struct DialogAnswer {
    // Message, Input, Option, Folder, Colour; OpenFile answers either file dialog.
    DialogKind kind = DialogKind::Message;
    DialogButton button = DialogButton::None;
    bool accepted = false;
    QString text;
    int index = -1;
    QColor colour;

    static DialogAnswer press(DialogButton button);
    static DialogAnswer input(const QString& text);
    static DialogAnswer option(int index);
    static DialogAnswer file(const QString& path);
    static DialogAnswer folder(const QString& path);
    static DialogAnswer pickColour(const QColor& colour);
    // Cancels a dialog of the kind given.
    static DialogAnswer cancel(DialogKind kind);
};

// What a dialog was asked to show.
struct DialogCall {
    DialogKind kind = DialogKind::Message;
    MessageType type = MessageType::None;
    QString caption;
    // Message text, prompt, or the proposed file name or folder.
    QString text;
    DialogButtons buttons;
    // Options of a selection; the proposed value of an input query.
    QStringList options;
    QString value;
    // No answer was prepared, or the one prepared was for another kind of dialog.
    bool unexpected = false;
};

// Answers dialogs from a queue and records every call. A dialog without a matching
// answer is recorded as unexpected and answered as cancelled (Cancel, else No, else
// the only choice), so nothing ever waits for a user.
class ScriptedDialogService : public IDialogService {
public:
    void enqueue(DialogAnswer answer) { m_answers.push_back(std::move(answer)); }
    ScriptedDialogService& operator<<(DialogAnswer answer) {
        enqueue(std::move(answer));
        return *this;
    }

    const std::vector<DialogCall>& calls() const { return m_calls; }
    int unexpectedCount() const;
    int pendingAnswers() const { return int(m_answers.size()); }
    void clear();

    DialogButton messageBox(const MessageRequest& request) override;
    bool inputQuery(const QString& caption, const QString& prompt, QString& value) override;
    int selectOption(const QString& caption, const QString& prompt, const QStringList& options,
                     int defaultIndex) override;
    int selectOptionIn(const QString& caption, const QString& prompt, const QStringList& options,
                       int defaultIndex, const std::function<int()>& show) override;
    std::optional<QString> openFile(const FileDialogOptions& options) override;
    std::optional<QString> saveFile(const FileDialogOptions& options) override;
    std::optional<QString> selectFolder(const QString& caption,
                                        const QString& startFolder) override;
    std::optional<QColor> selectColour(const QColor& initial) override;

private:
    // The next answer when it fits the call, which is recorded either way.
    std::optional<DialogAnswer> take(DialogCall call);
    std::optional<QString> fileAnswer(DialogKind kind, const FileDialogOptions& options);

    std::deque<DialogAnswer> m_answers;
    std::vector<DialogCall> m_calls;
};

} // namespace tarvik
