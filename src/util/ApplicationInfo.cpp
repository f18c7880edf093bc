/*
 * Keeps a title and a folder in function-local statics that stay empty until a setter runs;
 * meanwhile the getters fall back to the product name and the executable's folder.
 */
#include "util/ApplicationInfo.h"

#include <QCoreApplication>

namespace {

QString& titleStore()
{
    static QString title;
    return title;
}

QString& folderOverride()
{
    static QString folder;
    return folder;
}

} // namespace

QString applicationTitleFor(const QString& productName)
{
    QString title = productName;
    // The first cut happens whatever the length: "Data Tool 7" becomes "Data Tool".
    do {
        const qsizetype blank = title.lastIndexOf(u' ');
        if (blank < 0)
            break; // nothing left to cut: keep the whole name
        title.truncate(blank);
    } while (title.size() > 40);
    return title;
}

QString applicationTitle()
{
    return titleStore().isEmpty() ? kProductName : titleStore();
}

void SetApplicationTitle()
{
    titleStore() = applicationTitleFor(kProductName);
}

QString applicationFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setApplicationFolder(const QString& folder)
{
    // An empty folder brings the executable's folder back.
    folderOverride() = folder;
}
