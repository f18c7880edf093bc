#include "view/PreviewSetting.h"

#include "settings/SettingsStore.h"
#include "util/StatementFailure.h"

namespace preview {

bool storedPreviewShown()
{
    return readOwnSettingQuietly(kPreviewShownKey) == QLatin1String("1");
}

void storePreviewShown(bool shown)
{
    try {
        writeOwnSetting(kPreviewShownKey, shown ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const StatementFailure& failure) {
        qWarning("Could not save %s: %s", qPrintable(kPreviewShownKey),
                 qPrintable(failure.description()));
    }
}

} // namespace preview
