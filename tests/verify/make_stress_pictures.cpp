// Writes the README's pictures of the print-damage levels: one code, clean and at
// each stress level, the levels enlarged four times without smoothing so that every
// pixel the reader sees shows. Run by scripts/stress-pictures.
//   make_stress_pictures FOLDER
#include "pipeline/ItemImage.h"
#include "verify/ReadBack.h"
#include "verify/Stress.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {

bool save(const verify::GrayPicture& picture, int enlarged, const QString& path)
{
    QImage image(picture.width, picture.height, QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.pixels.data() + std::size_t(y) * std::size_t(picture.width),
                    picture.width, image.scanLine(y));
    return image.scaled(picture.width * enlarged, picture.height * enlarged).save(path, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_stress_pictures FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString text = QStringLiteral("https://example.com/p/4711");
    batch::ImageOptions options;
    options.format = options::ImageFormat::Png;
    options.version = QStringLiteral("3");
    options.moduleSize = QStringLiteral("8");
    const batch::ItemImage image = batch::makeItemImage(batch::encoderRequestFor(options), text);
    const verify::GrayPicture clean = verify::pngPicture(image.bytes);
    const verify::StressRead read =
        verify::readStressed(clean, text.toUtf8(), verify::kMaxStressLevel);
    std::printf("margin %d\n", read.margin);
    for (int level = 0; level <= verify::kMaxStressLevel; ++level) {
        // The clean image as made (8 pixels a module); the levels at their 2.5 pixels a
        // module enlarged four times (10), so that the three show at about one size.
        const verify::GrayPicture picture =
            verify::stressedPicture(clean, read.clean.modulePixels, level, read.clean.symbol);
        const QString path = folder.filePath(QStringLiteral("stress-%1.png").arg(level));
        if (!save(picture, level == 0 ? 1 : 4, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("wrote %s\n", qPrintable(path));
    }
    return 0;
}
