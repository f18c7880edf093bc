#include "batch/WindowOptions.h"

#include "batch/CommandLine.h"
#include "options/OutputOptions.h"
#include "view/WindowControls.h"

#include <QComboBox>
#include <QLineEdit>

namespace batch {

ImageOptions windowImageOptions(const WindowControls& form, const QString& previousWord)
{
    ImageOptions options;
    options.encodingWord = encodingWordFor(form.Combo1->currentText(), previousWord);
    options.version = form.Combo3->currentText();
    options.correctionLevel = form.Combo2->currentText();
    options.moduleSize = form.Text1->text();
    options.format = options::storedImageFormat();
    options.dpi = options::storedResolution();
    return options;
}

} // namespace batch
