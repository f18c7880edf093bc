/*
 * Keeps the preview window's open state as a flag in the settings store.
 */
#include "view/PreviewSetting.h"

#include "settings/SettingsStore.h"

namespace preview {

bool storedPreviewShown()
{
    return readOwnFlagQuietly(kPreviewShownKey);
}

void storePreviewShown(bool shown)
{
    writeOwnFlagQuietly(kPreviewShownKey, shown);
}

} // namespace preview
