#pragma once

#include "sheet/SheetLayout.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The label products of gLabels' template files (Debian's glabels-data), read
// at run time beside the built-in layouts, which need nothing installed.
namespace sheet {

// The label products found in one folder of template files.
struct LabelCatalog
{
    QList<LabelLayout> products; // by name, any case; named "Brand Part"
    QStringList warnings;        // one line for each file that could not be read
    int notGrids = 0;            // CD, round and elliptical labels, left out
    int unusable = 0;            // grids whose numbers are no layout (labels off the page, ...)

    // How many products each paper holds ("A4", "US Letter", ...).
    QMap<QString, int> countsByPaper() const;
};

// Where glabels-data puts its templates; VARNHOLT_LABEL_TEMPLATES names another folder.
QString labelTemplateFolder();

// Reads the template files of a folder (*-templates.xml and paper-sizes.xml):
// the rectangular labels (round corners included) laid in grids, one or
// several on a page, each product named by its brand and part number as the
// files write them, those defined as equal to another (equiv) resolved. A
// file that cannot be read is left out with one warning; a missing folder
// gives no product and no warning.
LabelCatalog readLabelTemplates(const QString& folder);

// The catalog of labelTemplateFolder(), read once on first use.
const LabelCatalog& labelProducts();

// The built-in layout or label product of a name (any case); false when there
// is none. Products are read only when no built-in layout has the name.
bool findLayout(const QString& name, LabelLayout* layout);

// The built-in layouts and then the products whose name or description holds
// every word of `words` (any case); all of them when it is empty.
QList<LabelLayout> matchingLayouts(const QString& words);

} // namespace sheet
