#pragma once

#include <QString>

// The settings keys of the window's controls and the value each has before
// anything is stored. The window restores its controls from them and
// varnholt-batch starts from them, so both read the same choices.
struct StoredControl
{
    const char* key;
    const char* defaultValue;

    QString name() const { return QString::fromLatin1(key); }
    QString fallback() const { return QString::fromLatin1(defaultValue); }
};

inline constexpr StoredControl kDatatypeSetting{"Combo1", "Binary/byte"};
inline constexpr StoredControl kLevelSetting{"Combo2", "M"};
inline constexpr StoredControl kVersionSetting{"Combo3", "7"};
inline constexpr StoredControl kModuleSizeSetting{"Text1", "4"};
inline constexpr StoredControl kOutputFolderSetting{"Text2", ""};
