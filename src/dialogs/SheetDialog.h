#pragma once

#include "sheet/SheetPlan.h"

#include "encoder/request.h"

#include <QDialog>
#include <QSize>
#include <QStringList>

#include <future>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace sheet {

// Print Sheet: the page, the label layout (a preset of the page, a label
// product of the page found by the search box's words, or Custom with its
// numbers), the label the first code goes on and each code's copies, the
// code's side, the caption and the cut guides, with a preview of the first
// page of the items. Choosing a preset fills in its
// numbers; editing a number turns the layout into Custom. OK is disabled, and
// the reason shown, while the layout cannot be printed or leaves no room for
// the code asked for, and while any item cannot be placed on it (with what to
// change in the main window). Every item's symbol is made once, on threads of
// their own, when the dialog opens: OK waits for that check. The number of
// pages shows beside the layout; the preview scrolls, drawn large enough for
// its captions to be read, or the whole page. Starts from the stored choices.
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

    ~SheetDialog() override;

    // Every item's symbol has been made, and OK follows what was found.
    bool itemsChecked() const { return m_survey.has_value(); }

    // The size of the preview's view, in pixels.
    static constexpr int kPreviewWidth = 460;
    static constexpr int kPreviewHeight = 560;
    // The height a caption's letters are drawn at in the preview, at least, in pixels.
    static constexpr double kReadableCaptionPixels = 12;

    // The scale of the preview, in pixels to the millimetre: the whole page
    // in a view of that size, or else the page's width at least, and large
    // enough that a caption of the size chosen is drawn kReadableCaptionPixels high.
    static double previewPixelsPerMm(const SheetOptions& options, QSize view, bool wholePage);

private:
    // Shows the choices of a set of options in the controls.
    void showOptions(const SheetOptions& options);
    // Fills the layout list with the presets of the page chosen, and Custom.
    void listLayouts();
    // Puts a preset's numbers into the number fields, or Custom's as they are.
    void layoutChosen();
    void pageChosen();
    void numberEdited();
    // Shows the reason the choices cannot be used, the page count and the preview.
    void refresh();
    // Takes the items' check once it is done.
    void surveyDone();
    // Why the items cannot be placed with codes of side mm, with what to change;
    // with a print size, why they cannot be placed in labels of that room.
    QString itemsProblem(const SheetOptions& chosen, double side) const;
    // The first label a code may start at is one of the layout's.
    void limitStartAt(const LabelLayout& layout);

    QStringList m_texts;
    QStringList m_names;
    encoder::EncodeRequest m_request;
    bool m_filling = false; // the number fields are being set, not edited
    SheetProgress m_surveyStop; // asks the check to stop when the dialog goes
    std::future<ItemSurvey> m_pending;
    std::optional<ItemSurvey> m_survey;
    QString m_surveyFailure; // why the items could not be checked
    QTimer* m_surveyWatch = nullptr;
    SheetOptions m_stored; // the quiet zone and print size come from here

    QLineEdit* m_search = nullptr;
    QSpinBox* m_startAt = nullptr;
    QSpinBox* m_copies = nullptr;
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
    QCheckBox* m_wholePage = nullptr;
    QLabel* m_pages = nullptr;
    QScrollArea* m_previewArea = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace sheet
