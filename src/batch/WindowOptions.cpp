#include "batch/WindowOptions.h"

#include "batch/CommandLine.h"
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
    return options;
}

} // namespace batch
