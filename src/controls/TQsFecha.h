#pragma once

#include "platform/ui/FieldDataLink.h"
#include "platform/ui/SpeedButton.h"

namespace tarvik {

class TDataSource;

// A button that lets the user pick a date from a calendar and keeps it as text in
// Fecha and, when bound, in a field of a dataset.
class TQsFecha : public TSpeedButton {
    Q_OBJECT
    Q_PROPERTY(QString Fecha READ Fecha WRITE setFecha)
    Q_PROPERTY(QString DatField READ DatField WRITE setDatField)

public:
    explicit TQsFecha(QWidget* parent = nullptr);

    QString Fecha() const { return FFecha; }
    void setFecha(const QString& fecha) { FFecha = fecha; }
    QString DatField() const { return FDataLink.FieldName(); }
    void setDatField(const QString& name) { FDataLink.setFieldName(name); }
    TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void setDataSource(TDataSource* source) { FDataLink.setDataSource(source); }

    // Opens the calendar on the bound field's text (or Fecha, or today), keeps what
    // was picked, writes it into the field when the dataset may be edited, then runs
    // OnClick.
    void Click();

private:
    QString FFecha;
    TFieldDataLink FDataLink;
};

} // namespace tarvik
