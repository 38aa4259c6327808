/*
 * A flat button that opens a date picker and hands the chosen date to the linked field, or just
 * keeps it when there is no data source. Click() settles the starting date, runs the picker,
 * writes the field if the dataset's state allows it and only then performs the inherited click.
 */
#include "TQsFecha.h"

#include "TTarvikDate.h"

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/BitmapResources.h"

#include <QPainter>

namespace tarvik {

namespace {
// Picker result that leaves the field untouched; as a starting text it is replaced by today's
// date.
const QString kUnknown = QStringLiteral("Unknown");

// Two 25 x 25 images side by side: a calendar leaf, normal and disabled.
QPixmap paintFechaGlyph() {
    QPixmap glyph(50, 25);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    for (int image = 0; image < 2; ++image) {
        const int x = image * 25;
        const QColor ink = image == 0 ? QColor(47, 124, 187) : QColor(160, 160, 160);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(x + 3, 5, 19, 17);
        p.setBrush(ink);
        p.drawRect(x + 3, 5, 19, 5);
        p.setPen(ink);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                p.drawPoint(x + 6 + col * 4, 13 + row * 3);
            }
        }
    }
    return glyph;
}
} // namespace

TQsFecha::TQsFecha(QWidget* parent) : TSpeedButton(parent) {
    // A picture already registered under this name is kept.
    if (!hasBitmapResource(QStringLiteral("Fecha"))) {
        registerBitmapResource(QStringLiteral("Fecha"), paintFechaGlyph);
    }
    setGlyph(LoadBitmapResource(QStringLiteral("Fecha")));
    setNumGlyphs(2);
    setFlat(true);
    setFixedSize(28, 28);
    // The pick comes before the inherited click.
    disconnect(this, &QToolButton::clicked, this, nullptr);
    connect(this, &QToolButton::clicked, this,
            [this] { Application::instance().guarded([this] { Click(); }, this); });
}

void TQsFecha::Click() {
    // This is a reference, so filling in a blank format changes the shared settings and not just
    // this click.
    TFormatSettings& settings = FormatSettings();
    if (settings.ShortDateFormat.trimmed().isEmpty()) {
        settings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    }
    TField* field = DataSource() != nullptr ? FDataLink.Field() : nullptr;
    // With a data source, the last picked date is ignored: a missing or empty field starts at
    // today.
    QString start =
        (DataSource() != nullptr ? (field ? field->Text() : QString()) : FFecha).left(255);
    if (start.isEmpty() || start == kUnknown) {
        start = DateToStr(Clock::today());
    }
    {
        TTarvikDate picker(window());
        FFecha = picker.GetDate(start);
    }
    // A non-null field implies a data source, so DataSource() can be dereferenced below.
    if (field != nullptr && FFecha != kUnknown) {
        TDataSet* dataSet = FDataLink.DataSet();
        if (DataSource()->AutoEdit()) {
            FDataLink.Edit();
            // Edit() may not have taken effect, so the state is checked before writing.
            if (dataSet->State() == TDataSetState::dsEdit ||
                dataSet->State() == TDataSetState::dsInsert) {
                field->setText(FFecha);
            }
        } else if (dataSet->State() == TDataSetState::dsInsert) {
            field->setText(FFecha);
        }
    }
    // Runs even when no date was written, and sees the field and FFecha already updated.
    TSpeedButton::Click();
}

} // namespace tarvik
