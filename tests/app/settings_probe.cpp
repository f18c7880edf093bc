// settings_probe FOLDER read KEY DEFAULT  -> prints the value
// settings_probe FOLDER write KEY VALUE
#include "settings/SettingsStore.h"
#include "util/StatementFailure.h"

#include <QCoreApplication>
#include <cstdio>

// Exit codes tell the caller what happened: 0 when the read or write went through, 1 when the
// store threw a StatementFailure, whose text goes to stderr, and 2 for a wrong argument count or
// an unknown verb.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    setSettingsFolder(args[1]);
    try {
        if (args[2] == QLatin1String("read")) {
            std::fputs(readOwnSetting(args[3], args[4]).toUtf8().constData(), stdout);
            return 0;
        }
        if (args[2] == QLatin1String("write")) {
            writeOwnSetting(args[3], args[4]);
            return 0;
        }
    } catch (const StatementFailure& failure) {
        std::fputs(failure.description().toUtf8().constData(), stderr);
        return 1;
    }
    return 2;
}
