/*
 * Dresses the platform navigator's buttons from one table of pictures and hints, read by button
 * index in both the constructor and standardHints().
 */
#include "QNavegador.h"

#include "controls/NavigatorGlyphs.h"
#include "platform/ui/BitmapResources.h"

#include <array>

namespace tarvik {

namespace {

struct ButtonLook {
    const char* picture;
    const char* hint;
};

// The rows must follow the button order. A missing row would still compile and leave null pointers
// at the end.
const std::array<ButtonLook, kNavigateButtonCount> kLooks{{
    {"PRIMERO", "Primer Registro"},
    {"ANTERIOR", "Anterior"},
    {"PROXIMO", "Siguiente"},
    {"ULTIMO", "Último Registro"},
    {"INSERTAR", "Insertar"},
    {"BORRAR", "Borrar"},
    {"EDITAR", "Editar"},
    {"APLICAR", "Aplicar"},
    {"CANCELAR", "Cancelar"},
    {"REFRESCAR", "Refrescar"},
    {"APLICAR CAMBIOS", "Aplicar Cambios"},
    {"CANCELAR CAMBIOS", "Cancelar Cambios"},
}};

} // namespace

QStringList TQNavegador::standardHints() {
    QStringList hints;
    for (const ButtonLook& look : kLooks) {
        hints.append(QString::fromUtf8(look.hint));
    }
    return hints;
}

TQNavegador::TQNavegador(QWidget* parent) : TDBNavigator(parent) {
    // The pictures have to be registered before the loop below loads them.
    registerNavigatorGlyphs();
    Hints().Clear();
    Hints().Assign(standardHints());
    for (int i = 0; i < kNavigateButtonCount; ++i) {
        TNavButton* button = buttons()[std::size_t(i)];
        // The button is enabled while it is set up, and its previous state is put back afterwards.
        const bool enabled = button->isEnabled();
        button->setEnabled(true);
        button->setGeometry(24 * i, 0, 24, 18);
        button->setGlyph(LoadBitmapResource(
            QStringLiteral("dbn_%1").arg(QString::fromLatin1(kLooks[std::size_t(i)].picture))));
        // Each picture holds the normal and the disabled look side by side.
        button->setNumGlyphs(2);
        button->setHint(QString::fromUtf8(kLooks[std::size_t(i)].hint));
        button->setEnabled(enabled);
    }
    updateButtons();
}

} // namespace tarvik
