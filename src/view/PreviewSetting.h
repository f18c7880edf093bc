#pragma once

#include <QString>

// Whether the preview window is open beside the window: kept in the settings
// store under its own key, so that a new window opens it again.
namespace preview {

inline const QString kPreviewShownKey = QStringLiteral("ShowPreview");

// Closed unless stored as open ("1"; "0" is closed).
bool storedPreviewShown();
void storePreviewShown(bool shown);

} // namespace preview
