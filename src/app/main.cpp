#include "app/MainWindow.h"
#include "app/Usage.h"
#include "batch/RunFolder.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const std::optional<int> status = answerInformationOption(argc, argv))
        return *status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnholt"));
    QApplication::setOrganizationName(QStringLiteral("Ostrevin"));
    // Temporary images of a run whose program was killed or crashed.
    batch::removeOrphanedRunFolders();
    // Closing the window ends the application at once (Form1::closeEvent).
    MainWindow window;
    window.showCentred();
    return QApplication::exec();
}
