#include "app/About.h"

#include "app/LicenceText.h"
#include "util/ApplicationInfo.h"

QString aboutText()
{
    return kProductName + QStringLiteral(" " VARNHOLT_VERSION "\n"
        "Makes many QR-code images in one run.\n\n"
        "Varnholt is free software under the MIT licence (below).\n\n"
        "It is built with:\n"
        "- libqrencode 4.1.1 (LGPL 2.1 or later), linked into the encoder program "
        "QRCode. Its complete source ships with Varnholt's (third_party/libqrencode), "
        "so QRCode can be rebuilt with a changed copy of the library.\n"
        "- Qt 6 (LGPL 3), used as shared libraries.\n"
        "- libjpeg-turbo (IJG licence, BSD 3-clause, zlib licence), linked into QRCode.\n"
        "- libpng (PNG Reference Library licence) and zlib (zlib licence), linked into "
        "QRCode.\n"
        "- ZXing-C++ (Apache 2.0), which reads every image back, and librsvg (LGPL 2.1 or "
        "later), which draws SVG images for it; both used as shared libraries.\n\n") +
           QString::fromUtf8(kLicenceText);
}
