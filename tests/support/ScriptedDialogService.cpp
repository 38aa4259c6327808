/*
 * Plays the user for dialogs in tests: answers are built by static makers, queued, and handed out
 * first in, first out. Each dialog method describes its request in a DialogCall and passes it to
 * take(), which removes the front answer, checks its kind and records the call. Without a fitting
 * answer the method returns its cancelled result at once. Answers must therefore be queued in the
 * order in which the dialogs will appear.
 */
#include "ScriptedDialogService.h"

#include <algorithm>

namespace tarvik {

namespace {

// Kinds must match exactly, except that an OpenFile answer also serves a SaveFile call; the
// reverse does not hold.
bool fits(DialogKind answer, DialogKind call) {
    if (answer == DialogKind::OpenFile) {
        return call == DialogKind::OpenFile || call == DialogKind::SaveFile;
    }
    return answer == call;
}

// Cancel is looked for before No, whatever the order of the buttons: a box listing No, then Cancel
// gives Cancel.
DialogButton cancelledAnswer(const DialogButtons& buttons) {
    for (DialogButton candidate : {DialogButton::Cancel, DialogButton::No}) {
        if (std::find(buttons.begin(), buttons.end(), candidate) != buttons.end()) {
            return candidate;
        }
    }
    // With neither on offer the first listed button is taken, so a box with OK alone returns OK.
    return buttons.empty() ? DialogButton::OK : buttons.front();
}

} // namespace

DialogAnswer DialogAnswer::press(DialogButton button) {
    DialogAnswer answer;
    answer.kind = DialogKind::Message;
    answer.button = button;
    answer.accepted = true;
    return answer;
}

DialogAnswer DialogAnswer::input(const QString& text) {
    DialogAnswer answer;
    answer.kind = DialogKind::Input;
    answer.accepted = true;
    answer.text = text;
    return answer;
}

DialogAnswer DialogAnswer::option(int index) {
    DialogAnswer answer;
    answer.kind = DialogKind::Option;
    answer.accepted = true;
    answer.index = index;
    return answer;
}

DialogAnswer DialogAnswer::file(const QString& path) {
    DialogAnswer answer;
    answer.kind = DialogKind::OpenFile;
    answer.accepted = true;
    answer.text = path;
    return answer;
}

DialogAnswer DialogAnswer::folder(const QString& path) {
    DialogAnswer answer;
    answer.kind = DialogKind::Folder;
    answer.accepted = true;
    answer.text = path;
    return answer;
}

DialogAnswer DialogAnswer::pickColour(const QColor& colour) {
    DialogAnswer answer;
    answer.kind = DialogKind::Colour;
    answer.accepted = true;
    answer.colour = colour;
    return answer;
}

DialogAnswer DialogAnswer::cancel(DialogKind kind) {
    DialogAnswer answer;
    // Stored as OpenFile, like the answers of file(), because fits() accepts that kind for both
    // file dialogs.
    answer.kind = kind == DialogKind::SaveFile ? DialogKind::OpenFile : kind;
    answer.button = DialogButton::Cancel;
    answer.accepted = false;
    return answer;
}

int ScriptedDialogService::unexpectedCount() const {
    return int(std::count_if(m_calls.begin(), m_calls.end(),
                             [](const DialogCall& call) { return call.unexpected; }));
}

void ScriptedDialogService::clear() {
    m_answers.clear();
    m_calls.clear();
}

// The front answer is removed before its kind is checked, so one that does not fit is lost. With
// an input and then a press queued, a first message box uses up the input and counts as
// unexpected; a second one gets the press.
std::optional<DialogAnswer> ScriptedDialogService::take(DialogCall call) {
    std::optional<DialogAnswer> answer;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
        if (!fits(answer->kind, call.kind)) {
            answer.reset();
        }
    }
    call.unexpected = !answer;
    m_calls.push_back(std::move(call));
    return answer;
}

DialogButton ScriptedDialogService::messageBox(const MessageRequest& request) {
    const DialogButtons buttons = request.buttons.empty() ? Buttons::OK() : request.buttons;
    DialogCall call;
    call.kind = DialogKind::Message;
    call.type = request.type;
    call.caption = request.caption;
    call.text = request.text;
    call.buttons = buttons;
    const auto answer = take(std::move(call));
    if (!answer) {
        return cancelledAnswer(buttons);
    }
    // The accepted flag is not read here: a prepared cancel arrives as the Cancel button itself.
    return answer->button;
}

// The value is recorded as the proposal before an answer is taken; a cancelled query leaves it
// unchanged.
bool ScriptedDialogService::inputQuery(const QString& caption, const QString& prompt,
                                       QString& value) {
    DialogCall call;
    call.kind = DialogKind::Input;
    call.caption = caption;
    call.text = prompt;
    call.value = value;
    const auto answer = take(std::move(call));
    if (!answer || !answer->accepted) {
        return false;
    }
    value = answer->text;
    return true;
}

int ScriptedDialogService::selectOption(const QString& caption, const QString& prompt,
                                        const QStringList& options, int defaultIndex) {
    DialogCall call;
    call.kind = DialogKind::Option;
    call.caption = caption;
    call.text = prompt;
    call.options = options;
    call.value = QString::number(defaultIndex);
    const auto answer = take(std::move(call));
    // An index outside the list counts as a cancel: with three options, 0 to 2 are valid and 3
    // gives -1. Such a call is not marked unexpected, since the kind of the answer did fit.
    if (!answer || !answer->accepted || answer->index < 0 || answer->index >= options.size()) {
        return -1;
    }
    return answer->index;
}

// The callback is never run; the answer comes from the queue as for selectOption().
int ScriptedDialogService::selectOptionIn(const QString& caption, const QString& prompt,
                                          const QStringList& options, int defaultIndex,
                                          const std::function<int()>&) {
    return selectOption(caption, prompt, options, defaultIndex);
}

std::optional<QString> ScriptedDialogService::fileAnswer(DialogKind kind,
                                                         const FileDialogOptions& options) {
    DialogCall call;
    call.kind = kind;
    call.caption = options.title;
    // The starting folder is recorded only when no file name is proposed.
    call.text = options.fileName.isEmpty() ? options.initialFolder : options.fileName;
    call.value = options.filter;
    const auto answer = take(std::move(call));
    if (!answer || !answer->accepted) {
        return std::nullopt;
    }
    return answer->text;
}

std::optional<QString> ScriptedDialogService::openFile(const FileDialogOptions& options) {
    return fileAnswer(DialogKind::OpenFile, options);
}

std::optional<QString> ScriptedDialogService::saveFile(const FileDialogOptions& options) {
    return fileAnswer(DialogKind::SaveFile, options);
}

std::optional<QString> ScriptedDialogService::selectFolder(const QString& caption,
                                                           const QString& startFolder) {
    DialogCall call;
    call.kind = DialogKind::Folder;
    call.caption = caption;
    call.text = startFolder;
    const auto answer = take(std::move(call));
    if (!answer || !answer->accepted) {
        return std::nullopt;
    }
    return answer->text;
}

std::optional<QColor> ScriptedDialogService::selectColour(const QColor& initial) {
    DialogCall call;
    call.kind = DialogKind::Colour;
    call.value = initial.name();
    const auto answer = take(std::move(call));
    if (!answer || !answer->accepted) {
        return std::nullopt;
    }
    return answer->colour;
}

} // namespace tarvik
