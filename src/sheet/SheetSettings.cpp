/*
 * Carries the sheet choices between SheetOptions and the text values of the settings store.
 * Reading starts from the defaults and replaces a field only when its stored text parses and is in
 * range, so one bad value does not spoil the others. A custom layout travels as a single text of
 * nine comma-separated fields, whose order the writing and reading functions must share.
 */
#include "sheet/SheetSettings.h"

#include "pipeline/OutputOptions.h"
#include "settings/SettingsStore.h"
#include "sheet/LabelProducts.h"

namespace sheet {

QString customLayoutText(const LabelLayout& layout)
{
    QStringList fields{pageName(layout.page), QString::number(layout.columns),
                       QString::number(layout.rows)};
    // QString::number ignores the locale and writes a decimal point, so no number brings in a
    // comma of its own; ten significant digits are kept.
    for (const double mm : {layout.labelWidth, layout.labelHeight, layout.marginLeft,
                            layout.marginTop, layout.gapX, layout.gapY})
        fields.append(QString::number(mm, 'g', 10));
    return fields.join(u',');
}

// Fills a local layout first and copies it out only at the end, so on false the caller's layout is
// unchanged.
bool customLayoutFromText(const QString& text, LabelLayout* layout)
{
    const QStringList fields = text.split(u',');
    if (fields.size() != 9)
        return false;
    LabelLayout read = customLayout(PageSize::A4, 1, 1, 1, 1, 0, 0, 0, 0);
    bool ok = pageFromName(fields[0], &read.page);
    // Each conversion overwrites this flag, hence ok gathers the results: one bad field refuses
    // the whole text.
    bool number = false;
    read.columns = fields[1].toInt(&number);
    ok = ok && number;
    read.rows = fields[2].toInt(&number);
    ok = ok && number;
    // In the order customLayoutText writes them: fields[3] is the label width, fields[8] the
    // vertical gap.
    double* const sizes[] = {&read.labelWidth, &read.labelHeight, &read.marginLeft,
                             &read.marginTop,  &read.gapX,        &read.gapY};
    for (int i = 0; i < 6; ++i) {
        *sizes[i] = fields[3 + i].toDouble(&number);
        ok = ok && number;
    }
    // Numbers that parse may still make an unusable layout, so the same test as for other layouts
    // decides last.
    if (!ok || !layoutProblem(read).isEmpty())
        return false;
    *layout = read;
    return true;
}

SheetOptions storedSheetOptions()
{
    SheetOptions options;
    // The layout is settled first because the start label below is checked against its labels per
    // page.
    const QString layoutName = readOwnSettingQuietly(kSheetLayoutKey);
    if (layoutName == kCustomLayout)
        customLayoutFromText(readOwnSettingQuietly(kSheetCustomKey), &options.layout);
    else if (!layoutName.isEmpty())
        findLayout(layoutName, &options.layout);
    bool ok = false;
    const double side = readOwnSettingQuietly(kSheetCodeSideKey).toDouble(&ok);
    if (ok && side >= 0 && side <= 1000)
        options.codeSide = side;
    captionFromName(readOwnSettingQuietly(kSheetCaptionKey), &options.caption);
    const double points = readOwnSettingQuietly(kSheetCaptionSizeKey).toDouble(&ok);
    if (ok && points >= 4 && points <= 72)
        options.captionPoints = points;
    if (readOwnSettingQuietly(kSheetLongCaptionKey) == QLatin1String("wrap"))
        options.longCaption = LongCaption::Wrap;
    options.cutGuides = readOwnFlagQuietly(kSheetCutGuidesKey);
    const int startAt = readOwnSettingQuietly(kSheetStartAtKey).toInt(&ok);
    // With 24 labels a page, a stored 30 is dropped and the start stays at 1.
    if (ok && startAt >= 1 && startAt <= options.layout.labelsPerPage())
        options.startAt = startAt;
    const int copies = readOwnSettingQuietly(kSheetCopiesKey).toInt(&ok);
    if (ok && copies >= 1 && copies <= kMaxCopies)
        options.copies = copies;
    options.quietZone = options::storedQuietZone();
    const double width = options::storedPrintWidth().toDouble(&ok);
    const int dpi = options::storedResolution();
    // Width and resolution are taken together or not at all; otherwise both stay 0 and
    // hasPrintSize() is false.
    if (ok && width > 0 && dpi > 0) {
        options.printWidthMm = width;
        options.printDpi = dpi;
    }
    return options;
}

void storeSheetOptions(const SheetOptions& options)
{
    writeOwnSetting(kSheetLayoutKey, options.layout.name);
    // Choosing a preset leaves the custom layout stored earlier in place.
    if (options.layout.name == kCustomLayout)
        writeOwnSetting(kSheetCustomKey, customLayoutText(options.layout));
    writeOwnSetting(kSheetCodeSideKey, QString::number(options.codeSide, 'g', 10));
    writeOwnSetting(kSheetCaptionKey, captionName(options.caption));
    writeOwnSetting(kSheetCaptionSizeKey, QString::number(options.captionPoints, 'g', 10));
    writeOwnSetting(kSheetLongCaptionKey, options.longCaption == LongCaption::Wrap
                                              ? QStringLiteral("wrap")
                                              : QStringLiteral("elide"));
    writeOwnSetting(kSheetCutGuidesKey, options.cutGuides ? QStringLiteral("1")
                                                          : QStringLiteral("0"));
    writeOwnSetting(kSheetStartAtKey, QString::number(options.startAt));
    // The quiet zone and print size are not written here, though storedSheetOptions() fills them
    // in: they belong to the image options.
    writeOwnSetting(kSheetCopiesKey, QString::number(options.copies));
}

} // namespace sheet
