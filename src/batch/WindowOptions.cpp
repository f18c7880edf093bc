/*
 * Gathers the options of a run from two sources: the window's controls, read at the moment of the
 * call, and the stored settings. windowRunOptions starts from windowImageOptions and adds the
 * stored choices, so both give the same encoding options for the same window. As widgets are read,
 * calls belong on the window's thread.
 */
#include "batch/WindowOptions.h"

#include "batch/CommandLine.h"
#include "view/WindowControls.h"

#include <QComboBox>
#include <QLineEdit>

namespace batch {

ImageOptions windowImageOptions(const WindowControls& form, const QString& previousWord)
{
    ImageOptions options;
    // previousWord comes from the caller because nothing is remembered here between calls.
    options.encodingWord = encodingWordFor(form.Combo1->currentText(), previousWord);
    options.version = form.Combo3->currentText();
    options.correctionLevel = form.Combo2->currentText();
    options.moduleSize = form.Text1->text();
    return options;
}

ImageOptions windowRunOptions(const WindowControls& form, const QString& previousWord)
{
    ImageOptions options = windowImageOptions(form, previousWord);
    options.format = options::storedImageFormat();
    options.dpi = options::storedResolution();
    options.quietZone = options::storedQuietZone();
    options.codeMm = options::storedPrintWidth();
    options.caption = options::storedImageCaption();
    options.captionPoints = options::storedCaptionPoints();
    options.colours = options::storedColours();
    options.eci = options::storedEci();
    // The logo's file and size; its picture is read once by the run.
    options.logoFile = options::storedLogoFile();
    options.logoPercent = options::storedLogoPercent();
    options.stress = options::storedStressLevel();
    return options;
}

} // namespace batch
