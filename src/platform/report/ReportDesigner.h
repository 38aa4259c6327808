#pragma once

#include "platform/report/Report.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tarvik::report {

class DesignCanvas;
class ReportQueryPanel;

// The designer of the user reports, opened modally on a report. It edits a copy of the
// design: objects are selected, moved and resized with the mouse (drag the object, its
// lower right corner, or a band's lower edge) and with the keyboard (arrows move,
// Shift+arrows resize, Delete removes, Tab goes to the next object); the panel edits
// the selected memo's text or expression, font and alignment, the band's height and
// the page's orientation and margins, and adds a memo for a field of a report dataset.
// Accepting puts the copy into the report; cancelling leaves the report as it was.
class ReportDesigner : public QDialog {
    Q_OBJECT

public:
    explicit ReportDesigner(Report& report, QWidget* parent = nullptr);
    ~ReportDesigner() override;

    // Shows the designer modally; true when the user accepted the changes.
    static bool execute(Report& report, QWidget* parent = nullptr);

    // The design being edited.
    Report& work() { return m_work; }
    DesignCanvas* canvas() const { return m_canvas; }
    ReportObject* selectedObject() const;
    Band* selectedBand() const;
    void select(Band* band, ReportObject* object);

    // Adds a memo bound to a field of a dataset in the selected band (the master band
    // when none is selected) and selects it.
    MemoView* addFieldMemo(const QString& dataSetName, const QString& field);
    void deleteSelected();
    void showPreview();

    QPlainTextEdit* EdtTexto = nullptr;
    QComboBox* CmbCampo = nullptr;
    QPushButton* BtnAgregarCampo = nullptr;
    QFontComboBox* CmbFuente = nullptr;
    QSpinBox* SpnTamano = nullptr;
    QCheckBox* ChkNegrita = nullptr;
    QCheckBox* ChkCursiva = nullptr;
    QComboBox* CmbAlineacion = nullptr;
    QDoubleSpinBox* SpnAlturaBanda = nullptr;
    QComboBox* CmbOrientacion = nullptr;
    QDoubleSpinBox* SpnMargenIzquierdo = nullptr;
    QDoubleSpinBox* SpnMargenSuperior = nullptr;
    QDoubleSpinBox* SpnMargenDerecho = nullptr;
    QDoubleSpinBox* SpnMargenInferior = nullptr;
    QPushButton* BtnEliminar = nullptr;
    QPushButton* BtnVistaPrevia = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;
    QLabel* LblSeleccion = nullptr;
    // The report's own queries, inserted and edited here.
    ReportQueryPanel* PnlConsultas = nullptr;

private:
    friend class DesignCanvas;
    void refreshPanel();
    void refillFields();
    void designChanged();
    void applyText();
    void applyFont();
    void applyAlignment();
    void applyBandHeight();
    void applyPage();

    Report& m_report;
    Report m_original;
    Report m_work;
    DesignCanvas* m_canvas = nullptr;
    Band* m_band = nullptr;
    ReportObject* m_object = nullptr;
    bool m_updating = false;
};

// Runs the designer dialog; the default shows it with exec(). Tests install one that
// drives the dialog and closes it.
using DesignerRunner = std::function<void(ReportDesigner& designer)>;

class DesignerRunnerOverride {
public:
    explicit DesignerRunnerOverride(DesignerRunner runner);
    ~DesignerRunnerOverride();
    DesignerRunnerOverride(const DesignerRunnerOverride&) = delete;
    DesignerRunnerOverride& operator=(const DesignerRunnerOverride&) = delete;

private:
    DesignerRunner m_previous;
};

} // namespace tarvik::report
