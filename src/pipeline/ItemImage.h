#pragma once

#include "pipeline/OutputOptions.h"
#include "verify/ReadBack.h"

#include "encoder/image.h"
#include "encoder/logo.h"
#include "encoder/request.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace batch {

// What every item of a run is made with: the window's four encoding options as
// the texts the encoder takes, and the output choices.
struct ImageOptions
{
    QString encodingWord = QStringLiteral("Byte"); // "Byte", "AlphaNumeric", "Numeric", "" (mixed)
    QString version = QStringLiteral("7");
    QString correctionLevel = QStringLiteral("M");
    QString moduleSize = QStringLiteral("4"); // as typed
    options::ImageFormat format = options::ImageFormat::Jpeg;
    int dpi = 0; // 0: none stated
    // The code's width in millimetres at dpi, as typed; empty: sized by moduleSize.
    QString codeMm = {};
    int quietZone = encoder::kQuietZoneModules;
    // The caption inside each image, and its size in points.
    captions::Caption caption = captions::Caption::None;
    int captionPoints = options::kDefaultCaptionPoints;
    encoder::Colours colours = {}; // black on white unless chosen
    encoder::Eci eci = encoder::Eci::None; // the character-set marker
    // The logo in the centre of each code: its file as chosen (empty: none),
    // its size in percent, and its picture, read once for the run
    // (logos::loadLogoFile); nothing is drawn until the picture is read.
    QString logoFile = {};
    int logoPercent = encoder::kDefaultLogoPercent;
    std::shared_ptr<const encoder::LogoPicture> logo = {};
    bool hasLogo() const { return logo != nullptr; }
    // The print-damage level every code must read at (verify/Stress.h), or
    // options::kStressDefault: see requiredStressLevel.
    int stress = options::kStressDefault;
};

// A styled code: colours other than black on an opaque white, or a logo. The one place that
// decides which codes must prove, by default, that they read under print damage.
bool styledCode(const ImageOptions& options);
// The stress level each code made with the options must read at: the level asked
// for, else 1 for a styled code and 0 (the clean check) for a plain one.
int requiredStressLevel(const ImageOptions& options);

// The caption under one item's image: its text (empty: none) and its size.
struct ItemCaption
{
    QString text;
    int points = options::kDefaultCaptionPoints;
};

// The caption the options give an item: its text, its file name (as the run
// names its image, before any collision suffix), or none.
ItemCaption captionFor(const ImageOptions& options, const QString& itemText,
                       const QString& itemName, qsizetype position);

// The encoder's word for the window's datatype text; a text that matches no
// row keeps the previous word.
QString encodingWordFor(const QString& datatype, const QString& previousWord);

// The encoder's request for the options, checked by the encoder's own value rules
// (the text is added per item). Throws encoder::Failure naming the value refused.
encoder::EncodeRequest encoderRequestFor(const ImageOptions& options);
// The same for codes drawn on a print sheet, which writes no image file: the
// image format plays no part, so a transparent background is taken whatever
// format the images would have.
encoder::EncodeRequest sheetRequestFor(ImageOptions options);

// One item's image made in process, or why there is none.
struct ItemImage
{
    QByteArray bytes;   // the image file's bytes; empty when the item failed
    QString reason;     // why there is no image
    // The encoder's refusal of the text or the options in its own words, as the
    // QRCode program gives them after "QRCode: " ("data: ..."); empty when the
    // symbol was made or the text was not handed to the encoder (a NUL in it).
    // The reason may word a refusal otherwise (a text too long for any symbol).
    QString refusal = {};
    bool made() const { return !bytes.isEmpty(); }
};

// Makes the image of one item text with the encoder library, exactly the bytes
// the QRCode program writes for the same text and options. A text that the
// window cannot hand to the encoder (a NUL, or longer than an argument) is
// refused with the window's reason. Safe to call from several threads at once.
// With a caption, the image grows by its band (CaptionLayout.h); a caption
// that does not fit fails the item with its reason.
ItemImage makeItemImage(const encoder::EncodeRequest& options, const QString& itemText,
                        const ItemCaption& caption = {});

// The caption band of the item's image exactly as makeItemImage draws it, for
// the encoder program's caption= file, or why the caption does not fit. An
// empty band and no reason when there is no caption, or when the encoder
// refuses the item (the encoder program then says why itself).
struct ItemBand
{
    encoder::CaptionBand band;
    QString reason;
};
ItemBand makeItemBand(const encoder::EncodeRequest& options, const QString& itemText,
                      const ItemCaption& caption);

// One item's symbol made in process for drawing it elsewhere (a print sheet),
// or why there is none: the same symbol, and the same refusals, as makeItemImage.
struct ItemModules
{
    encoder::Modules modules; // width 0 when the item failed
    QString reason;
    bool made() const { return modules.width > 0; }
};
ItemModules makeItemModules(const encoder::EncodeRequest& options, const QString& itemText);

// The read-back check of an image made in memory: empty when it reads back as the
// text, else the message saying what was found instead. An image whose quiet zone
// is narrower than readers need is read as it would sit on a light label: the
// reader pads it with its light background first. `reversed`, when given, is
// set when the image read back only with light and dark swapped.
// A code that reads back is then read under print damage up to `stressLevel`
// (verify/Stress.h); the first level it fails refuses it with stressMessage. With
// `margin`, every level is tried and the hardest one read is set there (-1 when the
// clean check failed).
QString checkItemImage(const QByteArray& image, options::ImageFormat format,
                       const QString& itemText, bool* reversed = nullptr, int stressLevel = 0,
                       int* margin = nullptr);
// The same check of an image file the encoder program wrote.
QString checkItemFile(const QString& imageFile, options::ImageFormat format,
                      const QString& itemText, bool* reversed = nullptr, int stressLevel = 0,
                      int* margin = nullptr);

// The note of a saved item that read back only reversed, for reports.
QString readReversedNote();

} // namespace batch
