/*
 * Reads label sheet products from a folder of XML template files and finds layouts among them and
 * the presets. readLabelTemplates first loads the papers, then reads each template file into
 * TemplateRead records, and only when all are in follows the equiv references and turns the usable
 * grids into named, sorted layouts. Lengths become millimetres as they are read. Problems with a
 * file end up as warnings in the catalogue, and products that are left out are counted there.
 * labelProducts holds the one catalogue that findLayout and matchingLayouts search.
 */
#include "sheet/LabelProducts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace sheet {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;

// A length as the template files write it: a number and a unit (pt, in, mm,
// cm or pc); points when there is no unit. Nothing for any other text.
std::optional<double> lengthMm(QStringView text)
{
    // The pattern is anchored at both ends, so "2.5 in" gives 63.5 while "2.5 inches" gives
    // nothing. A missing attribute arrives as empty text, which does not match either; callers
    // rely on that to notice a length that is absent. Signs are accepted, so a result can be
    // negative.
    static const QRegularExpression length(QStringLiteral(
        "^\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?)\\s*(pt|in|mm|cm|pc)?\\s*$"));
    const QRegularExpressionMatch match = length.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const double number = match.captured(1).toDouble();
    const QStringView unit = match.capturedView(2);
    if (unit == u"in")
        return number * 25.4;
    if (unit == u"mm")
        return number;
    if (unit == u"cm")
        return number * 10;
    if (unit == u"pc")
        return number * 12 * kMmPerPoint;
    // Reached for "pt" and for no unit alike.
    return number * kMmPerPoint;
}

struct Paper
{
    QString name; // "A4", "US Letter"
    QSizeF mm;
};

// The two papers known without paper-sizes.xml.
QHash<QString, Paper> builtInPapers()
{
    // The keys are the ids that a template's size attribute uses; the name inside Paper is the one
    // shown to the user.
    return {
        {QStringLiteral("A4"), {QStringLiteral("A4"), pageSizeMm(PageSize::A4)}},
        {QStringLiteral("US-Letter"), {QStringLiteral("US Letter"), pageSizeMm(PageSize::Letter)}}};
}

// A size for a description: "63.5", "2.78" (hundredths at most).
QString mmText(double mm)
{
    // 2.625 in is 66.675 mm, shown as 66.68, not as the 66.67 of its binary value.
    QString text = QString::number(std::round(mm * 100 + 1e-6) / 100, 'f', 2);
    // There are always two decimals at this point, so the loop stops at the decimal point at the
    // latest and cannot eat zeros of the whole part: "210.00" becomes "210." and then "210".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// One <Template> as read: the layout of a grid product, or the product it
// equals.
struct TemplateRead
{
    QString brand;
    QString part;
    QString description;
    QString equiv;      // the part this one equals, of the same brand
    bool grid = false;  // a rectangle in grids was read
    bool shape = false; // a label of another shape: not a grid
    bool bad = false;   // a number that could not be read
    LabelLayout layout;
};

QString key(const QString& brand, const QString& part)
{
    // The separator character keeps brand and part from running together: without it "AB" with "C"
    // and "A" with "BC" would be the same key. Case folding lets an equiv differ in case from the
    // part it names.
    return brand.toCaseFolded() + u'\x1f' + part.toCaseFolded();
}

// Reads one <Layout> of a rectangle into the label list.
void readGrid(QXmlStreamReader& xml, double width, double height, TemplateRead& read)
{
    const QXmlStreamAttributes a = xml.attributes();
    bool nxOk = false;
    bool nyOk = false;
    const int nx = a.value(QLatin1String("nx")).toInt(&nxOk);
    const int ny = a.value(QLatin1String("ny")).toInt(&nyOk);
    const auto x0 = lengthMm(a.value(QLatin1String("x0")));
    const auto y0 = lengthMm(a.value(QLatin1String("y0")));
    // A missing dx or dy counts as 0, which is enough for a single column or row. One that is
    // present but unreadable stays empty and makes the template bad below.
    const auto dx = a.hasAttribute(QStringLiteral("dx")) ? lengthMm(a.value(QLatin1String("dx")))
                                                         : std::optional<double>(0);
    const auto dy = a.hasAttribute(QStringLiteral("dy")) ? lengthMm(a.value(QLatin1String("dy")))
                                                         : std::optional<double>(0);
    // The bounds on nx and ny keep one Layout to 10,000 labels at most, whatever the file says.
    // toInt also clears its flag for a missing attribute, so both counts are required, as are x0
    // and y0.
    if (!nxOk || !nyOk || nx < 1 || ny < 1 || nx > 100 || ny > 100 || !x0 || !y0 || !dx || !dy) {
        read.bad = true;
        return;
    }
    LabelLayout& layout = read.layout;
    if (layout.labels.isEmpty()) {
        // The first grid's numbers describe the product.
        layout.columns = nx;
        layout.rows = ny;
        layout.labelWidth = width;
        layout.labelHeight = height;
        layout.marginLeft = *x0;
        layout.marginTop = *y0;
        // dx is the distance between the left edges of neighbouring labels, so the gap is what
        // remains after the label's width: dx 66 and width 63.5 give 2.5. A single column has no
        // neighbour and gets 0.
        layout.gapX = nx > 1 ? *dx - width : 0;
        layout.gapY = ny > 1 ? *dy - height : 0;
    }
    // Labels are added row by row, left to right. With nx 3, the label at index 4 of the first
    // grid is in the second row, second column. A further Layout of the same label appends after
    // these.
    for (int row = 0; row < ny; ++row)
        for (int column = 0; column < nx; ++column)
            layout.labels.append(QRectF(*x0 + column * *dx, *y0 + row * *dy, width, height));
}

// Reads a <Template> element, the reader on its start.
TemplateRead readTemplate(QXmlStreamReader& xml, const QHash<QString, Paper>& papers)
{
    TemplateRead read;
    const QXmlStreamAttributes a = xml.attributes();
    read.brand = a.value(QLatin1String("brand")).toString().trimmed();
    read.part = a.value(QLatin1String("part")).toString().trimmed();
    read.equiv = a.value(QLatin1String("equiv")).toString().trimmed();
    read.description = a.value(QLatin1String("_description")).toString().trimmed();
    if (read.description.isEmpty())
        read.description = a.value(QLatin1String("description")).toString().trimmed();
    const QString size = a.value(QLatin1String("size")).toString();
    LabelLayout& layout = read.layout;
    // These two are tested ahead of the papers table, which contains them as well; otherwise they
    // would become PageSize::Other.
    if (size == QLatin1String("A4")) {
        layout.page = PageSize::A4;
    } else if (size == QLatin1String("US-Letter")) {
        layout.page = PageSize::Letter;
    } else if (papers.contains(size)) {
        layout.page = PageSize::Other;
        layout.otherPage = papers[size].mm;
        layout.otherPageName = papers[size].name;
    } else if (size == QLatin1String("Other") || size == QLatin1String("other")) {
        const auto width = lengthMm(a.value(QLatin1String("width")));
        const auto height = lengthMm(a.value(QLatin1String("height")));
        // A size that cannot be used only matters for a template without an equiv. One with an
        // equiv takes its whole layout, page included, from the product it leads to.
        if (width && height) {
            layout.page = PageSize::Other;
            layout.otherPage = QSizeF(*width, *height);
            layout.otherPageName =
                QStringLiteral("%1 × %2 mm").arg(mmText(*width), mmText(*height));
        } else if (read.equiv.isEmpty()) {
            read.bad = true;
        }
    } else if (read.equiv.isEmpty()) {
        read.bad = true; // a paper no file names
    }

    bool labelSeen = false;
    // The loop ends on the Template's own end tag, where the caller's loop expects the reader to
    // be, so each branch has to consume its child element completely. A parse error ends it too;
    // the caller finds that through hasError.
    while (xml.readNextStartElement()) {
        const QStringView element = xml.name();
        // Only the first label element decides the product. Any later one falls through to the
        // last branch and is skipped.
        if (element == u"Label-rectangle" && !labelSeen) {
            labelSeen = true;
            const auto width = lengthMm(xml.attributes().value(QLatin1String("width")));
            const auto height = lengthMm(xml.attributes().value(QLatin1String("height")));
            if (!width || !height)
                read.bad = true;
            while (xml.readNextStartElement()) {
                // readGrid looks only at attributes and leaves the reader on the Layout's start,
                // so the skip that follows is needed for every child, read or not.
                if (xml.name() == u"Layout" && width && height)
                    readGrid(xml, *width, *height, read);
                xml.skipCurrentElement();
            }
            // Stays false when there was no Layout or none could be read.
            read.grid = !read.layout.labels.isEmpty();
        } else if (element.startsWith(u"Label-") && !labelSeen) {
            labelSeen = true;
            read.shape = true; // Label-round, Label-ellipse, Label-cd
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    return read;
}

// Reads paper-sizes.xml; warns and keeps the built-in papers when it cannot.
QHash<QString, Paper> readPapers(const QString& folder, QStringList& warnings)
{
    QHash<QString, Paper> papers = builtInPapers();
    QFile file(QDir(folder).filePath(QStringLiteral("paper-sizes.xml")));
    if (!file.open(QIODevice::ReadOnly)) {
        warnings.append(QStringLiteral("label templates: %1 cannot be read (%2); only A4 and US "
                                       "Letter products are used")
                            .arg(file.fileName(), file.errorString()));
        return papers;
    }
    QXmlStreamReader xml(&file);
    QHash<QString, Paper> read;
    // readNextStartElement returns false on a parse error as well as at the end of an element, so
    // the loops just stop and hasError afterwards tells the two apart.
    if (xml.readNextStartElement() && xml.name() == u"Glabels-paper-sizes") {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"Paper-size") {
                const QXmlStreamAttributes a = xml.attributes();
                const auto width = lengthMm(a.value(QLatin1String("width")));
                const auto height = lengthMm(a.value(QLatin1String("height")));
                QString name = a.value(QLatin1String("_name")).toString();
                if (name.isEmpty())
                    name = a.value(QLatin1String("name")).toString();
                // A paper without a positive size is left out silently; a template that names it
                // is then treated as having an unknown size.
                if (width && height && *width > 0 && *height > 0)
                    read.insert(a.value(QLatin1String("id")).toString(),
                                {name, QSizeF(*width, *height)});
            }
            xml.skipCurrentElement();
        }
    } else if (!xml.hasError()) {
        // Well-formed XML with another root element is turned into a reader error, so that it
        // shares the warning below.
        xml.raiseError(QStringLiteral("not a list of paper sizes"));
    }
    if (xml.hasError()) {
        warnings.append(QStringLiteral("label templates: %1 is skipped: line %2: %3")
                            .arg(file.fileName())
                            .arg(xml.lineNumber())
                            .arg(xml.errorString()));
        // Papers read before the error are dropped too, leaving just the built-in ones.
        return papers;
    }
    // Inserting one hash into another overwrites equal keys, so the built-in entries win over the
    // file's own.
    read.insert(papers); // A4 and US Letter as the layouts know them
    return read;
}

// The paper a product is on, as paper-sizes.xml names it.
QString paperName(const LabelLayout& layout)
{
    return layout.page == PageSize::Other    ? layout.otherPageName
           : layout.page == PageSize::Letter ? QStringLiteral("US Letter")
                                             : QStringLiteral("A4");
}

// A product's description: "A4, 3 × 7 labels of 63.99 × 38.1 mm: Mailing labels".
QString productDescription(const LabelLayout& layout, const QString& description)
{
    const QString paper = paperName(layout);
    const int count = layout.labelsPerPage();
    // Columns and rows describe the first Layout only. When they do not account for the full
    // count, the plain number of labels is given instead of a grid.
    const QString grid = count == layout.columns * layout.rows
                             ? QStringLiteral("%1 × %2 labels").arg(layout.columns).arg(layout.rows)
                             : QStringLiteral("%1 labels").arg(count);
    QString text = QStringLiteral("%1, %2 of %3 × %4 mm")
                       .arg(paper, grid, mmText(layout.labelWidth), mmText(layout.labelHeight));
    if (!description.isEmpty())
        text += QStringLiteral(": ") + description;
    return text;
}

} // namespace

QMap<QString, int> LabelCatalog::countsByPaper() const
{
    QMap<QString, int> counts;
    for (const LabelLayout& product : products)
        ++counts[paperName(product)];
    return counts;
}

QString labelTemplateFolder()
{
    // A variable that is set but empty counts as not set.
    const QString chosen = qEnvironmentVariable("VARNHOLT_LABEL_TEMPLATES");
    return chosen.isEmpty() ? QStringLiteral("/usr/share/libglabels-3.0/templates") : chosen;
}

LabelCatalog readLabelTemplates(const QString& folder)
{
    LabelCatalog catalog;
    // A folder that does not exist gives an empty catalogue without a warning, unlike a folder
    // whose files cannot be read.
    if (!QFileInfo(folder).isDir())
        return catalog;
    const QHash<QString, Paper> papers = readPapers(folder, catalog.warnings);

    // Every file first, so that an equiv may name a product of another file.
    QList<TemplateRead> reads;
    // The order by name decides which file counts as first when two of them hold the same product.
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*-templates.xml")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            catalog.warnings.append(QStringLiteral("label templates: %1 cannot be read (%2)")
                                        .arg(file.fileName(), file.errorString()));
            continue;
        }
        QXmlStreamReader xml(&file);
        // Collects one file's templates apart from the rest, so that they can be dropped together
        // if an error turns up later in the file.
        QList<TemplateRead> own;
        if (xml.readNextStartElement() && xml.name() == u"Glabels-templates") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"Template")
                    own.append(readTemplate(xml, papers));
                else
                    xml.skipCurrentElement();
            }
        } else if (!xml.hasError()) {
            xml.raiseError(QStringLiteral("not a file of label templates"));
        }
        if (xml.hasError()) {
            // Nothing of a damaged file is used: its numbers cannot be trusted.
            catalog.warnings.append(QStringLiteral("label templates: %1 is skipped: line %2: %3")
                                        .arg(file.fileName())
                                        .arg(xml.lineNumber())
                                        .arg(xml.errorString()));
            continue;
        }
        reads.append(own);
    }

    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < reads.size(); ++i)
        byKey.insert(key(reads[i].brand, reads[i].part), i);
    QHash<QString, bool> named;
    for (const TemplateRead& read : reads) {
        // Without both parts there is no name to offer; such entries are skipped and not counted
        // as unusable.
        if (read.brand.isEmpty() || read.part.isEmpty())
            continue;
        // An equiv is followed to the product it names, in a chain of a few at most.
        const TemplateRead* source = &read;
        // The depth limit ends references that run in a circle: if A names B and B names A, the
        // loop stops after eight steps with an equiv still set, and the next test rejects it.
        for (int depth = 0; source && !source->equiv.isEmpty() && depth < 8; ++depth) {
            const auto found = byKey.constFind(key(read.brand, source->equiv));
            source = found == byKey.constEnd() ? nullptr : &reads[*found];
        }
        // Covers an equiv that names no known part, a chain not resolved within the limit, and a
        // final product with unreadable numbers.
        if (!source || !source->equiv.isEmpty() || source->bad) {
            ++catalog.unusable;
            continue;
        }
        if (source->shape || !source->grid) {
            ++catalog.notGrids;
            continue;
        }
        // A copy, because several products can share one source: the geometry and page come from
        // the source, the name from the product itself.
        LabelLayout layout = source->layout;
        layout.name = read.brand + u' ' + read.part;
        const QString description =
            read.description.isEmpty() ? source->description : read.description;
        layout.description = productDescription(layout, description);
        // A product named twice is taken from its first file.
        const QString folded = layout.name.toCaseFolded();
        if (!layoutProblem(layout).isEmpty() || named.contains(folded)) {
            ++catalog.unusable;
            continue;
        }
        // Recorded only once a product is kept, so a rejected entry does not shut out a later
        // usable one of the same name.
        named.insert(folded, true);
        catalog.products.append(layout);
    }
    // matchingLayouts walks the products in this order, so its matches among them come sorted by
    // name.
    std::stable_sort(catalog.products.begin(), catalog.products.end(),
                     [](const LabelLayout& a, const LabelLayout& b) {
                         return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
                     });
    return catalog;
}

const LabelCatalog& labelProducts()
{
    // Read on the first call and kept until the program ends, so the returned reference stays
    // valid, but later changes to the files or the environment variable are not seen.
    static const LabelCatalog catalog = readLabelTemplates(labelTemplateFolder());
    return catalog;
}

bool findLayout(const QString& name, LabelLayout* layout)
{
    // Presets come first: they win over a product of the same name, and finding one does not need
    // the template files to be read.
    if (presetLayout(name, layout))
        return true;
    // Trims the ends and reduces inner runs of white space to one space, matching the single space
    // that joins brand and part in a product's name.
    const QString wanted = name.simplified();
    for (const LabelLayout& product : labelProducts().products) {
        if (wanted.compare(product.name, Qt::CaseInsensitive) == 0) {
            *layout = product;
            return true;
        }
    }
    return false;
}

QList<LabelLayout> matchingLayouts(const QString& words)
{
    const QStringList wanted = words.split(u' ', Qt::SkipEmptyParts);
    const auto matches = [&wanted](const LabelLayout& layout) {
        // Every word has to occur, but each may be found in either text: "a4 63.5" finds a product
        // whose description has both, in any order. With no words at all the loop does not run and
        // every layout matches.
        for (const QString& word : wanted) {
            if (!layout.name.contains(word, Qt::CaseInsensitive) &&
                !layout.description.contains(word, Qt::CaseInsensitive))
                return false;
        }
        return true;
    };
    QList<LabelLayout> found;
    for (const LabelLayout& preset : presetLayouts())
        if (matches(preset))
            found.append(preset);
    for (const LabelLayout& product : labelProducts().products)
        if (matches(product))
            found.append(product);
    return found;
}

} // namespace sheet
