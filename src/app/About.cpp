#include "app/About.h"

#include "app/LicenceText.h"
#include "util/ApplicationInfo.h"

// The build says in which form it has libqrencode (static, or the private shared library
// of the Debian package) and QRCode's image libraries (static, or shared).
#if !defined(VARNHOLT_QRENCODE_STATIC) || !defined(VARNHOLT_IMAGE_LIBRARIES_STATIC)
#error "src/CMakeLists.txt defines the forms of the libraries for this file"
#endif

namespace {

#if VARNHOLT_QRENCODE_STATIC
constexpr char kQrencodeForm[] =
    "linked statically into the encoder program QRCode, the window program and "
    "varnholt-batch. Its complete source ships with Varnholt's (third_party/libqrencode), "
    "so they can be rebuilt with a changed copy of the library.";
#else
constexpr char kQrencodeForm[] =
    "used by QRCode, the window program and varnholt-batch as the private shared library "
    "libvarnholt-qrencode.so.4 in the application folder's private/, which a changed build of the "
    "library can "
    "replace. Its complete source, as changed and built here, is installed with the "
    "programs (the Debian package: /usr/share/doc/varnholt/libqrencode).";
#endif

#if VARNHOLT_IMAGE_LIBRARIES_STATIC
constexpr char kImageLibrariesForm[] =
    "linked statically into QRCode, used as shared libraries by the other programs";
#else
constexpr char kImageLibrariesForm[] = "used as shared libraries";
#endif

} // namespace

QString aboutText()
{
    const QString libraries =
        QStringLiteral("- libqrencode 4.1.1 (LGPL 2.1 or later), with the changes its ORIGIN.md "
                       "lists, %1\n"
                       "- Qt 6 (LGPL 3), used as shared libraries.\n"
                       "- libjpeg-turbo (IJG licence, BSD 3-clause, zlib licence), %2.\n"
                       "- libpng (PNG Reference Library licence) and zlib (zlib licence), %2.\n"
                       "- ZXing-C++ (Apache 2.0), which reads every image back, and librsvg "
                       "(LGPL 2.1 or later), which draws SVG images for it; both used as shared "
                       "libraries.\n\n")
            .arg(QLatin1String(kQrencodeForm), QLatin1String(kImageLibrariesForm));
    return kProductName +
           QStringLiteral(" " VARNHOLT_VERSION "\n"
                          "Makes many QR-code images in one run.\n\n"
                          "Varnholt is free software under the MIT licence (below).\n\n"
                          "It is built with:\n") +
           libraries + QString::fromUtf8(kLicenceText);
}
