#include "pipeline/ItemImage.h"

#include "pipeline/FileNameRule.h"
#include "verify/Stress.h"

#include "encoder/failure.h"
#include "encoder/image.h"
#include "encoder/modes.h"
#include "encoder/values.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>

namespace batch {

namespace {

QString tooLongReason()
{
    return QStringLiteral("The text is longer than any QR code can hold (more than %1 bytes).")
        .arg(QLocale(QLocale::English).toString(encoder::kMaxTextBytes));
}

// Why a text (UTF-8, as the program's argument arrives) is not handed to the
// encoder here, or the empty text when it is. A text the window could not hand
// to the encoder program is not made here either, so that both make the same
// images; no program is started here, so the reason names none.
QString refusedBeforeEncoding(const std::string& text)
{
    // No symbol holds more bytes. A reader may have kept only the text's
    // start, so the reason names no length.
    if (text.size() > std::size_t(encoder::kMaxTextBytes))
        return tooLongReason();
    // The window cuts such a text short where it hands it over: neither makes it.
    if (text.find('\0') != std::string::npos)
        return QStringLiteral("The text holds a NUL character, which cannot be encoded.");
    return QString();
}

// Runs make, giving the encoder's refusal in its own words, as the QRCode
// program gives them after "QRCode: "; the empty text when it refused nothing.
template <typename Make>
QString encoderRefusal(Make make)
{
    try {
        make();
    } catch (const encoder::Failure& failure) {
        return QString::fromStdString(failure.what());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("out of memory");
    }
    return QString();
}

// Runs make on the request for the text, giving the encoder's refusal as the
// reason, unless the text is refused before it is handed to the encoder.
template <typename Result, typename Make>
Result madeInProcess(const encoder::EncodeRequest& options, const QString& itemText, Make make)
{
    Result result;
    encoder::EncodeRequest request = options;
    request.text = itemText.toStdString();
    result.reason = refusedBeforeEncoding(request.text);
    if (!result.reason.isEmpty())
        return result;
    if (const QString refusal = encoderRefusal([&] { make(request, result); }); !refusal.isEmpty())
        result.reason = refusal;
    return result;
}

// The caption's band under the image, or the reason it does not fit.
captions::CaptionBandResult bandUnder(const encoder::SymbolImage& image,
                                      const encoder::EncodeRequest& request,
                                      const ItemCaption& caption)
{
    if (caption.text.isEmpty())
        return {};
    return captions::captionBand(caption.text, caption.points, request.dpi, image.side(),
                                 image.codeWidth(), request.format != encoder::Format::Svg);
}

} // namespace

ItemCaption captionFor(const ImageOptions& options, const QString& itemText,
                       const QString& itemName, qsizetype position)
{
    ItemCaption caption;
    caption.points = options.captionPoints;
    if (options.caption == captions::Caption::Text)
        caption.text = itemText;
    else if (options.caption == captions::Caption::Name)
        caption.text = fileNameFor(itemText, itemName, position);
    return caption;
}

QString encodingWordFor(const QString& datatype, const QString& previousWord)
{
    for (const encoder::ModeInfo& mode : encoder::encodingModes()) {
        if (mode.label && datatype == QLatin1String(mode.label))
            return QLatin1String(mode.word);
    }
    return previousWord;
}

encoder::EncodeRequest encoderRequestFor(const ImageOptions& options)
{
    encoder::EncodeRequest request;
    request.mode = encoder::parseMode(options.encodingWord.toStdString());
    request.minVersion = encoder::parseVersion(options.version.toStdString());
    request.level = encoder::parseLevel(options.correctionLevel.toStdString());
    request.moduleSize = encoder::parseModuleSize(options.moduleSize.toStdString());
    request.format = options.format;
    if (options.dpi != 0)
        request.dpi = encoder::parseDpi(std::to_string(options.dpi));
    request.quietZone = encoder::parseQuietZone(std::to_string(options.quietZone));
    request.colours = options.colours;
    request.eci = options.eci;
    encoder::checkColours(request);
    request.logoPercent = encoder::parseLogoPercent(std::to_string(options.logoPercent));
    request.logo = options.logo;
    if (!options.codeMm.isEmpty()) {
        request.codeMicrometres = encoder::parseCodeWidth(options.codeMm.toStdString());
        // The smallest version has the largest modules; each item's own version is
        // sized again when its image is made.
        encoder::printModuleSize(request, encoder::symbolModules(request.minVersion));
        return request;
    }
    encoder::checkImageWidth(encoder::symbolModules(request.minVersion), request.moduleSize,
                             request.quietZone);
    return request;
}

encoder::EncodeRequest sheetRequestFor(ImageOptions options)
{
    options.format = options::ImageFormat::Png;
    return encoderRequestFor(options);
}

ItemImage makeItemImage(const encoder::EncodeRequest& options, const QString& itemText,
                        const ItemCaption& caption)
{
    ItemImage result;
    encoder::EncodeRequest request = options;
    request.text = itemText.toStdString();
    result.reason = refusedBeforeEncoding(request.text);
    // The encoder refuses a text too long for any symbol at once, unencoded:
    // its words are kept for it too. A text with a NUL never reaches it.
    std::optional<encoder::SymbolImage> symbol;
    if (result.reason.isEmpty() || request.text.find('\0') == std::string::npos)
        result.refusal = encoderRefusal([&] { symbol.emplace(request); });
    if (!result.reason.isEmpty())
        return result;
    if (!symbol) {
        result.reason = result.refusal;
        return result;
    }
    const QString failure = encoderRefusal([&] {
        const captions::CaptionBandResult band = bandUnder(*symbol, request, caption);
        if (!band.reason.isEmpty()) {
            result.reason = band.reason;
            return;
        }
        const std::vector<unsigned char> image = symbol->draw(band.band);
        result.bytes =
            QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()));
    });
    if (!failure.isEmpty())
        result.reason = failure;
    return result;
}

ItemBand makeItemBand(const encoder::EncodeRequest& options, const QString& itemText,
                      const ItemCaption& caption)
{
    if (caption.text.isEmpty())
        return {};
    struct Made
    {
        ItemBand band;
        QString reason; // the encoder's refusal, which the encoder program gives itself
    };
    Made made = madeInProcess<Made>(
        options, itemText, [&caption](const encoder::EncodeRequest& request, Made& result) {
            captions::CaptionBandResult band =
                bandUnder(encoder::SymbolImage(request), request, caption);
            result.band = {std::move(band.band), band.reason};
        });
    return std::move(made.band);
}

ItemModules makeItemModules(const encoder::EncodeRequest& options, const QString& itemText)
{
    return madeInProcess<ItemModules>(
        options, itemText, [](const encoder::EncodeRequest& request, ItemModules& result) {
            result.modules = encoder::makeModules(request);
        });
}

namespace {

// The clean check's message, then the stress levels. A JPEG or PNG image's levels are
// drawn from the pixels the clean check read (`picture`); an SVG image's from its bytes,
// given when the clean check passed (read from a file only then), drawn as the check first
// draws it.
QString checked(const QString& itemText, const verify::ReadBack& result,
                const verify::GrayPicture& picture, const std::function<QByteArray()>& bytes,
                options::ImageFormat format, bool* reversed, int stressLevel, int* margin)
{
    if (reversed)
        *reversed = result.reversed;
    const QString message = verify::readBackMessage(itemText, result);
    const int tried = margin ? verify::kMaxStressLevel : stressLevel;
    if (!message.isEmpty() || tried <= 0) {
        if (margin)
            *margin = message.isEmpty() ? 0 : -1;
        return message;
    }
    const verify::StressRead read =
        picture.isValid()
            ? verify::readStressedAfter(picture, result, itemText.toUtf8(), tried)
            : verify::readStressed(verify::checkedPicture(bytes(), format), itemText.toUtf8(),
                                   tried);
    // The clean check passed; a picture whose own clean reading fails (an SVG image the
    // check had to draw again larger) counts as failing the first level.
    const int reached = std::max(read.margin, 0);
    if (margin)
        *margin = reached;
    return reached < stressLevel ? verify::stressMessage(itemText, reached + 1) : QString();
}

// Whether the check goes on to the stress levels, and so keeps the pixels it read.
bool stressed(int stressLevel, const int* margin)
{
    return stressLevel > 0 || margin;
}

} // namespace

bool styledCode(const ImageOptions& options)
{
    return !options.colours.plain() || options.hasLogo() || !options.logoFile.isEmpty();
}

int requiredStressLevel(const ImageOptions& options)
{
    if (options.stress != options::kStressDefault)
        return options.stress;
    return styledCode(options) ? 1 : 0;
}

QString checkItemImage(const QByteArray& image, options::ImageFormat format,
                       const QString& itemText, bool* reversed, int stressLevel, int* margin)
{
    verify::GrayPicture picture;
    const verify::ReadBack result = verify::readBackBytes(
        image, format, itemText.toUtf8(), stressed(stressLevel, margin) ? &picture : nullptr);
    return checked(
        itemText, result, picture, [&image] { return image; }, format, reversed, stressLevel,
        margin);
}

QString checkItemFile(const QString& imageFile, options::ImageFormat format,
                      const QString& itemText, bool* reversed, int stressLevel, int* margin)
{
    verify::GrayPicture picture;
    const verify::ReadBack result = verify::readBack(
        imageFile, format, itemText.toUtf8(), stressed(stressLevel, margin) ? &picture : nullptr);
    return checked(
        itemText, result, picture,
        [&imageFile] {
            QFile file(imageFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        },
        format, reversed, stressLevel, margin);
}

QString readReversedNote()
{
    return QStringLiteral("read back reversed (light modules on a dark background), as only "
                          "readers that try reversed codes read it");
}

} // namespace batch
