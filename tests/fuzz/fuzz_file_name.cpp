// The file-name rule. For any item text and file name (any UTF-16 units) and any position:
// the name holds no "/" or NUL, nor any other character the rule removes; it is never empty;
// it is never longer than the text it is made from, or than "QRCode" and the position when
// nothing is left; and the characters kept are the text's, in order. A run's names for
// different texts never come to the same path.
#include "FuzzSupport.h"

#include "pipeline/FileNameRule.h"

#include <QDir>
#include <QSet>

namespace {

bool removedByRule(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return true;
    return QStringView(batch::kRemovedFromFileName).contains(c);
}

void checkName(const QString& name, const QString& from, qsizetype position)
{
    FUZZ_CHECK(!name.isEmpty(), "an empty name");
    FUZZ_CHECK(!name.contains(u'/') && !name.contains(QChar(u'\0')), "a / or NUL in a name");
    FUZZ_CHECK(std::none_of(name.begin(), name.end(), removedByRule),
               "a removed character in a name");
    QString kept = from;
    kept.removeIf(removedByRule);
    if (kept.isEmpty()) {
        const QString fallback = QStringLiteral("QRCode%1").arg(position);
        FUZZ_CHECK(name == fallback, "nothing was left, but the name is not %s",
                   qPrintable(fallback));
    } else {
        FUZZ_CHECK(name.size() <= from.size(), "the name is longer than its text");
        FUZZ_CHECK(name == kept, "the name is not the text's kept characters in order");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzBytes in(data, size);
    batch::RunFileNames run;
    QHash<QString, QString> textOfPath; // cleaned path -> text, as claimed
    const QString folder = QStringLiteral("/out");
    while (!in.empty()) {
        const qsizetype position = in.below(100000) + 1;
        const QString text = in.units(u'\u2028');
        const QString name = in.units(u'\u2029');
        const QString fileName = batch::fileNameFor(text, name, position);
        checkName(fileName, name.isEmpty() ? text : name, position);
        checkName(batch::fileNameFor(text, position), text, position);

        const QString target = run.targetFor(folder, fileName, text);
        const QString clean = QDir::cleanPath(target);
        FUZZ_CHECK(target.startsWith(folder + u'/') && target.endsWith(batch::kDefaultExtension),
                   "the target is not a JPEG file in the folder");
        FUZZ_CHECK(!target.mid(folder.size() + 1).contains(u'/'), "the target is not in the folder");
        const auto owner = textOfPath.constFind(clean);
        FUZZ_CHECK(owner == textOfPath.constEnd() || *owner == text,
                   "two texts of a run were given the same path");
        run.claim(target, text);
        textOfPath.insert(clean, text);
    }
    return 0;
}
