/*
 * Holds the general helpers of the ancestor form: cutting text between markers, picking a list
 * element with a fallback, placing and enabling controls, and switching tabs. Most work only on
 * their arguments and ignore null controls. The two export methods instead share the global export
 * list, which the first addition creates and which a removal leaves alone when it does not exist.
 */
#include "CliAncestro.h"

#include "data/SDCOMConnection.h"
#include "platform/core/DialogService.h"
#include "platform/db/ClientDataSet.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace tarvik {

std::unique_ptr<TQListComponents> gLsComponentes;
std::unique_ptr<TQDatasetToExportList> gLsDatasetExportar;

TFrmCliAncestro::TFrmCliAncestro(QWidget* parent) : TForm(parent) {
    setCaption(QStringLiteral("FrmCliAncestro"));
    resize(527, 242);
    QFont tahoma = font();
    // Qt's font cache outlives this library: a family name must not point into its
    // constant data, or an unload leaves the cache reading unmapped memory.
    tahoma.setFamily(QString::fromLatin1("Tahoma"));
    setFont(tahoma);
}

QString TFrmCliAncestro::CopyFromTo(const QString& S, const QString& A, const QString& B,
                                    bool IncludeAB) const {
    const bool fromStart = A == u"[BOF]";
    const bool toEnd = B == u"[EOF]";
    const QString a = fromStart ? QString() : A;
    const QString b = toEnd ? QString() : B;
    // 0-based positions of the markers.
    const qsizetype p = fromStart ? 0 : S.indexOf(a);
    // Both markers are looked up from the start of S. For S "a[b]c" with A "[" and B "]", p is 1
    // and q is 3: without the markers the range is 2 to 3, giving "b", and with them it is 1 to 4,
    // giving "[b]".
    const qsizetype q = toEnd ? S.size() : S.indexOf(b);
    if (p < 0 || q < 0) {
        return {};
    }
    const qsizetype start = IncludeAB ? p : p + a.size();
    const qsizetype end = IncludeAB ? q + b.size() : q;
    // Also catches an end that lies before the start. A length of -1 would make mid return the
    // whole rest of the text instead of nothing.
    if (end <= start) {
        return {};
    }
    return S.mid(start, end - start);
}

QVariant TFrmCliAncestro::ValOfVarArray(const QVariant& Value, int ValIndex,
                                        const QVariant& DefaultValue) {
    const auto present = [](const QVariant& v) { return v.isValid() && !v.isNull(); };
    QVariant result;
    // The default goes in first and is replaced only by a usable element, so a value that is no
    // list, an index out of range and a null element all end with the default. For the list (5,
    // null) and default 9, index 0 gives 5, while indexes 1 and 2 give 9.
    if (present(DefaultValue)) {
        result = DefaultValue;
    }
    if (Value.metaType().id() == QMetaType::QVariantList) {
        const QVariantList items = Value.toList();
        if (ValIndex >= 0 && ValIndex < items.size() && present(items.at(ValIndex))) {
            result = items.at(ValIndex);
        }
    }
    return result;
}

void TFrmCliAncestro::CenterControl(QWidget* aControl, QWidget* aParent, bool doVertical) {
    if (!aControl || !aParent) {
        return;
    }
    int top = aControl->y();
    if (doVertical) {
        top = aParent->height() / 2 - aControl->height() / 2;
    }
    // The position is computed from the parent's own size, so it is right only when aParent is the
    // widget that contains aControl. A parent 527 wide and a control 100 wide give x = 263 - 50 =
    // 213; a control wider than the parent gets a negative x.
    aControl->move(aParent->width() / 2 - aControl->width() / 2, top);
}

namespace {
// Labels and flat tool buttons are painted by their parent and hold no controls.
bool isWindowed(const QWidget* control) {
    return !qobject_cast<const QLabel*>(control) && !qobject_cast<const QToolButton*>(control);
}
} // namespace

void TFrmCliAncestro::PropagateEnable(QWidget* pControl, bool Value, TColor aClEnabled,
                                      TColor aClDisabled) {
    if (!pControl) {
        return;
    }
    if (isWindowed(pControl)) {
        // Enabling a Qt parent does not enable a child that was disabled by itself, so each child
        // is set explicitly. Windowed children recurse and take the colour too; labels and tool
        // buttons are only enabled or disabled.
        for (QWidget* child : pControl->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (isWindowed(child)) {
                PropagateEnable(child, Value, aClEnabled, aClDisabled);
            } else {
                child->setEnabled(Value);
            }
        }
    }
    pControl->setEnabled(Value);
    const TColor colour = Value ? aClEnabled : aClDisabled;
    // setProperty on a name the class does not declare would silently add a dynamic property,
    // hence the look-up first.
    if (colour != clNone && pControl->metaObject()->indexOfProperty("Color") >= 0) {
        pControl->setProperty("Color", colour);
    }
}

void TFrmCliAncestro::PropagateEnable(std::initializer_list<QWidget*> controls, bool Value,
                                      TColor aClEnabled, TColor aClDisabled) {
    for (QWidget* control : controls) {
        PropagateEnable(control, Value, aClEnabled, aClDisabled);
    }
}

void TFrmCliAncestro::SetPageControlTab(QTabWidget* aPageControl, int aPageIndex,
                                        bool ActivePageTabVisible, bool HideTabs) {
    if (!aPageControl) {
        return;
    }
    // Hiding comes before the page is chosen, so that the active page's tab can be shown again
    // afterwards as the one exception.
    if (HideTabs) {
        for (int i = 0; i < aPageControl->count(); ++i) {
            aPageControl->setTabVisible(i, false);
        }
    }
    if (aPageIndex >= 0 && aPageIndex < aPageControl->count()) {
        aPageControl->setCurrentIndex(aPageIndex);
    }
    // Read back after the steps above, because an index out of range selects nothing; the
    // visibility then applies to whichever page is current. -1 means there is none.
    const int active = aPageControl->currentIndex();
    if (active >= 0) {
        aPageControl->setTabVisible(active, ActivePageTabVisible);
    }
}

void TFrmCliAncestro::ExportarConDetalle_Agregar(TClientDataSet* aDataSet, const QString& aTitulo,
                                                 TNotifyEvent aOnBeforeExport) {
    if (!gLsDatasetExportar) {
        gLsDatasetExportar = std::make_unique<TQDatasetToExportList>();
    }
    gLsDatasetExportar->Add(aDataSet, aTitulo, std::move(aOnBeforeExport));
}

void TFrmCliAncestro::ExportarConDetalle_Eliminar(TClientDataSet* aDataSet) {
    if (gLsDatasetExportar) {
        // IndexOf gives -1 for a dataset that is not listed, and Delete ignores that index.
        gLsDatasetExportar->Delete(gLsDatasetExportar->IndexOf(aDataSet));
    }
}

} // namespace tarvik
