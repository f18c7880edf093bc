// Draws the four help pictures that the "?" buttons open, into the folder given
// as the only argument:
//   datatype.png, version.png, error correction.png, module size.png
// Each explains its option in plain words, with real QR symbols drawn to scale
// (one module = a whole number of pixels, the quiet zone of 4 modules around).
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QTextDocument>

#include <qrencode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Page measures are in pixels. With the margins taken off, 920 remain for content.
constexpr int kPageWidth = 1000;
constexpr int kMargin = 40;
// The help texts state this number in words ("a white margin of 4 modules", "%1 + 4 + 4"), so they
// must change with it.
constexpr int kQuietZone = 4; // modules of white around every symbol
constexpr int kColumnGap = 40;
const QString kFontFamily = QStringLiteral("Liberation Sans");
// The headings repeat this colour as #1a4a80 in their HTML; keep the two equal.
const QColor kAccent(0x1a, 0x4a, 0x80);

// Being noreturn, it can end a branch without a return value. It exits at once, so pictures saved
// before the failure stay in the folder.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "make_help_pictures: %s\n", qPrintable(what));
    std::exit(1);
}

// ---------------------------------------------------------------- symbols

struct CodeDeleter
{
    void operator()(QRcode* code) const { QRcode_free(code); }
};
using Code = std::shared_ptr<QRcode>;

// The text in one mode, in the smallest version from minVersion up that holds
// it, the way the encoder treats the version it is given. Null when no version
// holds the text.
Code tryEncode(const QByteArray& text, QRencodeMode mode, int minVersion, QRecLevel level)
{
    // The unique_ptr frees the input on each way out; the QRcode returned does not depend on it.
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(minVersion, level),
                                                            &QRinput_free);
    if (!input)
        fail(QStringLiteral("out of memory"));
    // Refused when the data does not suit the mode, such as a letter in QR_MODE_NUM.
    if (QRinput_append(input.get(), mode, int(text.size()),
                       reinterpret_cast<const unsigned char*>(text.constData())) != 0)
        return nullptr;
    // The library raises the version when the text is too long for minVersion, so a caller that
    // cares must look at code->version. Null comes back when even version 40 is too small.
    return Code(QRcode_encodeInput(input.get()), CodeDeleter());
}

// For texts that must work: it ends the program instead of returning null, so callers use the
// result without a test.
Code encode(const QByteArray& text, QRencodeMode mode, int minVersion, QRecLevel level)
{
    Code code = tryEncode(text, mode, minVersion, level);
    if (!code)
        fail(QStringLiteral("cannot encode \"%1\"").arg(QString::fromUtf8(text)));
    return code;
}

// How many characters of a mode one version holds at one level.
int capacity(QRencodeMode mode, int version, QRecLevel level)
{
    // One repeated character is enough, as the characters of a mode take equal room. It must
    // belong to the mode and to no denser one where that matters for the reader: a digit, a
    // capital, a small letter.
    const char sample = mode == QR_MODE_NUM ? '1' : mode == QR_MODE_AN ? 'A' : 'a';
    auto fits = [&](int n) {
        const Code code = tryEncode(QByteArray(n, sample), mode, version, level);
        // A code alone proves nothing, because tryEncode moves on to a larger version when n
        // characters are too many. They fit when the version stayed as asked.
        return code && code->version == version;
    };
    // Halves the range while low fits and high does not. For bytes in version 7 at level M, the
    // middles 4000, 2000, 1000, 500, 250 and 125 are too long and 63 fits; the search closes in
    // until low is 122 and high 123. About 13 encodings settle one number.
    int low = 1;     // fits
    int high = 8000; // does not fit: more than version 40 holds in any mode
    if (!fits(low))
        fail(QStringLiteral("version %1 holds nothing").arg(version));
    while (high - low > 1) {
        // The conditional picks the variable itself, so the assignment moves low when middle fits
        // and high when it does not.
        const int middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    return low;
}

int modulesAcross(int version)
{
    // Version 2 gives 25 and version 40 gives 177.
    return 17 + 4 * version;
}

int imageSide(const Code& code, int moduleSize)
{
    // The side of the whole picture in pixels, white margin included: version 2 at module size 4
    // gives (25 + 8) * 4 = 132. Layout and drawing both rely on it, so they agree on the space a
    // symbol takes.
    return (code->width + 2 * kQuietZone) * moduleSize;
}

QString number(int n)
{
    return QString::number(n);
}

QString times(int a, int b)
{
    // Non-breaking blanks keep "25 × 25" on one line.
    return number(a) + QStringLiteral("\u00a0×\u00a0") + number(b);
}

// ------------------------------------------------------------------- page

const QString kIntroduction = QStringLiteral(
    "A <b>QR code</b> is a square pattern of small black and white squares, called "
    "<b>modules</b>, that a phone camera or a scanner reads back as text. The program makes one "
    "QR code picture for every text of your list, and this option is the same for all of them.");

// One example symbol as the encoder would draw it, with a caption below.
struct Example
{
    // Must not be null: measuring and painting both read it directly. Being shared, the same
    // symbol can stand in several examples without another encoding.
    Code code;
    int moduleSize = 4;
    QString caption; // rich text
    // Something drawn over the symbol after it, in the symbol image's coordinates.
    std::function<void(QPainter&, int side)> overlay;
};

// A page that grows downwards: the title and the introduction, then every
// block below the one before; the picture is cut to its used height when saved.
class Page
{
public:
    // Opens the painter on a canvas 6000 pixels high, the most a page may use: what is drawn lower
    // is clipped. Title, rule and introduction are placed here, so each page begins alike and m_y
    // already points below them.
    explicit Page(const QString& title)
        : m_image(kPageWidth, 6000, QImage::Format_RGB32), m_painter(&m_image)
    {
        // A new QImage holds undefined pixels until it is filled.
        m_image.fill(Qt::white);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        m_y = kMargin;
        QFont font(kFontFamily);
        font.setPixelSize(34);
        font.setBold(true);
        m_painter.setFont(font);
        m_painter.setPen(kAccent);
        const QRect box(kMargin, m_y, textWidth(), QFontMetrics(font).height());
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, title);
        m_y += box.height() + 8;
        m_painter.fillRect(QRect(kMargin, m_y, textWidth(), 3), kAccent);
        m_y += 3 + 18;
        text(kIntroduction);
    }

    static int textWidth() { return kPageWidth - 2 * kMargin; }

    // A paragraph of rich text across the page.
    void text(const QString& html, int spaceAfter = 14)
    {
        // drawHtml leaves m_y alone and reports the height it used; the caller moves m_y. That
        // lets the blocks below place several texts from one top edge and move down once.
        m_y += drawHtml(html, QPoint(kMargin, m_y), textWidth()) + spaceAfter;
    }

    // The title goes into the HTML as it is, so a character such as & or < must be written
    // escaped.
    void heading(const QString& title)
    {
        m_y += 8;
        text(QStringLiteral("<span style='font-size:22px; font-weight:bold; color:#1a4a80'>") +
                 title + QStringLiteral("</span>"),
             8);
    }

    // Example symbols side by side on one baseline, centred, captions below.
    void row(const QList<Example>& examples, int captionWidth = 180)
    {
        // The first pass measures, since the common baseline needs the tallest symbol and the
        // centring needs the total width. Versions 2, 7 and 15 at module size 4 have sides 132,
        // 212 and 340; with captions 180 wide the columns are 180, 212 and 340.
        int tallest = 0;
        int total = 0;
        QList<int> columns;
        for (const Example& e : examples) {
            const int side = imageSide(e.code, e.moduleSize);
            tallest = std::max(tallest, side);
            columns.append(std::max(side, captionWidth));
            total += columns.last();
        }
        total += kColumnGap * int(examples.size() - 1);
        // Stops the program instead of letting a row run over the margins. Five columns of 180
        // with their four gaps need 1060 pixels and would end here.
        if (total > textWidth())
            fail(QStringLiteral("a row of examples is wider than the page"));
        // For those three versions the total is 732 + 80 = 812, so the row starts at 40 + (920 -
        // 812) / 2 = 94.
        int x = kMargin + (textWidth() - total) / 2;
        int captionsHeight = 0;
        for (qsizetype i = 0; i < examples.size(); ++i) {
            const Example& e = examples[i];
            const int side = imageSide(e.code, e.moduleSize);
            // Centres the symbol in its column and sets its lower edge at m_y + tallest. Beside a
            // symbol of 340, one of 132 starts 208 lower.
            const QPoint at(x + (columns[i] - side) / 2, m_y + tallest - side);
            drawSymbol(at, e);
            const int height = drawHtml(QStringLiteral("<div align='center'>") + e.caption +
                                            QStringLiteral("</div>"),
                                        QPoint(x, m_y + tallest + 10), columns[i], 15);
            // Captions wrap to different heights; the next block has to clear the longest.
            captionsHeight = std::max(captionsHeight, height);
            x += columns[i] + kColumnGap;
        }
        m_y += tallest + 10 + captionsHeight + 22;
    }

    // One example symbol at the left with its explanation beside it.
    void symbolWithText(const Example& example, const QString& html)
    {
        const int side = imageSide(example.code, example.moduleSize);
        // A symbol wider than this would begin left of the page margin and reach towards the text,
        // so examples used here must stay within 200 pixels. Version 2 at module size 4 takes 132
        // and is set in by 34.
        const int left = 200; // room for the largest example of this kind
        drawSymbol(QPoint(kMargin + (left - side) / 2, m_y), example);
        const int height =
            drawHtml(html, QPoint(kMargin + left + 30, m_y), textWidth() - left - 30);
        // Either the symbol or its text may be the taller one.
        m_y += std::max(side, height) + 26;
    }

    // A magnified corner of an example image: every pixel as a block, grey
    // lines between the pixels and red lines around each module.
    void closeUp(const Example& example, int firstModule, int modules, int zoom,
                 const QString& html)
    {
        // firstModule counts from the edge of the picture, not of the code, so the quiet zone is
        // included: 2 with 9 modules shows two white modules and then the seven of the corner
        // pattern.
        const int m = example.moduleSize;
        const int side = imageSide(example.code, m);
        QImage symbol(side, side, QImage::Format_RGB32);
        {
            // The example is painted at its true size into an image of its own, without overlay or
            // frame. The inner block ends the painter before the image is copied.
            symbol.fill(Qt::white);
            QPainter p(&symbol);
            paintModules(p, QPoint(0, 0), example);
        }
        const int pixels = modules * m;
        const QImage part = symbol.copy(firstModule * m, firstModule * m, pixels, pixels);
        // With 9 modules of 4 pixels and zoom 7, 36 pixels become a square of 252.
        const QRect area(kMargin + 20, m_y, pixels * zoom, pixels * zoom);
        // The fast transformation takes the nearest pixel, and zoom is a whole number, so each
        // pixel turns into a sharp block. Smoothing would blur the edges the picture is meant to
        // show.
        m_painter.drawImage(
            area, part.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        m_painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
        for (int i = 1; i < pixels; ++i) {
            // Module borders are left to the red lines that follow.
            if (i % m == 0)
                continue;
            const int offset = i * zoom;
            m_painter.drawLine(area.left() + offset, area.top(), area.left() + offset,
                               area.bottom());
            m_painter.drawLine(area.left(), area.top() + offset, area.right(), area.top() + offset);
        }
        m_painter.setPen(QPen(QColor(0xd0, 0x20, 0x20), 2));
        // Runs up to and including modules, to close the last border. The ends use left + width
        // and top + height because QRect's right() and bottom() lie one pixel short of that.
        for (int i = 0; i <= modules; ++i) {
            const int offset = i * m * zoom;
            m_painter.drawLine(area.left() + offset, area.top(), area.left() + offset,
                               area.top() + area.height());
            m_painter.drawLine(area.left(), area.top() + offset, area.left() + area.width(),
                               area.top() + offset);
        }
        // The text takes what remains of the page: for a square of 252 it starts at 351 and is 609
        // wide.
        const int textLeft = area.right() + 40;
        const int height = drawHtml(html, QPoint(textLeft, m_y), kPageWidth - kMargin - textLeft);
        m_y += std::max(area.height(), height) + 26;
    }

    // Ends the page: the painter is closed first so that the image is complete when copied, and
    // nothing can be drawn on the page afterwards.
    void save(const QString& path)
    {
        m_painter.end();
        // Subtracts the 14 pixels that text() leaves after a paragraph, so the lower margin equals
        // kMargin. A page that ends with row(), which leaves 22, gets 8 more.
        QImage used = m_image.copy(0, 0, kPageWidth, m_y + kMargin - 14);
        used.setDotsPerMeterX(3780); // 96 dots per inch
        used.setDotsPerMeterY(3780);
        // The folder is not created: a missing one, like one that cannot be written to, ends the
        // program here.
        if (!used.save(path, "PNG"))
            fail(QStringLiteral("cannot write %1").arg(path));
    }

private:
    // Draws rich text wrapped to the width, with its top left corner at the given point, and
    // returns its height in whole pixels. Sizes are in pixels, so the layout does not depend on
    // the screen's resolution.
    int drawHtml(const QString& html, QPoint at, int width, int pixelSize = 18)
    {
        QTextDocument doc;
        QFont font(kFontFamily);
        font.setPixelSize(pixelSize);
        doc.setDefaultFont(font);
        // The document's own default margin would shift the text away from the given point and add
        // to the height.
        doc.setDocumentMargin(0);
        // Must be set before setHtml, since a default style sheet has no effect on content already
        // loaded.
        doc.setDefaultStyleSheet(QStringLiteral("body { color: #222222; }"));
        doc.setHtml(html);
        // Wrapping decides the height returned below, so the width is set before the size is read.
        doc.setTextWidth(width);
        // Keeps the shift to this text; without the restore each later drawing would be moved as
        // well.
        m_painter.save();
        m_painter.translate(at);
        doc.drawContents(&m_painter);
        m_painter.restore();
        return int(doc.size().height() + 0.5);
    }

    // Dark modules as whole pixel blocks, quiet zone included, no smoothing.
    static void paintModules(QPainter& p, QPoint at, const Example& e)
    {
        // Takes the painter as an argument because closeUp paints into a separate image. The white
        // square comes first and also makes the quiet zone; at module size 4 the first module of
        // the code then lies 16 pixels in from the left and top.
        const int m = e.moduleSize;
        const QRcode* code = e.code.get();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(at, QSize(imageSide(e.code, m), imageSide(e.code, m))), Qt::white);
        for (int y = 0; y < code->width; ++y)
            for (int x = 0; x < code->width; ++x)
                if (code->data[y * code->width + x] & 1)
                    p.fillRect(at.x() + (x + kQuietZone) * m, at.y() + (y + kQuietZone) * m, m, m,
                               Qt::black);
    }

    void drawSymbol(QPoint at, const Example& e)
    {
        const int side = imageSide(e.code, e.moduleSize);
        paintModules(m_painter, at, e);
        if (e.overlay) {
            // The overlay may change pen, brush and smoothing and draws from the symbol's own
            // corner; the restore undoes all of that before the frame is drawn.
            m_painter.save();
            m_painter.translate(at);
            e.overlay(m_painter, side);
            m_painter.restore();
        }
        // A thin frame just outside the image shows where its white margin ends.
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1));
        m_painter.setBrush(Qt::NoBrush);
        // A rectangle drawn with a pen of 1 covers one pixel more than its size, so starting one
        // pixel outside with side + 1 puts the line on the ring around the image and covers none
        // of it.
        m_painter.drawRect(QRect(at - QPoint(1, 1), QSize(side + 1, side + 1)));
    }

    // Declared before the painter, which is opened on it in the constructor and must be destroyed
    // first.
    QImage m_image;
    QPainter m_painter;
    // The top edge of the next block. Each public drawing method starts here and moves it below
    // what it drew.
    int m_y = 0;
};

QString levelName(QRecLevel level)
{
    switch (level) {
    case QR_ECLEVEL_L:
        return QStringLiteral("L");
    case QR_ECLEVEL_M:
        return QStringLiteral("M");
    case QR_ECLEVEL_Q:
        return QStringLiteral("Q");
    case QR_ECLEVEL_H:
        return QStringLiteral("H");
    }
    // Reached for a value outside the four levels; the switch has no default.
    return QString();
}

// ---------------------------------------------------------------- pictures

void drawDatatype(const QString& path)
{
    Page page(QStringLiteral("Datatype or Mode"));
    page.text(QStringLiteral(
        "The <b>datatype</b> (or <b>mode</b>) says which characters your texts may contain. "
        "The fewer different characters a mode allows, the more tightly it packs them, so the "
        "same code holds more of them. Choose the smallest mode that covers every character of "
        "your texts. A text with a character its mode cannot hold is not made into a picture: "
        "the program tells you which text could not be encoded. When in doubt, keep "
        "<b>Binary/byte</b>, which the program starts with."));

    struct Mode
    {
        QString name;
        QRencodeMode mode;
        QString holds;
        QByteArray example;
    };
    // The order matters: the sentence on the 60 digits takes the versions by index, 0 for byte, 1
    // for alphanumeric and 2 for numeric.
    const QList<Mode> modes = {
        {QStringLiteral("Binary/byte"), QR_MODE_8,
         QStringLiteral("Any character at all: small and capital letters, digits, blanks, "
                        "punctuation, accented letters and other scripts."),
         QByteArrayLiteral("Hello, World! #42")},
        {QStringLiteral("Alphanumeric"), QR_MODE_AN,
         QStringLiteral("Only the digits 0 to 9, the CAPITAL letters A to Z, the blank and the "
                        "nine signs <b>$&nbsp;&nbsp;%&nbsp;&nbsp;*&nbsp;&nbsp;+&nbsp;&nbsp;-"
                        "&nbsp;&nbsp;.&nbsp;&nbsp;/&nbsp;&nbsp;:</b> &nbsp;(no small "
                        "letters)."),
         QByteArrayLiteral("HELLO WORLD 42")},
        {QStringLiteral("Numeric only"), QR_MODE_NUM,
         QStringLiteral("Only the digits 0 to 9: no blanks, signs or points."),
         QByteArrayLiteral("0123456789")},
    };
    page.heading(QStringLiteral("The three modes"));
    page.text(QStringLiteral("Each code at the left holds the example of its mode, in version 2 "
                             "at level M and module size 4."));
    for (const Mode& m : modes) {
        // The text above promises version 2, so the examples must fit it at level M: 26 bytes, 38
        // alphanumeric characters or 63 digits. A longer one would be encoded in a larger version
        // without any message.
        Example e{encode(m.example, m.mode, 2, QR_ECLEVEL_M), 4, QString(), nullptr};
        // One arg call with four strings replaces the markers in a single pass. Chained calls
        // would search the inserted text again, and the holds texts contain a percent sign of
        // their own.
        page.symbolWithText(
            e, QStringLiteral("<span style='font-size:20px'><b>%1</b></span><br>%2<br>"
                              "Example: <b>%3</b><br>"
                              "Version 7 at level M holds up to %4 of these characters.")
                   .arg(m.name, m.holds, QString::fromLatin1(m.example).toHtmlEscaped(),
                        number(capacity(m.mode, 7, QR_ECLEVEL_M))));
    }

    // Sixty digits are chosen to tell the modes apart: at level M they fit version 2 as numbers,
    // need version 3 as alphanumeric and version 4 as bytes.
    const QByteArray digits =
        QByteArrayLiteral("123456789012345678901234567890123456789012345678901234567890");
    QList<Example> same;
    QStringList versions;
    for (const Mode& m : modes) {
        Code code = encode(digits, m.mode, 2, QR_ECLEVEL_M);
        // The versions are taken from the symbols made, so the sentence below follows the digits
        // if they are changed.
        versions.append(number(code->version));
        same.append({code, 4,
                     QStringLiteral("<b>%1</b><br>version %2<br>%3 modules")
                         .arg(m.name, number(code->version), times(code->width, code->width)),
                     nullptr});
    }
    page.heading(QStringLiteral("The same text in the three modes"));
    page.text(QStringLiteral(
                  "A text of 60 digits (1234567890 six times) fits all three modes. With version "
                  "2, level M and module "
                  "size 4 chosen, Numeric only holds it in version %1, Alphanumeric needs "
                  "version %2 and Binary/byte version %3: when a text does not fit the version "
                  "you chose, the next version that holds it is taken, and the picture grows.")
                  .arg(versions[2], versions[1], versions[0]));
    page.row(same);
    page.save(path);
}

void drawVersion(const QString& path)
{
    Page page(QStringLiteral("Version"));
    page.text(QStringLiteral(
        "The <b>version</b> sets the number of modules across the square. Version 1 is "
        "21 × 21 modules, and every next version adds 4 modules across and 4 down, up to "
        "version 40 with 177 × 177. The list offers versions 2 to 40; the program starts "
        "with <b>7</b>."));
    page.text(QStringLiteral(
        "A higher version holds more text, but it makes a bigger picture, or, printed at the "
        "same size, smaller modules that a camera must see more sharply. The version you "
        "choose is the <b>smallest</b> one used: a text too long for it gets the next version "
        "that holds it, so no text fails because of the version unless it is too long even "
        "for version 40."));

    // At 24 bytes it just fits version 2 at level M, which holds 26.
    const QByteArray text = QByteArrayLiteral("https://www.example.com/");
    QList<Example> row;
    for (int version : {2, 7, 15}) {
        Code code = encode(text, QR_MODE_8, version, QR_ECLEVEL_M);
        // encode may go above the version asked for; the heading and captions would then be
        // untrue, so the program stops.
        if (code->version != version)
            fail(QStringLiteral("the version example does not fit version %1").arg(version));
        row.append({code, 4,
                    QStringLiteral("<b>Version %1</b><br>%2 modules<br>holds up to %3 "
                                   "characters<br>in Binary/byte")
                        .arg(number(version), times(code->width, code->width),
                             number(capacity(QR_MODE_8, version, QR_ECLEVEL_M))),
                    nullptr});
    }
    page.heading(QStringLiteral("The same text in versions 2, 7 and 15"));
    page.text(
        QStringLiteral(
            "All three hold <b>%1</b>, at level M and module size 4, drawn to scale. The larger "
            "versions hold the same text; their extra room is taken up by filler and by more "
            "repair data.")
            .arg(QString::fromLatin1(text)));
    page.row(row);

    page.heading(QStringLiteral("How much text fits (at level M)"));
    // Gathered into one string and drawn by a single text() call, so that the columns of all rows
    // are laid out together.
    QString table = QStringLiteral(
        "<table cellspacing='0' cellpadding='5' border='1' style='border-color:#bbbbbb; "
        "border-style:solid'>"
        "<tr><th>Version</th><th>Modules across</th><th>Binary/byte</th>"
        "<th>Alphanumeric</th><th>Numeric only</th></tr>");
    // Each row runs three capacity searches, which makes this loop the bulk of the encoding work.
    // The modules across come from the formula and need no symbol.
    for (int version : {2, 5, 7, 10, 15, 20, 25, 30, 40}) {
        table += QStringLiteral("<tr><td align='center'>%1</td><td align='center'>%2</td>"
                                "<td align='center'>%3</td><td align='center'>%4</td>"
                                "<td align='center'>%5</td></tr>")
                     .arg(number(version), number(modulesAcross(version)),
                          number(capacity(QR_MODE_8, version, QR_ECLEVEL_M)),
                          number(capacity(QR_MODE_AN, version, QR_ECLEVEL_M)),
                          number(capacity(QR_MODE_NUM, version, QR_ECLEVEL_M)));
    }
    table += QStringLiteral("</table>");
    page.text(table);
    page.text(QStringLiteral("In Binary/byte a letter with an accent, or one of another "
                             "script, takes the room of two to four characters."));
    page.save(path);
}

void drawErrorCorrection(const QString& path)
{
    Page page(QStringLiteral("Error Correction Level"));
    page.text(QStringLiteral(
        "Every QR code stores your text together with extra <b>repair data</b>. With it a "
        "reader can still read the code when part of it is dirty, scratched, torn or covered, "
        "for example by a sticker or a logo. The <b>error correction level</b> says how much "
        "of the code may be lost:"));
    page.text(QStringLiteral(
        "<table cellspacing='0' cellpadding='4'>"
        "<tr><td><b>L</b> (low)</td><td>about 7 %</td></tr>"
        "<tr><td><b>M</b> (medium)</td><td>about 15 %</td><td>&nbsp;&nbsp;the program starts "
        "with M</td></tr>"
        "<tr><td><b>Q</b> (quartile)&nbsp;&nbsp;</td><td>about 25 %</td></tr>"
        "<tr><td><b>H</b> (high)</td><td>about 30 %</td></tr></table>"));
    page.text(QStringLiteral(
        "More repair data needs more modules: at a higher level the same text needs a bigger "
        "version, or the same version holds less text."));

    // These 37 bytes show the growth: levels L and M take version 3, Q takes 4 and H takes 5. The
    // sides are 148, 148, 164 and 180, so the four columns are 180 wide and the row needs 840 of
    // the 920 pixels.
    const QByteArray text = QByteArrayLiteral("https://www.example.com/products/2024");
    QList<Example> levels;
    // Kept for the sticker row below, which shows the same two symbols again.
    Code low;
    Code high;
    for (QRecLevel level : {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H}) {
        Code code = encode(text, QR_MODE_8, 2, level);
        if (level == QR_ECLEVEL_L)
            low = code;
        if (level == QR_ECLEVEL_H)
            high = code;
        levels.append(
            {code, 4,
             QStringLiteral("<b>Level %1</b><br>version %2<br>%3 modules")
                 .arg(levelName(level), number(code->version), times(code->width, code->width)),
             nullptr});
    }
    page.heading(QStringLiteral("The same text at the four levels"));
    page.text(QStringLiteral("All four hold <b>%1</b>, with version 2 and module size 4 "
                             "chosen, drawn to scale.")
                  .arg(QString::fromLatin1(text)));
    page.row(levels);

    // The same sticker, as a share of the symbol, over the middle of the data
    // area: clear of the three corner patterns and the format information.
    auto sticker = [](QPainter& p, int side) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0xe0, 0xc0, 0x50), 2));
        p.setBrush(QColor(0xff, 0xe8, 0x8a));
        p.drawRoundedRect(QRectF(side * 0.40, side * 0.34, side * 0.36, side * 0.30), 6, 6);
    };
    page.heading(QStringLiteral("With a sticker over part of the code"));
    page.text(QStringLiteral(
        "The codes of levels L and H again, each with the same sticker over the same share of "
        "the code. At level L too much is lost and the code cannot be read any more; at level "
        "H the repair data restores what the sticker hides."));
    // The captions are fixed text and nothing here decodes the symbols. After a change to the
    // text, the levels or the sticker, try both pictures with a reader.
    page.row({{low, 4,
               QStringLiteral("<b>Level L</b><br><span style='color:#c02020'><b>cannot be "
                              "read</b></span>"),
               sticker},
              {high, 4,
               QStringLiteral("<b>Level H</b><br><span style='color:#208020'><b>still "
                              "reads</b></span>"),
               sticker}});
    page.save(path);
}

void drawModuleSize(const QString& path)
{
    Page page(QStringLiteral("Module Size"));
    const QByteArray text = QByteArrayLiteral("https://www.example.com/");
    const Code code = encode(text, QR_MODE_8, 2, QR_ECLEVEL_M);
    const int across = code->width;
    // The same sum as imageSide, for sizes named in the text: 25 modules give 66, 132 and 264
    // pixels at sizes 2, 4 and 8.
    auto pictureSide = [&](int size) { return (across + 2 * kQuietZone) * size; };
    page.text(
        QStringLiteral("The <b>module size</b> is the width and height of one module in "
                       "<b>pixels</b>, the dots that make up the picture. Around the code the "
                       "picture has a white margin of 4 modules on every side, which readers need "
                       "to find the code. So a version 2 code, %1 modules across, makes a picture "
                       "of (%1 + 4 + 4) × module size pixels: %2 pixels at size 2, %3 at size 4, "
                       "%4 at size 8.")
            .arg(number(across), times(pictureSide(2), pictureSide(2)),
                 times(pictureSide(4), pictureSide(4)), times(pictureSide(8), pictureSide(8))));

    QList<Example> sizes;
    // The one symbol is encoded once and shared by the three examples; just the module size
    // differs.
    for (int size : {2, 4, 8})
        sizes.append({code, size,
                      QStringLiteral("<b>Module size %1</b><br>%2 pixels")
                          .arg(number(size), times(pictureSide(size), pictureSide(size))),
                      nullptr});
    page.heading(QStringLiteral("The same code at module sizes 2, 4 and 8"));
    page.text(QStringLiteral("Each holds <b>%1</b> in version 2 at level M, shown pixel for "
                             "pixel; the grey frame marks the edge of each picture.")
                  .arg(QString::fromLatin1(text)));
    page.row(sizes, 180);

    page.heading(QStringLiteral("Close-up"));
    // Starts two modules into the margin and shows nine, enlarged seven times: two white modules
    // and the whole corner pattern of seven.
    page.closeUp(
        {code, 4, QString(), nullptr}, 2, 9, 7,
        QStringLiteral("The top left corner of the picture at module size 4, enlarged: part of "
                       "the white margin and of the corner pattern. The red lines are the "
                       "borders of the modules, the grey lines those of the pixels. Each module "
                       "is a block of 4 × 4 pixels."));

    page.text(QStringLiteral(
        "Larger modules make a larger picture that is easier to scan, print and show from far "
        "away; very small modules (1 or 2 pixels) can blur when the picture is printed or "
        "scaled. Type a number of pixels into the box, such as <b>4</b>, the size the program "
        "starts with. A number with decimals is rounded to whole pixels, and anything that is "
        "not a number becomes 4 as soon as you leave the box."));
    page.save(path);
}

} // namespace

int main(int argc, char* argv[])
{
    // Fonts and text drawing need the application object, so it comes before any page. It also
    // takes the options Qt knows out of argc, which is why the count is tested afterwards.
    QGuiApplication app(argc, argv);
    if (argc != 2)
        fail(QStringLiteral("usage: make_help_pictures <folder>"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // The file names are fixed here. The folder must already exist, and files of these names in it
    // are overwritten.
    drawDatatype(folder + QStringLiteral("/datatype.png"));
    drawVersion(folder + QStringLiteral("/version.png"));
    drawErrorCorrection(folder + QStringLiteral("/error correction.png"));
    drawModuleSize(folder + QStringLiteral("/module size.png"));
    return 0;
}
