#pragma once

#include "platform/ui/DBNavigator.h"

namespace tarvik {

// The framework's record navigator: the platform navigator with Spanish hints and
// the framework's button pictures.
class TQNavegador : public TDBNavigator {
    Q_OBJECT

public:
    explicit TQNavegador(QWidget* parent = nullptr);

    // The hints in button order ("Primer Registro" ... "Cancelar Cambios").
    static QStringList standardHints();
};

} // namespace tarvik
