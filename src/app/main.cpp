#include "app/Form1.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varnholt"));
    QApplication::setOrganizationName(QStringLiteral("Ostrevin"));
    // Closing the window ends the application at once (Form1::closeEvent).
    Form1 form;
    form.showCentred();
    return QApplication::exec();
}
