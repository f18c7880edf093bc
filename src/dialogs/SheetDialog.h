#pragma once

#include "sheet/SheetPlan.h"

#include "encoder/request.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace sheet {

// Print Sheet: the page, the label layout (a preset of the page, or Custom
// with its numbers), the code's side, the caption and the cut guides, with a
// preview of the first page of the items. Choosing a preset fills in its
// numbers; editing a number turns the layout into Custom. OK is disabled, and
// the reason shown, while the layout cannot be printed or leaves no room for
// the code asked for. Starts from the stored choices.
class SheetDialog final : public QDialog
{
    Q_OBJECT

public:
    // The items (names[i] for texts[i], or no names) and the request their
    // codes are made with, for the preview.
    SheetDialog(const QStringList& texts, const QStringList& names,
                const encoder::EncodeRequest& request, QWidget* parent = nullptr);

    // The choices as the controls hold them.
    SheetOptions options() const;

    // The size of the preview, in pixels; the page is scaled into it.
    static constexpr int kPreviewWidth = 300;
    static constexpr int kPreviewHeight = 390;

private:
    // Shows the choices of a set of options in the controls.
    void showOptions(const SheetOptions& options);
    // Fills the layout list with the presets of the page chosen, and Custom.
    void listLayouts();
    // Puts a preset's numbers into the number fields, or Custom's as they are.
    void layoutChosen();
    void pageChosen();
    void numberEdited();
    // Shows the reason the choices cannot be used, and the preview.
    void refresh();

    QStringList m_texts;
    QStringList m_names;
    encoder::EncodeRequest m_request;
    bool m_filling = false; // the number fields are being set, not edited

    QComboBox* m_page = nullptr;
    QComboBox* m_layout = nullptr;
    QSpinBox* m_columns = nullptr;
    QSpinBox* m_rows = nullptr;
    QDoubleSpinBox* m_labelWidth = nullptr;
    QDoubleSpinBox* m_labelHeight = nullptr;
    QDoubleSpinBox* m_marginLeft = nullptr;
    QDoubleSpinBox* m_marginTop = nullptr;
    QDoubleSpinBox* m_gapX = nullptr;
    QDoubleSpinBox* m_gapY = nullptr;
    QDoubleSpinBox* m_codeSide = nullptr;
    QComboBox* m_caption = nullptr;
    QDoubleSpinBox* m_captionPoints = nullptr;
    QComboBox* m_longCaption = nullptr;
    QCheckBox* m_cutGuides = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace sheet
