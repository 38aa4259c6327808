#pragma once

#include "DialogService.h"

namespace tarvik {

// The dialogs shown on the screen, with Spanish button captions, owned by the active
// window. Each announces itself to the application as a modal window.
class QtDialogService : public IDialogService {
public:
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
};

} // namespace tarvik
