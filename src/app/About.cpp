/*
 * Builds the plain text of the About box and tidies the licence text for it. Two macros from the
 * build choose, at compile time, the wording for libraries that are linked in one of two forms.
 * libraries() places that wording in its entries, and aboutText() turns each entry into one list
 * line between the heading and the licence. The licence goes through reflowParagraphs() first,
 * which undoes its fixed line breaks so that the view can wrap it.
 */
#include "app/About.h"

#include "app/LicenceText.h"
#include "util/ApplicationInfo.h"

#include <QRegularExpression>
#include <QStringList>

// The build says in which form it has libqrencode (static, or the private shared library
// of the Debian package) and QRCode's image libraries (static, or shared).
#if !defined(VARNHOLT_QRENCODE_STATIC) || !defined(VARNHOLT_IMAGE_LIBRARIES_STATIC)
#error "src/CMakeLists.txt defines the forms of the libraries for this file"
#endif

namespace {

#if VARNHOLT_QRENCODE_STATIC
// Both branches define the same name, so libraries() needs no condition of its own. The text is
// made of whole sentences because it follows another sentence, which ends in a space.
constexpr char kQrencodeForm[] =
    "It is linked statically into QRCode, Varnholt and varnholt-batch. Its complete source, "
    "with the changes, is part of Varnholt's source (third_party/libqrencode), so anyone can "
    "rebuild the programs with a changed copy of it.";
#else
constexpr char kQrencodeForm[] =
    "QRCode, Varnholt and varnholt-batch use it as a private shared library, "
    "private/libvarnholt-qrencode.so.4 in the application folder, which a changed build of "
    "it can replace. Its complete source, with the changes and a build file, is installed in "
    "/usr/share/doc/varnholt/libqrencode.";
#endif

#if VARNHOLT_IMAGE_LIBRARIES_STATIC
// A phrase with no capital and no full stop, since it lands at %1 in the middle of a sentence
// whose template supplies the full stop.
constexpr char kImageLibrariesForm[] =
    "linked statically into QRCode, a shared library of the other programs";
#else
constexpr char kImageLibrariesForm[] = "a shared library";
#endif

// One library the programs link: its name, its licence and what it does here.
struct Library
{
    // Points to a string literal, which lives as long as the program. aboutText() reads it as
    // Latin-1, so keep to plain ASCII here and in the licence field.
    const char* name;
    const char* licence;
    // A QString and not a literal, because some entries are put together at run time from a
    // template and a form.
    QString use;
};

// The order of the entries is the order of the lines in the About text. The list is built anew on
// each call.
QList<Library> libraries()
{
    const QString images = QLatin1String(kImageLibrariesForm);
    return {
        {"libqrencode 4.1.1", "LGPL 2.1 or later",
         QStringLiteral("draws every QR symbol, with the changes its ORIGIN.md lists. ") +
             QLatin1String(kQrencodeForm)},
        {"Qt 6", "LGPL 3",
         QStringLiteral("the windows, the pictures and the PDF sheets; shared libraries.")},
        {"libjpeg-turbo", "IJG licence, BSD 3-clause, zlib licence",
         QStringLiteral("writes and reads JPEG images; %1.").arg(images)},
        {"libpng", "PNG Reference Library licence",
         QStringLiteral("writes and reads PNG images; %1.").arg(images)},
        {"zlib", "zlib licence",
         QStringLiteral("compresses captioned PNG images, for libpng; %1.").arg(images)},
        {"libdeflate", "MIT",
         QStringLiteral("compresses the other PNG images, and inflates them again for the "
                        "check; %1.")
             .arg(images)},
        {"ZXing-C++", "Apache 2.0",
         QStringLiteral("reads every image back for the check; a shared library.")},
        {"poppler", "GPL 2 or GPL 3",
         QStringLiteral("renders the pages of PDF sheets for their check; a shared library of "
                        "Varnholt and varnholt-batch. Through it these two programs as a whole "
                        "are passed on under the GPL; Varnholt's own code stays under the MIT "
                        "licence, which the GPL allows.")},
        {"librsvg", "LGPL 2 or later",
         QStringLiteral("draws SVG images for the check; a shared library.")},
        {"cairo", "LGPL 2.1 or MPL 1.1",
         QStringLiteral("what librsvg draws on; a shared library.")},
        {"GLib and GObject", "LGPL 2.1 or later",
         QStringLiteral("librsvg's base; shared libraries.")},
        {"libcsv", "LGPL 2.1 or later", QStringLiteral("reads CSV tables; a shared library.")},
        {"GNU C Library", "LGPL 2.1 or later",
         QStringLiteral("the system's C library; shared, and linked statically into QRCode "
                        "where its image libraries are.")},
        {"libstdc++ and libgcc of GCC", "GPL 3 with the GCC Runtime Library Exception",
         QStringLiteral("the C++ run-time; shared, and linked statically into QRCode.")},
    };
}

} // namespace

QString reflowParagraphs(const QString& text)
{
    // The trailing \s* also takes further blank lines and the next paragraph's indent, so "a\n
    // \n\n  b" gives just "a" and "b".
    static const QRegularExpression blankLines(QStringLiteral("\\n[ \\t]*\\n\\s*"));
    // Trimming first keeps blank lines at either end from making empty paragraphs. An empty text
    // still gives one empty paragraph, so the result is a single newline.
    QStringList paragraphs = text.trimmed().split(blankLines);
    // Strips each line at both ends before joining with one space: "free\n  software" becomes
    // "free software". Indents and columns inside a paragraph are lost.
    for (QString& paragraph : paragraphs)
        paragraph = paragraph.split(u'\n').replaceInStrings(QRegularExpression(
                        QStringLiteral("^\\s+|\\s+$")), QString()).join(u' ');
    return paragraphs.join(QStringLiteral("\n\n")) + u'\n';
}

QString aboutText()
{
    QString list;
    // The three values go in through one arg() call, so a % sequence inside a library's text would
    // not be taken for a placeholder.
    for (const Library& library : libraries())
        list += QStringLiteral("- %1 (%2): %3\n")
                    .arg(QLatin1String(library.name), QLatin1String(library.licence), library.use);
    // VARNHOLT_VERSION is joined to its neighbours by the compiler and so must be a string
    // literal. The list ends in a newline, and the one added after it makes the blank line before
    // the licence.
    return kProductName +
           QStringLiteral(" " VARNHOLT_VERSION "\n"
                          "Makes many QR-code images in one run.\n\n"
                          "Varnholt is free software under the MIT licence (below).\n\n"
                          "It is built with:\n") +
           list + u'\n' + reflowParagraphs(QString::fromUtf8(kLicenceText));
}
