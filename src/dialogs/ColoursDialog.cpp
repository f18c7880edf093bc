/*
 * Edits the colours and logo of a private copy of the run's options, and shows at once what each
 * change does. Every control writes its value into that copy and then calls update(), which
 * redraws the whole dialog from it: swatches, contrast line, logo problem, sample code and the
 * state of OK. The caller's options are never written; the accessors read the copy, which keeps
 * its edits after Cancel too, so the dialog's result has to be looked at before they are used.
 */
#include "dialogs/ColoursDialog.h"

#include "pipeline/LogoFile.h"
#include "platform/Platform.h"
#include "view/PreviewImage.h"

#include "encoder/failure.h"
#include "encoder/values.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace options {

namespace {

constexpr int kPictureSide = 180;

QColor qColour(encoder::Colour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

// A button showing a colour: a swatch and its "#rrggbb".
void showColour(QPushButton* button, encoder::Colour colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(qColour(colour));
    button->setIcon(QIcon(swatch));
    button->setText(QString::fromStdString(encoder::colourText(colour)));
}

// Turns a bare phrase into a sentence: "too pale" becomes "Too pale.". An empty text would give a
// lone full stop, so the callers test warnings and logo reasons for emptiness first.
QString sentence(const std::string& text)
{
    const QString line = QString::fromStdString(text);
    return line.left(1).toUpper() + line.mid(1) + u'.';
}

} // namespace

// `refused` must not be null; it is written on both ways out. A refusal takes the place of the
// warning, so the line never carries both.
QString coloursLine(const batch::ImageOptions& run, bool* refused)
{
    const encoder::Contrast contrast = encoder::symbolContrast(run.colours);
    QString line = QStringLiteral("Symbol contrast %1 % (grade %2)%3.")
                       .arg(int(contrast.percent))
                       .arg(QChar::fromLatin1(contrast.grade))
                       .arg(contrast.onWhite ? QStringLiteral(", judged on white") : QString());
    // Only the format and the colours are filled in; the rest of the request keeps its defaults,
    // so the verdict does not depend on the logo or the sample text.
    encoder::EncodeRequest request;
    request.format = run.format;
    request.colours = run.colours;
    *refused = false;
    try {
        encoder::checkColours(request);
    } catch (const encoder::Failure& failure) {
        *refused = true;
        return line + u' ' + sentence(failure.problem());
    }
    if (const std::string warning = encoder::contrastWarning(run.colours); !warning.empty())
        line += QStringLiteral(" Warning: ") + sentence(warning);
    return line;
}

// The controls get their starting values before any signal is connected. Otherwise setChecked or
// setValue could call update() while the labels and the OK button it uses do not exist yet.
ColoursDialog::ColoursDialog(const batch::ImageOptions& run, const QString& sample, QWidget* parent)
    : QDialog(parent), m_run(run), m_sample(sample)
{
    setObjectName(QStringLiteral("ColoursDialog"));
    setWindowTitle(QStringLiteral("Design"));

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_foreground = new QPushButton(this);
    m_foreground->setObjectName(QStringLiteral("ForegroundButton"));
    form->addRow(QStringLiteral("&Modules:"), m_foreground);
    m_background = new QPushButton(this);
    m_background->setObjectName(QStringLiteral("BackgroundButton"));
    form->addRow(QStringLiteral("&Background:"), m_background);
    m_transparent = new QCheckBox(QStringLiteral("&Transparent background (PNG and SVG)"), this);
    m_transparent->setObjectName(QStringLiteral("TransparentBox"));
    m_transparent->setChecked(run.colours.transparent);
    form->addRow(QString(), m_transparent);

    // The logo: a file, chosen or cleared, and its size.
    auto* logoRow = new QHBoxLayout;
    m_logoFile = new QLineEdit(this);
    m_logoFile->setObjectName(QStringLiteral("LogoFileLine"));
    m_logoFile->setReadOnly(true);
    m_logoFile->setPlaceholderText(QStringLiteral("none"));
    logoRow->addWidget(m_logoFile, 1);
    m_chooseLogo = new QPushButton(QStringLiteral("C&hoose…"), this);
    m_chooseLogo->setObjectName(QStringLiteral("LogoChooseButton"));
    logoRow->addWidget(m_chooseLogo);
    m_clearLogo = new QPushButton(QStringLiteral("&None"), this);
    m_clearLogo->setObjectName(QStringLiteral("LogoClearButton"));
    logoRow->addWidget(m_clearLogo);
    form->addRow(QStringLiteral("&Logo:"), logoRow);
    m_logoSize = new QSpinBox(this);
    m_logoSize->setObjectName(QStringLiteral("LogoSizeBox"));
    m_logoSize->setRange(encoder::kMinLogoPercent, encoder::kMaxLogoPercent);
    m_logoSize->setSuffix(QStringLiteral(" % of the code's width"));
    m_logoSize->setValue(run.logoPercent);
    form->addRow(QStringLiteral("Logo &size:"), m_logoSize);
    layout->addLayout(form);

    m_logoProblem = new QLabel(this);
    m_logoProblem->setObjectName(QStringLiteral("LogoProblem"));
    // Plain text, so that a "<" in a reason is shown as it is and not taken for markup.
    m_logoProblem->setTextFormat(Qt::PlainText);
    m_logoProblem->setWordWrap(true);
    layout->addWidget(m_logoProblem);

    m_contrast = new QLabel(this);
    m_contrast->setObjectName(QStringLiteral("ContrastLine"));
    m_contrast->setTextFormat(Qt::PlainText);
    m_contrast->setWordWrap(true);
    // A wrapping label can become very narrow; about 52 letters' width keeps the line readable.
    m_contrast->setMinimumWidth(fontMetrics().horizontalAdvance(u'x') * 52);
    layout->addWidget(m_contrast);

    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("ColoursPreview"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setWordWrap(true);
    m_picture->setMinimumSize(kPictureSide, kPictureSide);
    layout->addWidget(m_picture);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // pick receives a reference to the colour inside m_run, so it changes the copy directly and
    // one method serves both buttons.
    connect(m_foreground, &QPushButton::clicked, this,
            [this] { pick(m_run.colours.foreground, QStringLiteral("Colour of the Modules")); });
    connect(m_background, &QPushButton::clicked, this,
            [this] { pick(m_run.colours.background, QStringLiteral("Background Colour")); });
    connect(m_transparent, &QCheckBox::toggled, this, [this](bool on) {
        m_run.colours.transparent = on;
        update();
    });
    connect(m_chooseLogo, &QPushButton::clicked, this, &ColoursDialog::chooseLogo);
    connect(m_clearLogo, &QPushButton::clicked, this, [this] { setLogo(QString()); });
    connect(m_logoSize, qOverload<int>(&QSpinBox::valueChanged), this, [this](int percent) {
        m_run.logoPercent = percent;
        update();
    });
    // The file is read here only when the options name a logo but carry no picture. If one is
    // already loaded, just its path is shown and m_logoReason stays empty, so the logo does not
    // hold back OK.
    if (!run.logoFile.isEmpty() && !run.logo)
        setLogo(run.logoFile);
    else
        m_logoFile->setText(run.logoFile);
    update();
}

void ColoursDialog::chooseLogo()
{
    const QString file = platform().openFileName(
        this, QStringLiteral("Choose a Logo"),
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.svg);;All files (*)"), QString());
    // Cancelling the file dialog keeps the present logo; only the None button hands setLogo an
    // empty name.
    if (!file.isEmpty())
        setLogo(file);
}

// Reads the logo as a run reads it, so that what the dialog takes a run can draw.
void ColoursDialog::setLogo(const QString& file)
{
    m_run.logoFile = file;
    // The old picture and reason go first, so that clearing the logo leaves neither behind. A file
    // that fails to load still keeps its name in m_run: it stays visible beside its problem, and
    // the reason holds OK back until another file or none is chosen.
    m_run.logo.reset();
    m_logoReason.clear();
    if (!file.isEmpty()) {
        const logos::LoadedLogo loaded = logos::loadLogoFile(file);
        m_run.logo = loaded.picture;
        m_logoReason = loaded.problem;
    }
    m_logoFile->setText(file);
    update();
}

// `colour` is one of the colours in m_run and is assigned only after the picker was accepted, so
// cancelling leaves it as it was.
void ColoursDialog::pick(encoder::Colour& colour, const QString& title)
{
    QColorDialog picker(qColour(colour), this);
    picker.setObjectName(QStringLiteral("ColourPicker"));
    picker.setWindowTitle(title);
    if (!platform().runDialog(picker))
        return;
    // The picker may hold its colour in another model such as HSV. After toRgb each channel lies
    // in 0 to 255 and fits an unsigned char; any alpha is dropped.
    const QColor chosen = picker.currentColor().toRgb();
    colour = encoder::Colour{static_cast<unsigned char>(chosen.red()),
                             static_cast<unsigned char>(chosen.green()),
                             static_cast<unsigned char>(chosen.blue())};
    update();
}

// Hides QWidget::update(), so an unqualified call in this class rebuilds the contents and does not
// merely ask for a repaint. It sets no value that would signal back, so it cannot call itself
// again.
void ColoursDialog::update()
{
    showColour(m_foreground, m_run.colours.foreground);
    showColour(m_background, m_run.colours.background);
    // A transparent background only disables the button; the colour is kept and returns when the
    // box is cleared.
    m_background->setEnabled(!m_run.colours.transparent);
    bool refused = false;
    m_contrast->setText(coloursLine(m_run, &refused));
    m_logoProblem->setText(m_logoReason.isEmpty() ? QString() : sentence(m_logoReason.toStdString()));
    m_logoProblem->setVisible(!m_logoReason.isEmpty());
    m_clearLogo->setEnabled(!m_run.logoFile.isEmpty());
    m_logoSize->setEnabled(!m_run.logoFile.isEmpty());
    // Both conditions are needed: colours the encoder accepts do not make up for an unreadable
    // logo, nor the other way round.
    m_ok->setEnabled(!refused && m_logoReason.isEmpty());

    // Made directly on this thread, so the dialog waits for it at every change.
    const preview::Preview shown = preview::makePreview(m_run, m_sample);
    if (shown.made()) {
        // Fast scaling takes the nearest pixel and so leaves module edges hard instead of blurring
        // them to grey.
        m_picture->setPixmap(QPixmap::fromImage(shown.picture.scaled(
            kPictureSide, kPictureSide, Qt::KeepAspectRatio, Qt::FastTransformation)));
    } else {
        m_picture->setPixmap(QPixmap());
        m_picture->setText(shown.reason);
    }
}

} // namespace options
