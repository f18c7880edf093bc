#pragma once

#include <QString>

// Addresses that messages show. Each is a setting of its own; when the store
// has no value, or cannot be read, the built-in default is used.
QString supportAddress();        // key "SupportAddress"
QString frameworkDownloadAddress(); // key "FrameworkDownloadAddress"
QString contactAddress();        // key "ContactAddress"
