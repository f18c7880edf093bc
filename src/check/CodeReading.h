#pragma once

#include "check/CheckSources.h"
#include "sheet/SheetLayout.h"

#include <QByteArray>
#include <QRect>
#include <QString>

#include <vector>

namespace check {

// A code found in a file, or a file or page that could not be read.
struct Finding
{
    int file = 0;         // its index in the sources' files
    int page = 0;         // from 1 in a PDF; 0 in an image file
    QRect area;           // in the pixels read; empty when the whole file or page failed
    bool decoded = false; // a code whose data were read
    QByteArray data;
    QString problem;      // why no data: the code's, the file's or the page's fault
    int label = -1;       // read by a layout: the label it lies on (from 0, row by row)
    int margin = -1;      // a decoded code's margin under print damage (verify/Stress.h),
                          // when asked for; -1 when not
};

// A piece of reading for one thread: an image file, or a run of a PDF's pages.
struct ReadUnit
{
    int file = 0;
    int firstPage = 0; // from 0
    int pages = 0;     // 0 for an image file
};

// The pieces the files are read in: each image file, and each PDF in runs of
// the pages its reader draws quickest together. A PDF that cannot be opened is
// one piece, which reports why.
std::vector<ReadUnit> readUnits(const std::vector<SourceFile>& files);

// Every code in the piece, pages drawn at `dpi`. An image file in which no
// code is found gives one finding with the reason, so that a blank or damaged
// file is told apart from a file that is not there.
//
// With `labels`, every page and image is a page of that layout (scaled to its
// pixels, whatever their resolution) and is read label by label: each label's
// area with a margin for a print or scan that has shifted or turned a little,
// and, when no label area gives a code, the whole page in tiles. Each code is
// given the label it lies on (Finding::label), and a page with no code is no
// failure: its labels are empty.
//
// With `margins`, each decoded code's margin is read on its own area of the
// picture it was found in (verify::marginOfArea).
std::vector<Finding> readUnit(const std::vector<SourceFile>& files, const ReadUnit& unit,
                              double dpi, const sheet::LabelLayout* labels = nullptr,
                              bool margins = false);

} // namespace check
