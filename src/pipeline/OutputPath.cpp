/*
 * Turns a typed folder into the one to use: "~/out" becomes the home path plus "/out", while
 * "~name/out" stays as typed.
 */
#include "pipeline/OutputPath.h"

#include <QDir>

namespace batch {

QString expandedFolder(const QString& folderText)
{
    if (folderText == u'~' || folderText.startsWith(QStringLiteral("~/")))
        return QDir::homePath() + folderText.mid(1);
    return folderText;
}

} // namespace batch
